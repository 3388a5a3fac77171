#!/usr/bin/env bash
# A DOS BBS in DOSBox sharing the tree with the native programs: q-indata
# builds the tree on drive C:, quimail tosses into it, and a DOS batch lists
# every folder and copies every file out; each host file must be listed
# under its upper-case 8.3 name and its DOS copy must be byte-identical.
# The DOS batch also drops stored message files into the mail directory
# (DOS gives them upper-case host names); quimail TOSS takes them. A second
# DOSBox stays up while SCAN writes a message out and PACK replaces the
# board's base: it reads the replaced base whole at once, and the new files
# after a RESCAN of drive C:. DOSBox always exits 0 and hangs on anything
# that waits for a key, so each run is killed after a bound and its results
# are read from files the batch writes on drive D:.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bbs_tree_lib.sh"
set -o pipefail
quimail=$build/mail/quimail
e2e_built "$quimail" "$build/initializer/q-indata"
e2e_require dosbox python3 timeout

e2e_tree_workdir
e2e_drive_c
mkdir -p home d

# dosbox_start BATCH-LINES: runs the lines as D:\RUN.BAT in a fresh DOSBox
# with C: = c and D: = d, headless, in the background; dosbox_wait waits for
# it to end and checks that the batch reached its end (it writes
# D:\DONE.TXT last); dosbox_run does both.
dosbox_pid=
dosbox_start() {
  { printf '@ECHO OFF\r\n'; printf '%s\r\n' "$@" 'ECHO done> D:\DONE.TXT'; } >d/RUN.BAT
  cat >dosbox.conf <<EOT
[dosbox]
memsize=4
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$work/c"
mount d "$work/d"
d:
call RUN.BAT
exit
EOT
  rm -f d/DONE.TXT
  # timeout leads a process group of its own: killing the group ends DOSBox.
  HOME=$work/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout -s KILL 30 dosbox -noconsole -conf dosbox.conf >dosbox.out 2>&1 &
  dosbox_pid=$!
}
dosbox_wait() {
  wait "$dosbox_pid"
  dosbox_pid=
  [[ -f d/DONE.TXT ]]
}
dosbox_run() { dosbox_start "$@" && dosbox_wait; }
stop_dosbox() {
  if [[ -n $dosbox_pid ]]; then kill -KILL -- "-$dosbox_pid" 2>/dev/null || kill -KILL "$dosbox_pid" 2>/dev/null; fi
  return 0
}
trap 'stop_dosbox; e2e_cleanup' EXIT

# dos_copies_match TREE LIST-PREFIX COPY-DIR FOLDER...: every FOLDER of the
# BBS home (a directory under TREE/BBS, '.' for the home itself; TREE is the
# host's drive C: as it was when DOS read it) was listed by DIR /B into
# d/LIST-PREFIX<n>.LST with the upper-case names of its entries, and every
# file in it was copied by DOS into d/COPY-DIR/<n>/ byte for byte.
dos_copies_match() {
  local tree=$1 prefix=$2 copies=$3 n=0 folder entry name
  shopt -s nullglob
  for folder in "${@:4}"; do
    n=$((n + 1))
    local listed expected=
    listed=$(tr -d '\r' <"d/$prefix$n.LST" 2>/dev/null | sort)
    for entry in "$tree"/BBS/"$folder"/*; do
      name=${entry##*/}
      expected+=${name^^}$'\n'
      [[ -d $entry ]] && continue
      cmp -s "$entry" "d/$copies/$n/${name^^}" || fail "DOS's copy of $folder/$name differs from the host file"
    done
    [[ $listed == "$(printf '%s' "$expected" | sort)" ]] ||
      fail "DIR of $folder lists $(tr '\n' ' ' <<<"$listed") instead of $(sort <<<"$expected" | tr '\n' ' ')"
  done
  shopt -u nullglob
}

# dos_list_and_copy LIST-PREFIX COPY-DIR FOLDER...: the batch lines that
# make those lists and copies.
dos_list_and_copy() {
  local prefix=$1 copies=$2 n=0 folder dos
  lines=("MD D:\\$copies")
  for folder in "${@:3}"; do
    n=$((n + 1))
    dos='C:\BBS'
    [[ $folder == . ]] || dos+="\\${folder^^}"
    lines+=("DIR /B $dos > D:\\$prefix$n.LST" "MD D:\\$copies\\$n" "COPY $dos\\*.* D:\\$copies\\$n > NUL")
  done
}

dosbox_run 'ECHO probe> D:\PROBE.TXT' ||
  e2e_skip "dosbox does not run here headless: $(tail -n 3 dosbox.out | tr '\n' ' ')"

# The tree: q-indata's files, three messages tossed into board 2.
new_bbs_tree "$work/c"
cp "$src"/scripts/demo/[234].msg c/BBS/NETMAIL/
"$quimail" TOSS </dev/null | cat >toss1.log
grep -qF ' 3 of 3 Inbound Msgs Tossed' toss1.log || { cat toss1.log; fail "the first TOSS"; }

