#!/usr/bin/env bash
# quimail TOSS, SCAN and PURGE as a sysop runs them on a small BBS tree:
# summaries, the files they leave, new names in either letter case, and the
# run-time error of a PURGE without HI-WATER.MRK.
source "$(dirname "$0")/lib.sh"
set -eo pipefail
quimail=$build/mail/quimail
e2e_require python3
[ -x "$quimail" ] || e2e_skip "$quimail is not built"

e2e_tree_workdir

# Here the first failed check ends the test (instead of the library's fail).
fail() { echo "FAIL: $*"; exit 1; }
expect_line() {  # file text
  grep -qF -- "$2" "$1" || { cat "$1"; fail "'$2' not in $1"; }
}

# One tree per case: C:\BBS with one networked board whose mail is in ECHO.
new_tree() {
  rm -rf c
  python3 - <<'PY'
import quimail_exchange_lib as x
x.echo_tree('c')
for n in (3, 4):
    open(f'c/bbs/echo/{n}.MSG', 'wb').write(
        x.stored_message(f'Writer {n}', 'All', f'Subject {n}',
                         b'\x01MSGID: 1:1/1 %d\r' % n + b'\x01USERNOTE:a note\rText\r--- T\rSEEN-BY: 1/1\r'))
PY
}
e2e_drive_c

# TOSS, then SCAN of a new local message, then PURGE.
new_tree
"$quimail" TOSS | cat >toss.log
expect_line toss.log ' 2 of 2 Inbound Msgs Tossed'
python3 - <<'PY'
import quimail_exchange_lib as x
board = x.read_board('c/bbs/msgs/echo.idx', 'c/bbs/msgs/echo.mtx')
x.check([m['from'] for m in board] == ['Writer 3', 'Writer 4'], 'tossed in number order')
x.check(board[0]['lines'] == ['Text', '\x03\x09--- T'] and board[0]['note'] == 'a note', str(board[0]))
x.append_message('c/bbs/msgs/echo.idx', 'c/bbs/msgs/echo.mtx', 'Sysop', 'Writer 3', 'Re', ['Hi'], 'n1')
PY
"$quimail" SCAN | cat >scan.log
expect_line scan.log ' 1 of 3 Outbound Msgs Scanned'
[ -f c/bbs/echo/5.msg ] || fail "5.msg not written in lower case: $(ls c/bbs/echo)"
python3 - <<'PY'
import quimail_exchange_lib as x
m = x.read_stored('c/bbs/echo/5.msg')
x.check(m['body'] == b'\x01USERNOTE:n1\rHi\r' and m['attribute'] == 0x100, str(m))
PY
chmod a-w c/bbs/echo/3.MSG
"$quimail" PURGE | cat >purge.log
expect_line purge.log ' 3 Messages Purged'
[ -z "$(ls c/bbs/echo | grep -iv hi-water.mrk)" ] || fail "files left: $(ls c/bbs/echo)"
[ "$(od -An -tx1 c/bbs/echo/hi-water.mrk | tr -d ' ')" = 0100 ] || fail "mark not reset"

# QUI_NEWCASE=upper names new stored message files in upper case.
new_tree
QUI_NEWCASE=upper "$quimail" TOSS | cat >/dev/null
python3 -c "import quimail_exchange_lib as x; x.append_message('c/bbs/msgs/ECHO.IDX', 'c/bbs/msgs/ECHO.MTX', 'S', 'A', 'R', ['x'])"
QUI_NEWCASE=upper "$quimail" SCAN | cat >/dev/null
[ -f c/bbs/echo/5.MSG ] || fail "5.MSG not written in upper case: $(ls c/bbs/echo)"

# PURGE of a directory without HI-WATER.MRK stops before deleting anything.
new_tree
set +e
"$quimail" PURGE >purge-missing.log 2>&1
status=$?
set -e
[ "$status" -eq 2 ] || fail "exit code $status, expected 2"
expect_line purge-missing.log 'Runtime error 002: file not found'
expect_line purge-missing.log 'HI-WATER.MRK'
[ -f c/bbs/echo/3.MSG ] && [ -f c/bbs/echo/4.MSG ] || fail "files deleted"

# A stored message file shorter than its header is set aside as 9.BAD and
# named on standard error; the others go in and TOSS ends with status 1.
new_tree
head -c 100 /dev/zero >c/bbs/echo/9.MSG
set +e
"$quimail" TOSS >toss-short.log 2>toss-short.err
status=$?
set -e
[ "$status" -eq 1 ] || fail "exit code $status, expected 1"
expect_line toss-short.log ' 2 of 3 Inbound Msgs Tossed'
expect_line toss-short.log '9.MSG set aside as 9.bad'
expect_line toss-short.err "C:\\BBS\\ECHO\\9.MSG set aside as 9.bad ($PWD/c/bbs/echo/9.bad): shorter than its 190-byte header"
[ -f c/bbs/echo/9.bad ] && [ ! -e c/bbs/echo/9.MSG ] || fail "9.MSG not set aside: $(ls c/bbs/echo)"
echo "quimail exchange: ok"
