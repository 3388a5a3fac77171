#!/usr/bin/env bash
# Root's nightly batch on a BBS tree that belongs to the user who runs the
# BBS (here nobody): every program run by root leaves every file it creates
# or replaces to that user and group, a replaced file with its mode; the
# owner's own runs, and DOSBox run as the owner, can then still write them.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bbs_tree_lib.sh"
[[ $(id -u) == 0 ]] || e2e_skip "needs root"
id nobody >/dev/null 2>&1 || e2e_skip "no user nobody"
e2e_require setpriv python3
e2e_built "$build/initializer/q-indata" "$build/boards/q-boards" "$build/mail/quimail" \
  "$build/converter/tlx2qui" "$build/msgblock/q-extmsg" "$build/msgblock/q-inmsg"
group=$(id -gn nobody)

e2e_tree_workdir
e2e_drive_c
chmod 755 "$work"
bbs=$work/c/BBS
mkdir -p "$bbs/SYSTEM" "$bbs/MSGS" "$work/home"
chown -R "nobody:$group" "$work/c" "$work/home"

as_owner() { setpriv --reuid=nobody --regid="$group" --init-groups "$@"; }
# The programs the owner runs, copied where the owner can run them: the
# build directory may lie where nobody cannot reach (a checkout in /root).
owner_bin=$work/bin
mkdir "$owner_bin"
cp "$build/mail/quimail" "$build/boards/q-boards" "$owner_bin/"
chmod 755 "$owner_bin" "$owner_bin"/*
# not_owned STEP: every entry of the tree belongs to the owner and group.
not_owned() {
  local strays
  strays=$(find "$work/c" \( ! -user nobody -o ! -group "$group" \) -printf '%p %u:%g\n')
  [[ -z $strays ]] || fail "$1: not the owner's: $strays"
}
# mode_is STEP FILE MODE
mode_is() { [[ $(stat -c %a "$2") == "$3" ]] || fail "$1: $2 has mode $(stat -c %a "$2"), expected $3"; }

# q-indata 0 into the owner's directory, and over the tree it made.
(cd "$bbs" && "$build/initializer/q-indata" 0 </dev/null >/dev/null) || fail "q-indata 0: exit $?"
mv "$bbs/boards.dat" "$bbs/SYSTEM/"
not_owned "q-indata 0"
chmod 640 "$bbs/quillate.dat"
chmod 664 "$bbs/SYSTEM/boards.dat"
(cd "$bbs" && "$build/initializer/q-indata" 0 </dev/null >/dev/null) || fail "q-indata 0 again: exit $?"
rm "$bbs/boards.dat"
not_owned "q-indata 0 over the tree"
mode_is "q-indata 0 over the tree" "$bbs/quillate.dat" 640

# q-boards set, each field of board 2; netmail makes the mail directory.
while read -r field value; do
  "$build/boards/q-boards" set 2 "$field" "$value" >/dev/null || fail "set $field: exit $?"
  not_owned "set $field"
  mode_is "set $field" "$bbs/SYSTEM/boards.dat" 664
done <<'EOF'
description Owned Messages
base OWNED
netmail C:\BBS\NETMAIL\
nettype 1
max 2
tear 3
origin 4
usernote 1
EOF

# quimail: PACK makes the new base; three messages, one deleted, a fourth
# dropped by the mailer (owned by the owner); TOSS, SCAN, PACK, PURGE.
"$build/mail/quimail" PACK >/dev/null || fail "PACK (new base): exit $?"
not_owned "PACK making the base"
python3 - "$bbs" "$group" <<'EOF' || fail "cannot fill the base"
import os, shutil, struct, sys
from quimail_exchange_lib import append_message, stored_message
bbs = sys.argv[1]
idx, mtx = os.path.join(bbs, 'MSGS', 'owned.idx'), os.path.join(bbs, 'MSGS', 'owned.mtx')
for n in range(3):
    append_message(idx, mtx, 'Sysop', 'All', 'Note %d' % n, ['line %d' % n])
data = bytearray(open(idx, 'rb').read())
struct.pack_into('<H', data, 8, 1)  # the first one deleted
open(idx, 'wb').write(data)
path = os.path.join(bbs, 'netmail', '7.msg')
open(path, 'wb').write(stored_message('Far Away', 'Sysop', 'Hello', b'Hello there\r\0'))
shutil.chown(path, 'nobody', sys.argv[2])
EOF
for operation in TOSS SCAN PACK PURGE; do
  "$build/mail/quimail" "$operation" >/dev/null || fail "quimail $operation: exit $?"
  not_owned "quimail $operation"
done
mode_is "PACK" "$bbs/SYSTEM/boards.dat" 664

# tlx2qui over MODEM.DAT, q-extmsg and q-inmsg on an edited block.
printf 'PORT=2\r\nBAUD=9600\r\n' >"$bbs/TELIX.CNF"
printf 'LOGOFF {\r\nBye\r\n}\r\n' >"$bbs/QUILLATE.MSG"
chown "nobody:$group" "$bbs/TELIX.CNF" "$bbs/QUILLATE.MSG"
chmod 600 "$bbs/modem.dat" "$bbs/QUILLATE.MSG"
(cd "$bbs" && printf 'NY' | "$build/converter/tlx2qui" >/dev/null) || fail "tlx2qui: exit $?"
(cd "$bbs" && printf '\nLOGOFF\n' | "$build/msgblock/q-extmsg" >/dev/null) || fail "q-extmsg: exit $?"
(cd "$bbs" && printf 'LOGOFF\n\n' | "$build/msgblock/q-inmsg" >/dev/null) || fail "q-inmsg: exit $?"
not_owned "tlx2qui, q-extmsg, q-inmsg"
mode_is "tlx2qui" "$bbs/modem.dat" 600
mode_is "q-inmsg" "$bbs/QUILLATE.MSG" 600

# The owner's own run after root's, and a file root left to root: refused
# as in the owner's run (BOARDS.DAT not opened, status 1), unchanged.
as_owner env QUI_DRIVES="$QUI_DRIVES" QUI="$QUI" "$owner_bin/quimail" TOSS >/dev/null ||
  fail "quimail TOSS as the owner after root: exit $?"
"$build/boards/q-boards" check >"$work/check.out" || fail "check on the owner's tree: exit $?: $(cat "$work/check.out")"
chown root:root "$bbs/SYSTEM/boards.dat"
cp "$bbs/SYSTEM/boards.dat" "$work/boards.before"
# check, as root and as the owner, names the file the owner cannot write.
for who in root owner; do
  if [[ $who == root ]]; then "$build/boards/q-boards" check >"$work/check.out"; else
    as_owner env QUI_DRIVES="$QUI_DRIVES" QUI="$QUI" "$owner_bin/q-boards" check >"$work/check.out"; fi
  status=$?
  [[ $status == 1 ]] || fail "check as $who on a root-owned BOARDS.DAT: exit $status"
  grep -q "BOARDS.DAT (.*/boards.dat): it cannot be written by you (nobody): root:root, mode 0664" "$work/check.out" ||
    fail "check as $who: not writable not said: $(cat "$work/check.out")"
  grep -q "BOARDS.DAT (.*/boards.dat): owned by root, not by the tree's owner nobody (chown nobody:$group " "$work/check.out" ||
    fail "check as $who: the owner not named: $(cat "$work/check.out")"
