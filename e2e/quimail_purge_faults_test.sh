#!/usr/bin/env bash
# quimail PURGE of 2,000 tossed files stopped at 20 random moments by
# SIGKILL and, as root, by one file it cannot delete; each stop followed by
# TOSS, a new file, TOSS and PURGE: no message twice, the new one once (see
# quimail_purge_faults.py).
source "$(dirname "$0")/lib.sh"
quimail=$build/mail/quimail
e2e_require python3
e2e_built "$quimail"
e2e_workdir
export PYTHONPATH="$src/e2e"

python3 "$src/e2e/quimail_purge_faults.py" "$quimail" "$work/kill" kill 20 || fail "PURGE stopped by SIGKILL"
if [ "$(id -u)" -eq 0 ] && command -v chattr >/dev/null; then
  python3 "$src/e2e/quimail_purge_faults.py" "$quimail" "$work/locked" locked || fail "PURGE meeting an undeletable file"
else
  echo "skipped the undeletable file: it needs root and chattr"
fi
e2e_finish "quimail PURGE faults: ok"
