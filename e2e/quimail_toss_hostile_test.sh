#!/usr/bin/env bash
# quimail TOSS meets damaged and hostile entries in the inbound directory: a
# link to a file outside, a dangling link, a FIFO, a directory 5.MSG, a
# 100-byte file and 70000.MSG. None is imported or followed, the files
# numbered after them go in, the run ends with status 1 naming each one set
# aside, and a second TOSS finds nothing to do. A linked HI-WATER.MRK is
# never followed by TOSS, SCAN or PURGE.
source "$(dirname "$0")/lib.sh"
quimail=$build/mail/quimail
e2e_require python3
e2e_built "$quimail"
e2e_tree_workdir
e2e_drive_c

# C:\BBS with one networked board ECHO and the files named on the command
# line (numbers) as good stored messages in C:\BBS\ECHO.
new_tree() {
  rm -rf c outside && mkdir outside
  python3 - "$@" <<'PY'
import sys
import quimail_exchange_lib as x
x.echo_tree('c')
for n in sys.argv[1:]:
    open(f'c/bbs/echo/{n}.MSG', 'wb').write(x.stored_message(f'Writer {n}', 'All', f'Subject {n}', b'Text\r'))
open('outside/shadow', 'wb').write(x.stored_message('root', 'All', 'shadow', b'root:$6$secret:19000::\r'))
PY
  cp outside/shadow outside/shadow.orig
}
subjects() {
  python3 -c "import quimail_exchange_lib as x; print(' '.join(m['subject'].split()[1] for m in x.read_board('c/bbs/msgs/echo.idx', 'c/bbs/msgs/echo.mtx')))"
}
mark() { od -An -tu2 -N2 "$1" | tr -d ' '; }

# The entries, made by hand; then per entry set aside: the reason given
# and what the .BAD entry is (the entry itself, moved and never followed).
new_tree 9 10
ln -s "$work/outside/shadow" c/bbs/echo/2.MSG
ln -s "$work/outside/none" c/bbs/echo/3.MSG
mkfifo c/bbs/echo/4.MSG
mkdir c/bbs/echo/5.MSG
head -c 100 /dev/zero >c/bbs/echo/6.MSG
cp c/bbs/echo/9.MSG c/bbs/echo/70000.MSG
timeout 20 "$quimail" TOSS </dev/null >toss.log 2>toss.err
status=$?
[ "$status" -eq 1 ] || fail "TOSS exit status $status, expected 1 (set aside)"
[ "$(subjects)" = "9 10" ] || fail "board holds '$(subjects)', expected the messages 9 and 10 only"
cmp -s outside/shadow outside/shadow.orig || fail "the file outside changed"
[ ! -e outside/none ] || fail "the dangling link was followed"
[ "$(mark c/bbs/echo/hi-water.mrk)" = 10 ] || fail "mark $(mark c/bbs/echo/hi-water.mrk), expected 10"
while IFS='|' read -r entry reason left; do
  grep -qF "C:\\BBS\\ECHO\\$entry.MSG set aside as $entry.bad ($PWD/c/bbs/echo/$entry.bad): $reason" toss.err ||
    fail "standard error does not name $entry.MSG ($reason): $(cat toss.err)"
  grep -qF " $entry.MSG set aside as $entry.bad" toss.log || fail "the board rows do not name $entry.MSG"
  [ ! -e "c/bbs/echo/$entry.MSG" ] && [ ! -L "c/bbs/echo/$entry.MSG" ] || fail "$entry.MSG is still there"
  [ "$(stat -c %F "c/bbs/echo/$entry.bad")" = "$left" ] || fail "$entry.bad is not the $left it was"
done <<'EOT'
2|a symbolic link, never followed|symbolic link
3|a symbolic link, never followed|symbolic link
4|not a plain file|fifo
6|shorter than its 190-byte header|regular file
EOT
[ -d c/bbs/echo/5.MSG ] && [ -f c/bbs/echo/70000.MSG ] || fail "5.MSG or 70000.MSG was moved"
[ "$(grep -c 'set aside' toss.err)" -eq 4 ] || fail "not four files set aside: $(cat toss.err)"
grep -qF ' 2 of 6 Inbound Msgs Tossed' toss.log || fail "summary: $(grep Inbound toss.log)"
timeout 20 "$quimail" TOSS </dev/null >toss2.log 2>toss2.err
status=$?
[ "$status" -eq 0 ] || fail "the second TOSS ended with $status: $(cat toss2.err)"
[ "$(subjects)" = "9 10" ] || fail "the second TOSS changed the board: $(subjects)"
grep -qF ' 0 of 2 Inbound Msgs Tossed' toss2.log || fail "second summary: $(grep Inbound toss2.log)"

# A HI-WATER.MRK that is a link (to a file outside, or to nothing) is never
# read or written through: TOSS, SCAN and PURGE leave the board alone with
# status 1 and name the mark, before any change.
for target in shadow none; do
  new_tree 7
  ln -s "$work/outside/$target" c/bbs/echo/HI-WATER.MRK
  timeout 20 "$quimail" TOSS </dev/null >toss.log 2>toss.err
  status=$?
  [ "$status" -eq 1 ] || fail "TOSS with a linked mark ($target): exit status $status"
  grep -qF 'C:\BBS\ECHO\HI-WATER.MRK is a symbolic link, never followed; the board is left alone.' toss.err ||
    fail "TOSS does not name the linked mark: $(cat toss.err)"
  grep -qF 'HI-WATER.MRK is a link' toss.log || fail "the board row does not name the linked mark"
  [ ! -e c/bbs/msgs/echo.idx ] && [ -f c/bbs/echo/7.MSG ] || fail "TOSS worked on the board behind a linked mark"
  : >c/bbs/msgs/echo.mtx
  python3 -c "import quimail_exchange_lib as x; x.append_message('c/bbs/msgs/echo.idx', 'c/bbs/msgs/echo.mtx', 'Sysop', 'All', 'Out', ['Hi'])"
  for operation in SCAN PURGE; do
    timeout 20 "$quimail" "$operation" </dev/null >op.log 2>op.err
    status=$?
    [ "$status" -eq 1 ] || fail "$operation with a linked mark ($target): exit status $status"
    grep -qF 'HI-WATER.MRK is a symbolic link, never followed' op.err ||
      fail "$operation does not name the linked mark: $(cat op.err)"
    grep -qF 'HI-WATER.MRK is a link' op.log || fail "$operation: the board row does not name the linked mark"
  done
  [ -f c/bbs/echo/7.MSG ] && [ "$(ls c/bbs/echo | wc -l)" -eq 2 ] || fail "SCAN or PURGE changed the directory: $(ls c/bbs/echo)"
  if [ "$target" = shadow ]; then
    cmp -s outside/shadow outside/shadow.orig || fail "the mark's target changed"
  else
    [ ! -e outside/none ] || fail "the dangling mark was created through"
  fi
done
e2e_finish "quimail TOSS of hostile entries: ok"
