#!/usr/bin/env bash
# quimail TOSS of 2,000 inbound files stopped at 20 random moments by
# SIGKILL and by SIGTERM, and (as root) by a full tmpfs at several points,
# each stop followed by a rerun: every message ends up in the board exactly
# once, in number order (see quimail_toss_faults.py).
source "$(dirname "$0")/lib.sh"
quimail=$build/mail/quimail
e2e_require python3
e2e_built "$quimail"
e2e_workdir
export PYTHONPATH="$src/e2e"

for kind in kill term; do
  python3 "$src/e2e/quimail_toss_faults.py" "$quimail" "$work/$kind" "$kind" 20 || fail "TOSS stopped by $kind"
done
if [ "$(id -u)" -eq 0 ]; then
  python3 "$src/e2e/quimail_toss_faults.py" "$quimail" "$work/full" full || fail "TOSS on a full file system"
else
  echo "skipped the full file system: it needs root to mount a tmpfs"
fi
e2e_finish "quimail TOSS faults: ok"