done
"$build/boards/q-boards" set 2 max 9 >/dev/null 2>"$work/refused.err"
status=$?
[[ $status == 1 ]] || fail "set over a root-owned BOARDS.DAT: exit $status, expected 1"
grep -q "BOARDS.DAT (.*/boards.dat): access denied" "$work/refused.err" ||
  fail "set over a root-owned BOARDS.DAT: $(cat "$work/refused.err")"
cmp -s "$bbs/SYSTEM/boards.dat" "$work/boards.before" || fail "a root-owned BOARDS.DAT was replaced"
chown "nobody:$group" "$bbs/SYSTEM/boards.dat"

# DOSBox run as the owner appends to BOARDS.DAT and to the base.
if command -v dosbox >/dev/null; then
  boards_size=$(stat -c %s "$bbs/SYSTEM/boards.dat")
  text_size=$(stat -c %s "$bbs/MSGS/owned.mtx")
  cat >"$work/home/dosbox.conf" <<EOT
[dosbox]
memsize=4
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$work/c"
ECHO more>> C:\BBS\SYSTEM\BOARDS.DAT
ECHO more>> C:\BBS\MSGS\OWNED.MTX
exit
EOT
  HOME=$work/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    as_owner timeout -s KILL 30 dosbox -noconsole -conf "$work/home/dosbox.conf" >"$work/dosbox.out" 2>&1
  (($(stat -c %s "$bbs/SYSTEM/boards.dat") > boards_size)) || fail "DOSBox as the owner did not append to BOARDS.DAT"
  (($(stat -c %s "$bbs/MSGS/owned.mtx") > text_size)) || fail "DOSBox as the owner did not append to OWNED.MTX"
fi

e2e_finish "root on the owner's tree: every file stays the owner's"