# First run: DOS lists and copies every folder, then copies two stored
# messages in: DOS names new files in upper case.
folders=(. SYSTEM TEXT MSGS MENUS NETMAIL)
python3 - <<'PY'
import os
import quimail_exchange_lib as x
os.makedirs('d/IN')
for n in (5, 6):
    open(f'd/IN/{n}.msg', 'wb').write(x.stored_message(
        f'DOS Writer {n}', 'All', f'From DOS {n}', f'Dropped in by DOS {n}.\r'.encode()))
PY
dos_list_and_copy L COPY1 "${folders[@]}"
cp -a c before1
dosbox_run "${lines[@]}" 'COPY D:\IN\*.MSG C:\BBS\NETMAIL > NUL' ||
  fail "the first DOS batch did not finish: $(tail -n 3 dosbox.out | tr '\n' ' ')"
dos_copies_match before1 L COPY1 "${folders[@]}"
[[ -f c/BBS/NETMAIL/5.MSG && -f c/BBS/NETMAIL/6.MSG ]] ||
  fail "DOS's files are not 5.MSG and 6.MSG: $(ls c/BBS/NETMAIL)"

# The native side: TOSS takes DOS's files, a caller's message goes out
# with SCAN, and PACK drops a deleted message, replacing the base.
"$quimail" TOSS </dev/null | cat >toss2.log
grep -qF ' 2 of 5 Inbound Msgs Tossed' toss2.log || { cat toss2.log; fail "TOSS of DOS's files"; }
python3 - <<'PY'
import struct
import quimail_exchange_lib as x
idx, mtx = 'c/BBS/MSGS/general.idx', 'c/BBS/MSGS/general.mtx'
board = x.read_board(idx, mtx)
x.check([m['from'] for m in board[3:]] == ['DOS Writer 5', 'DOS Writer 6'], f'DOS\'s messages tossed: {board}')
x.append_message(idx, mtx, 'Local Sysop', 'DOS Writer 5', 'Re: From DOS 5', ['Seen from Linux.'])
with open(idx, 'r+b') as f:  # the first message deleted, for PACK to drop
    f.seek(8)
    flags = struct.unpack('<H', f.read(2))[0]
    f.seek(8)
    f.write(struct.pack('<H', flags | 0x0001))
PY
# Second run: a DOSBox that is up while SCAN and PACK run. It has read the
# folders before; once the host deletes D:\WAIT.TXT it copies the base that
# PACK replaced, then RESCANs drive C: (RESCAN clears the current drive's
# cache only) and lists and copies both folders with SCAN's new 7.msg.
: >d/WAIT.TXT
rm -f d/READY.TXT
dos_list_and_copy M COPY2 NETMAIL MSGS
dosbox_start 'DIR C:\BBS\NETMAIL > NUL' 'COPY C:\BBS\MSGS\GENERAL.* D:\ > NUL' 'ECHO ready> D:\READY.TXT' \
  ':WAIT' 'IF EXIST D:\WAIT.TXT GOTO WAIT' \
  'MD D:\PACKED' 'COPY C:\BBS\MSGS\GENERAL.* D:\PACKED > NUL' 'C:' 'RESCAN > NUL' 'D:' "${lines[@]}"
for ((i = 0; i < 200; i++)); do [[ -f d/READY.TXT ]] && break; sleep 0.1; done
[[ -f d/READY.TXT ]] || fail "the second DOSBox did not start its batch: $(tail -n 3 dosbox.out | tr '\n' ' ')"
"$quimail" SCAN </dev/null | cat >scan.log
grep -qF ' 1 of 6 Outbound Msgs Scanned' scan.log || { cat scan.log; fail "SCAN"; }
[[ -f c/BBS/NETMAIL/7.msg ]] || fail "SCAN did not write 7.msg: $(ls c/BBS/NETMAIL)"
"$quimail" PACK </dev/null | cat >pack.log
grep -qF ' 5 of 6 Messages Saved' pack.log || { cat pack.log; fail "PACK"; }
rm -f d/WAIT.TXT
dosbox_wait || fail "the second DOS batch did not finish: $(tail -n 3 dosbox.out | tr '\n' ' ')"
for name in general.idx general.mtx; do
  cmp -s "d/PACKED/${name^^}" "c/BBS/MSGS/$name" || fail "the running DOSBox did not read the packed $name whole"
done
dos_copies_match c M COPY2 NETMAIL MSGS
python3 - <<'PY' || fail "the base DOS read after PACK"
import quimail_exchange_lib as x
board = x.read_board('d/PACKED/GENERAL.IDX', 'd/PACKED/GENERAL.MTX')
x.check([m['from'] for m in board][-1] == 'Local Sysop' and len(board) == 5, f'packed base: {board}')
x.check(x.read_stored('d/COPY2/1/7.MSG')['subject'] == 'Re: From DOS 5', 'SCAN\'s message as DOS reads it')
PY

e2e_finish "DOSBox shares the tree: ok"
