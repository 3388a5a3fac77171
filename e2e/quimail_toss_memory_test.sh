#!/usr/bin/env bash
# quimail TOSS streams each message: the peak memory (maximum resident set)
# of a TOSS of one 50 MB stored message is that of one of 1 MB, give or take
# a few megabytes, and (outside a sanitizer build, whose shadow memory
# counts too) well under 64 MB. The messages' long lines and the one long
# kludge line must not be held whole either.
source "$(dirname "$0")/lib.sh"
quimail=$build/mail/quimail
e2e_require python3
e2e_built "$quimail"
e2e_workdir
cd "$work" || exit 1
export PYTHONPATH="$src/e2e" QUI_DRIVES="C=$work/c" QUI='C:\BBS'
unset QUI_NEWCASE

# Peak resident memory in kB of a TOSS of one stored message of $1 MB.
peak_kb() {
  rm -rf c && mkdir -p c/bbs/system c/bbs/msgs c/bbs/echo
  python3 - "$1" <<'PY'
import sys
import quimail_exchange_lib as x
size = int(sys.argv[1]) << 20
x.write_config('c/bbs/quillate.dat', 'C:\\BBS\\SYSTEM\\', 'C:\\BBS\\MSGS\\')
open('c/bbs/system/boards.dat', 'wb').write(x.board_record('Echo', 'ECHO', 'C:\\BBS\\ECHO\\'))
line = b'A line of a long message, with words to wrap at the width of the board. ' * 3 + b'\r'
kludge = b'\x01USERNOTE: a note' + b'x' * (size // 8) + b'\r'
with open('c/bbs/echo/2.msg', 'wb') as f:
    f.write(x.stored_message('Writer', 'All', 'Big', kludge))
    f.write(line * ((size - len(kludge)) // len(line)))
PY
  python3 - "$quimail" <<'PY'
import resource, subprocess, sys
done = subprocess.run([sys.argv[1], 'TOSS'], stdin=subprocess.DEVNULL, capture_output=True)
if done.returncode != 0 or b' 1 of 1 Inbound Msgs Tossed' not in done.stdout:
    print('FAILED', done.returncode, done.stdout[-300:], done.stderr[-300:])
    sys.exit(1)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}

small=$(peak_kb 1) || fail "TOSS of 1 MB: $small"
large=$(peak_kb 50) || fail "TOSS of 50 MB: $large"
[ "$(stat -c %s c/bbs/msgs/echo.mtx)" -gt $((40 << 20)) ] || fail "the 50 MB message was not stored whole"
echo "peak memory: $small kB for 1 MB, $large kB for 50 MB"
if ((failures == 0)); then
  ((large - small < 4096)) || fail "TOSS of 50 MB took $((large - small)) kB more than of 1 MB"
  if grep -q '^QUI_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "sanitizer build: the 64 MB bound is not checked"
  else
    ((large < 64 << 10)) || fail "TOSS of 50 MB took $large kB"
  fi
fi
e2e_finish "quimail TOSS memory: ok"
