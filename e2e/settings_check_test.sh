#!/usr/bin/env bash
# Every program checks QUI_DRIVES, QUI_NEWCASE and QUI_CHARSET before it
# touches anything: a malformed entry or an unknown value gives one line on
# standard error naming the setting and the entry, status 2, no screen, and
# no file read or written. Every usable form still works, and --help still
# answers.
source "$(dirname "$0")/lib.sh"
programs=(mail/quimail initializer/q-indata converter/tlx2qui msgblock/q-extmsg msgblock/q-inmsg boards/q-boards)
for program in "${programs[@]}"; do e2e_built "$build/$program"; done

e2e_workdir
mkdir -p "$work/c/BBS/SYSTEM" "$work/c/BBS/MSGS"
(cd "$work/c/BBS" && QUI_DRIVES="C=$work/c" "$build/initializer/q-indata" 0 >/dev/null && mv boards.dat SYSTEM/) ||
  fail "q-indata tree"
# What each program would otherwise read, convert, replace or delete.
printf 'PORT=2\r\nBAUD=9600\r\n' >"$work/c/BBS/TELIX.CNF"
printf 'LOGON {\r\nHello\r\n}\r\n' >"$work/c/BBS/QUILLATE.MSG"
printf 'Edited\r\n' >"$work/c/BBS/MSGDUMP.MSG"
export QUI='C:\BBS'
unset QUI_NEWCASE QUI_CHARSET

# Reading a file sets its access time when it is older than the change
# (relatime); the files are set back to long ago, so that a read shows.
past() { find "$work/c" -type f -exec touch -a -d '2001-01-01 00:00' {} +; }
snapshot() { (cd "$work/c" && find . -printf '%p %s %T@ %A@ %m\n' | sort); }
past
cat "$work/c/BBS/TELIX.CNF" >/dev/null
if [[ $(stat -c %X "$work/c/BBS/TELIX.CNF") == $(date -d '2001-01-01 00:00' +%s) ]]; then
  echo "note: this file system does not record reads (noatime); only writes are checked"
  snapshot() { (cd "$work/c" && find . -printf '%p %s %T@ %m\n' | sort); }
fi

# setting|value ("@" is the work directory)|the line after "<program>: "
cases=(
  "QUI_DRIVES|C:/srv/bbs|QUI_DRIVES entry \"C:/srv/bbs\" is not LETTER=/absolute/host/directory: ':' stands where '=' belongs"
  "QUI_DRIVES|C=srv/bbs|QUI_DRIVES entry \"C=srv/bbs\" is not LETTER=/absolute/host/directory: the host directory does not begin with '/'"
  "QUI_DRIVES|C = /srv|QUI_DRIVES entry \"C = /srv\" is not LETTER=/absolute/host/directory: no '=' right after the drive letter"
  "QUI_DRIVES|C=@/c,D=@/c|QUI_DRIVES entry \"C=@/c,D=@/c\" holds a ',' where ';' separates the entries"
  "QUI_DRIVES|C=@/c;C=@/c/BBS|QUI_DRIVES entry \"C=@/c/BBS\": drive C: is given twice (first \"C=@/c\"); keep one"
  'QUI_DRIVES|C=@/c;D=@/missing|QUI_DRIVES entry "D=@/missing": no such file or directory'
  'QUI_DRIVES|C=@/c/BBS/TELIX.CNF|QUI_DRIVES entry "C=@/c/BBS/TELIX.CNF": not a directory'
  'QUI_NEWCASE|uper|QUI_NEWCASE value "uper" is neither upper nor lower'
  'QUI_CHARSET|latin1|QUI_CHARSET value "latin1" is neither cp437 nor utf-8'
)
# The arguments and keys with which each program would do its work.
declare -A arguments=([mail/quimail]=PACK [initializer/q-indata]=0 [boards/q-boards]=check)
keys='NLOGON\n\n'
for entry in "${cases[@]}"; do
  IFS='|' read -r setting value line <<<"$entry"
  value=${value//@/$work}
  line=${line//@/$work}
  for program in "${programs[@]}"; do
    name=${program#*/}
    past
    before=$(snapshot)
    # shellcheck disable=SC2086 # the arguments are words
    (cd "$work/c/BBS" && printf "$keys" | env QUI_DRIVES="C=$work/c" "$setting=$value" \
      "$build/$program" ${arguments[$program]:-} >"$work/out" 2>"$work/err")
    status=$?
    [[ $status == 2 ]] || fail "$name with $setting=$value: exit status $status, not 2"
    [[ $(cat "$work/err") == "$name: $line" ]] || fail "$name with $setting=$value: standard error '$(cat "$work/err")'"
    [[ -s $work/out ]] && fail "$name with $setting=$value: the screen was drawn: $(head -3 "$work/out")"
    [[ $(snapshot) == "$before" ]] || fail "$name with $setting=$value: a file was read or written: $(diff <(echo "$before") <(snapshot))"
  done
done

# --help does not depend on the settings.
for program in "${programs[@]}"; do
  (cd "$work" && QUI_DRIVES='C:/srv/bbs' "$build/$program" --help </dev/null >"$work/out" 2>"$work/err") ||
    fail "${program#*/} --help with a malformed QUI_DRIVES: exit status $?"
  [[ -s $work/out && ! -s $work/err ]] || fail "${program#*/} --help with a malformed QUI_DRIVES: no help"
done

# Usable forms: a lower-case letter, a trailing slash, empty entries, values
# in any letter case, the default named.
forms=(
  "QUI_DRIVES=c=$work/c/;;"
  "QUI_DRIVES=;C=$work/c;D=/"
  "QUI_NEWCASE=UPPER"
  "QUI_NEWCASE=lower"
  "QUI_NEWCASE="
  "QUI_CHARSET=CP437"
  "QUI_CHARSET=utf-8"
  "QUI_CHARSET=UTF8"
)
for form in "${forms[@]}"; do
  (cd "$work/c/BBS" && env QUI_DRIVES="C=$work/c" "$form" "$build/mail/quimail" PACK </dev/null >"$work/out" 2>"$work/err")
  status=$?
  [[ $status == 0 && ! -s $work/err ]] || fail "quimail PACK with $form: exit status $status, $(cat "$work/err")"
  grep -q 'General Messages #2' "$work/out" || fail "quimail PACK with $form: board 2 not packed"
  mkdir -p "$work/form"
  (cd "$work/form" && env QUI_DRIVES="C=$work/c" "$form" "$build/initializer/q-indata" 4 </dev/null >"$work/out" 2>"$work/err")
  status=$?
  [[ $status == 0 && ! -s $work/err ]] || fail "q-indata 4 with $form: exit status $status, $(cat "$work/err")"
  [[ -n $(find "$work/form" -iname boards.dat) ]] || fail "q-indata 4 with $form: no BOARDS.DAT"
  rm -rf "$work/form"
done

e2e_finish "settings are checked before anything is touched"
