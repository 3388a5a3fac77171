#!/usr/bin/env bash
# Every program's run-time error line on standard error names the DOS name,
# the host path and the host's reason; for access denied also who owns the
# file or its directory, its mode and who runs the program. The screen keeps
# the line without the host part. One case per program.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bbs_tree_lib.sh"
e2e_built "$build/mail/quimail" "$build/initializer/q-indata" "$build/converter/tlx2qui" \
  "$build/msgblock/q-extmsg" "$build/msgblock/q-inmsg" "$build/boards/q-boards"

e2e_tree_workdir
new_bbs_tree "$work/c"
e2e_drive_c
bbs=$work/c/BBS
mkdir "$work/plain"
# A directory where a file should be: the host refuses it, even to root.
mkdir "$bbs/MSGS/general.idx" "$work/plain/quillate.da\$" "$work/plain/folder.msg"
printf 'Dummy' >"$work/plain/TELIX.CNF"
mkdir "$work/plain/modem.dat"

# name|directory|program and arguments|keys|status|standard error
cases=(
  "quimail|$work|mail/quimail PACK||5|quimail: Runtime error 005: access denied, opening C:\\BBS\\MSGS\\GENERAL.IDX ($bbs/MSGS/general.idx: a directory stands there)"
  "q-indata|$work/plain|initializer/q-indata 1||5|q-indata: Runtime error 005: access denied, creating QUILLATE.DA\$ ($work/plain/quillate.da\$: a directory stands there)"
  "tlx2qui|$work/plain|converter/tlx2qui|NY|5|tlx2qui: Runtime error 005: access denied, renaming MODEM.DAT ($work/plain/modem.dat: a directory stands there)"
  "q-extmsg|$work/plain|msgblock/q-extmsg|FOLDER.MSG\\nLOGON\\n|5|q-extmsg: Runtime error 005: access denied, opening FOLDER.MSG ($work/plain/folder.msg: a directory stands there)"
  "q-inmsg|$work/plain|msgblock/q-inmsg|LOGON\\n\\n|2|q-inmsg: Runtime error 002: file not found, opening QUILLATE.MSG ($work/plain/quillate.msg: no such file or directory)"
  "q-boards|$work|boards/q-boards list||5|q-boards: Runtime error 005: access denied, opening C:\\BBS\\MSGS\\GENERAL.IDX ($bbs/MSGS/general.idx: a directory stands there)"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name dir command keys expected_status expected_err <<<"$case"
  # shellcheck disable=SC2086 # the program and its arguments are words
  (cd "$dir" && printf "$keys" | "$build"/$command >"$work/out" 2>"$work/err")
  status=$?
  ((status == expected_status)) || fail "$name: status $status, not $expected_status: $(cat "$work/err")"
  [[ $(cat "$work/err") == "$expected_err" ]] || fail "$name: standard error was '$(cat "$work/err")'"
  screen_line=${expected_err#*: }
  screen_line=${screen_line% (*}
  [[ $name == q-boards ]] || grep -qF -- "$screen_line" "$work/out" || fail "$name: the screen lacks '$screen_line'"
  grep -qF -- "$work" "$work/out" && fail "$name: the host path is on the screen"
done

# Access denied by permission: the owner and mode of the directory that
# refused the new file, beside the user running the program.
runner=() user=$(id -un)
if ((EUID == 0)); then
  command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 || e2e_skip "no setpriv or no user nobody"
  runner=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups) user=nobody
fi
mkdir -m 0555 "$work/locked"
chmod a+rx "$work"
(cd "$work/locked" && "${runner[@]}" "$build/initializer/q-indata" 1 </dev/null >"$work/out" 2>"$work/err")
status=$?
((status == 5)) || fail "access denied: status $status"
want="q-indata: Runtime error 005: access denied, creating QUILLATE.DA\$ ($work/locked/quillate.da\$: permission denied; its directory $work/locked is owned by $(id -un) with mode 0555, the run is by $user: chown or chmod the directory, or run as $(id -un))"
[[ $(cat "$work/err") == "$want" ]] || fail "access denied: standard error was '$(cat "$work/err")'"

e2e_finish "run-time error lines name the host path and the host's reason"
