#!/usr/bin/env bash
# One table of marks (0, 1, 3 and 800 bytes, a hard link to a file outside,
# a mark above every file, files numbered 32768 and 65535), each run through
# q-boards check and quimail TOSS, with and without the board's record of
# exchanged messages (see quimail_mark_table.py).
source "$(dirname "$0")/lib.sh"
quimail=$build/mail/quimail
qboards=$build/boards/q-boards
e2e_require python3
e2e_built "$quimail"
e2e_built "$qboards"
e2e_workdir
export PYTHONPATH="$src/e2e"
python3 "$src/e2e/quimail_mark_table.py" "$quimail" "$qboards" "$work" || fail "the table of marks"
e2e_finish "quimail mark table: ok"
