#!/usr/bin/env bash
# quimail SCAN streams each message: the peak memory (maximum resident set)
# of a SCAN of one message of 50 MB of text is that of one of 1 MB, give or
# take a few megabytes, and (outside a sanitizer build, whose shadow memory
# counts too) under 16 MB; the file written holds the whole text.
source "$(dirname "$0")/lib.sh"
quimail=$build/mail/quimail
e2e_require python3
e2e_built "$quimail"
e2e_tree_workdir
e2e_drive_c

# Peak resident memory in kB of a SCAN of one message of $1 MB of text.
peak_kb() {
  rm -rf c
  python3 - "$1" <<'PY' || return 1
import sys
import quimail_exchange_lib as x
size = int(sys.argv[1]) << 20
x.echo_tree('c')
for name in ('echo.idx', 'echo.mtx'):
    open('c/bbs/msgs/' + name, 'wb').close()
line = 'A line of a long message, with words and a |03colour code in it. ' * 3
x.append_message('c/bbs/msgs/echo.idx', 'c/bbs/msgs/echo.mtx', 'Writer', 'All', 'Big',
                 [line] * (size // (len(line) + 2)))
PY
  python3 - "$quimail" <<'PY'
import resource, subprocess, sys
done = subprocess.run([sys.argv[1], 'SCAN'], stdin=subprocess.DEVNULL, capture_output=True)
if done.returncode != 0 or b' 1 of 1 Outbound Msgs Scanned' not in done.stdout:
    print('FAILED', done.returncode, done.stdout[-300:], done.stderr[-300:])
    sys.exit(1)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}

small=$(peak_kb 1) || fail "SCAN of 1 MB: $small"
large=$(peak_kb 50) || fail "SCAN of 50 MB: $large"
[ "$(stat -c %s c/bbs/echo/2.msg)" -gt $((45 << 20)) ] || fail "the 50 MB message was not written whole"
echo "peak memory: $small kB for 1 MB, $large kB for 50 MB"
if ((failures == 0)); then
  ((large - small < 4096)) || fail "SCAN of 50 MB took $((large - small)) kB more than of 1 MB"
  if grep -q '^QUI_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "sanitizer build: the 16 MB bound is not checked"
  else
    ((large < 16 << 10)) || fail "SCAN of 50 MB took $large kB"
  fi
fi
e2e_finish "quimail SCAN memory: ok"
