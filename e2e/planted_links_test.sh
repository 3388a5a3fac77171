#!/usr/bin/env bash
# Links planted in the BBS tree by whoever can write to it: under every work
# name and every name a program creates, a link to a file outside the tree,
# a dangling link and a hard link; and for every file written in place (the
# message base, the mark), a link or a hard link to a file outside. The
# outside file never changes and nothing is made outside; a work name or a
# created name is taken over afresh and the run does its work, a file
# written in place leaves its board alone (status 1). Run as the user who
# runs the tests and, as root, once more as the owner of a tree that
# belongs to nobody.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bbs_tree_lib.sh"
e2e_require python3
e2e_built "$build/initializer/q-indata" "$build/boards/q-boards" "$build/mail/quimail" \
  "$build/converter/tlx2qui" "$build/msgblock/q-extmsg" "$build/msgblock/q-inmsg"

e2e_tree_workdir
chmod 755 "$work"
export QUI_DRIVES="C=$work/t/c" QUI='C:\BBS'
bbs=$work/t/c/BBS
outside=$work/outside
printf 'secret' >"$work/secret"
runner=()

# fresh_tree: the guide's tree with two messages in board 2 (the first
# deleted), TELIX.CNF, a block file and its edited block, and a stored
# message waiting in the mail directory.
fresh_tree() {
  rm -rf "$work/t" "$outside"
  mkdir -p "$work/t/c" "$outside"
  printf 'secret' >"$outside/secret"
  new_bbs_tree "$work/t/c"
  "$build/mail/quimail" PACK >/dev/null || fail "cannot make the bases"
  python3 - "$bbs" <<'EOF' || fail "cannot fill the tree"
import os, struct, sys
from quimail_exchange_lib import append_message, stored_message
bbs = sys.argv[1]
idx, mtx = os.path.join(bbs, 'MSGS', 'general.idx'), os.path.join(bbs, 'MSGS', 'general.mtx')
for n in range(2):
    append_message(idx, mtx, 'Sysop', 'All', 'Note %d' % n, ['line %d' % n])
data = bytearray(open(idx, 'rb').read())
struct.pack_into('<H', data, 8, 1)
open(idx, 'wb').write(data)
open(os.path.join(bbs, 'NETMAIL', '7.msg'), 'wb').write(
    stored_message('Far Away', 'Sysop', 'Hello', b'Hello there\r\0'))
open(os.path.join(bbs, 'TELIX.CNF'), 'wb').write(b'PORT=2\r\nBAUD=9600\r\n')
open(os.path.join(bbs, 'QUILLATE.MSG'), 'wb').write(b'LOGOFF {\r\nBye\r\n}\r\n')
open(os.path.join(bbs, 'MSGDUMP.MSG'), 'wb').write(b'\r\nSee you\r\n')
EOF
  if ((${#runner[@]})); then chown -R nobody:"$(id -gn nobody)" "$work/t"; fi
}

# plant KIND PATH: a link to the outside file, a dangling link leading
# outside, or a hard link to the outside file, at PATH (relative to the
# home), replacing what is there.
plant() {
  rm -rf "${bbs:?}/$2"
  case $1 in
    link) ln -s "$outside/secret" "$bbs/$2" ;;
    dangling) ln -s "$outside/made" "$bbs/$2" ;;
    hard) ln "$outside/secret" "$bbs/$2" ;;
  esac
}

# run_program WORDS: one program in the home, as the user of this round.
run_program() {
  case $1 in
    set) "${runner[@]}" "$build/boards/q-boards" set 2 "$2" "$3" ;;
    indata) "${runner[@]}" "$build/initializer/q-indata" 0 </dev/null ;;
    tlx2qui) printf 'NY' | "${runner[@]}" "$build/converter/tlx2qui" ;;
    extmsg) printf '\nLOGOFF\n' | "${runner[@]}" "$build/msgblock/q-extmsg" ;;
    inmsg) printf 'LOGOFF\n\n' | "${runner[@]}" "$build/msgblock/q-inmsg" ;;
    *) "${runner[@]}" "$build/mail/quimail" "$1" ;;
  esac
}

# The table: the entry planted, its kinds, the run and the status it ends
# with. Work names and created names: the run does its work.
cases=(
  "SYSTEM/boards.da\$|link dangling hard|set description Planted|0"
  "quillate.da\$|link dangling hard|indata|0"
  "user.ls\$|link dangling hard|indata|0"
  "tmpmodem.dat|link dangling hard|tlx2qui|0"
  "quitemp.\$\$\$|link dangling hard|inmsg|0"
  "msgdump.ms\$|link dangling hard|extmsg|0"
  "MSGS/general.id\$|link dangling hard|PACK|0"
  "MSGS/general.mt\$|link dangling hard|PACK|0"
  "NETMAIL/hi-water.mr\$|link dangling hard|TOSS-NEWMARK|0"
  "NETMAIL/8.msg|link dangling hard|SCAN|0"
  # Files written in place, and a new base or mark whose name is a link
  # leading out: the board is left alone, named on standard error.
  "MSGS/general.idx|link dangling hard|TOSS|1"
  "MSGS/general.mtx|link dangling hard|SCAN|1"
  "NETMAIL/hi-water.mrk|link dangling hard|TOSS|1"
  "NETMAIL/hi-water.mrk|link dangling hard|SCAN|1"
)

# A mail directory to be made whose name is a dangling link: set names it
# and stops before BOARDS.DAT changes.
check_new_mail_directory() {
  fresh_tree
  ln -s "$outside/made" "$bbs/NEWNET"
  cp "$bbs/SYSTEM/boards.dat" "$work/boards.before"
  (cd "$bbs" && run_program set netmail 'C:\BBS\NEWNET\' >/dev/null 2>"$work/err")
  status=$?
  [[ $status != 0 ]] || fail "$round: netmail into a dangling link ended 0"
  [[ ! -e $outside/made ]] || fail "$round: netmail into a dangling link made $(ls -la "$outside")"
  cmp -s "$bbs/SYSTEM/boards.dat" "$work/boards.before" || fail "$round: BOARDS.DAT changed"
}

run_round() {
  round=$1
  local entry kinds words expected kind status run
  for row in "${cases[@]}"; do
    IFS='|' read -r entry kinds words expected <<<"$row"
    for kind in $kinds; do
      fresh_tree
      plant "$kind" "$entry"
      run=$words
      # TOSS making the mark anew, under its work name.
      if [[ $words == TOSS-NEWMARK ]]; then rm "$bbs/NETMAIL/hi-water.mrk"; run=TOSS; fi
      # shellcheck disable=SC2086
      (cd "$bbs" && run_program $run >/dev/null 2>"$work/err")
      status=$?
      local what="$round: $kind at $entry, $words"
      [[ $status == "$expected" ]] || fail "$what: exit $status, expected $expected: $(cat "$work/err")"
      cmp -s "$outside/secret" "$work/secret" || fail "$what: the outside file was written"
      [[ ! -e $outside/made ]] || fail "$what: a file was made outside the tree"
      if [[ $expected == 1 ]]; then
        grep -qiF "$(basename "$entry")" "$work/err" || fail "$what: not named: $(cat "$work/err")"
      else
        [[ ! -L $bbs/$entry ]] || [[ $entry == NETMAIL/8.msg ]] || fail "$what: the link is still there"
      fi
    done
  done
  check_new_mail_directory
}

run_round "as $(id -un)"
if [[ $(id -u) == 0 ]] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
  runner=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --init-groups)
  run_round "as the tree's owner"
fi

e2e_finish "planted links: nothing outside written, every run as documented"
