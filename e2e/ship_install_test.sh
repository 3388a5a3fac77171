#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `cmake --install` does for a
# user, and checks what a new user tries first: each installed program's
# --help and --version end with status 0, say something useful and touch no
# file, even in a directory that holds the files the programs work on.
source "$(dirname "$0")/lib.sh"
set -o pipefail
e2e_require cmake

programs=(quimail q-indata tlx2qui q-extmsg q-inmsg)
# The nightly batch is installed and documented as a program of its own.
programs+=(quimail-nightly)

e2e_workdir tmp
programs+=(q-boards)
programs+=(q-news)
prefix=$tmp/prefix

if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  echo "FAIL: cmake --install $build --prefix $prefix"
  exit 1
fi

for program in "${programs[@]}"; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
  ls "$prefix"/share/man/man1/"$program".1* >/dev/null 2>&1 ||
    fail "share/man/man1/$program.1 is not installed"
done
if command -v man >/dev/null; then
  MANPATH=$prefix/share/man man -w quimail >/dev/null 2>&1 ||
    fail "man does not find quimail(1) under the installed prefix"
fi

# A work directory as a sysop's BBS directory looks: the inputs that the
# programs would otherwise read, convert or delete (tlx2qui deletes
# TELIX.CNF, q-indata replaces the data files).
work=$tmp/work
mkdir -p "$work/system"
printf 'PORT=2\r\nBAUD=9600\r\n' >"$work/TELIX.CNF"
printf 'WELCOME {\r\nHello\r\n}\r\n' >"$work/QUILLATE.MSG"
printf 'Edited\r\n' >"$work/MSGDUMP.MSG"
printf 'not a configuration' >"$work/QUILLATE.DAT"
snapshot() { (cd "$work" && find . -printf '%p %s %T@ %m\n' | sort && cat ./TELIX.CNF ./*.MSG ./QUILLATE.DAT); }
before=$(snapshot)

for program in "${programs[@]}"; do
  bin=$prefix/bin/$program
  [ -x "$bin" ] || continue
  for option in --help --version; do
    (cd "$work" && QUI=$work timeout 10 "$bin" "$option" </dev/null >"$tmp/out" 2>"$tmp/err")
    status=$?
    [ $status -eq 0 ] || fail "$program $option exits with $status: $(cat "$tmp/err")"
    [ -s "$tmp/out" ] || fail "$program $option prints nothing on standard output"
    case $option in
      --help)
        grep -qi -- "${program}" "$tmp/out" || fail "$program --help does not name the program"
        ;;
      --version)
        grep -qE '[0-9]+\.[0-9]+' "$tmp/out" || fail "$program --version shows no version number"
        [ "$(wc -l <"$tmp/out")" -le 3 ] || fail "$program --version prints more than a version"
        ;;
    esac
    [ "$(snapshot)" = "$before" ] || {
      fail "$program $option changed the work directory"
      before=$(snapshot)
    }
  done
done

# Help texts name the settings and the exit status, as the manual pages do.
for program in quimail q-indata tlx2qui q-extmsg q-inmsg; do
  [ -x "$prefix/bin/$program" ] || continue
  help=$("$prefix/bin/$program" --help </dev/null 2>&1)
  grep -q QUI_DRIVES <<<"$help" || fail "$program --help does not mention QUI_DRIVES"
  grep -qi 'exit' <<<"$help" || fail "$program --help does not describe the exit status"
done
help=$("$prefix/bin/q-indata" --help </dev/null 2>&1)
grep -q QUI_SYSOP_PASSWORD <<<"$help" || fail "q-indata --help does not mention QUI_SYSOP_PASSWORD"

e2e_finish "install ok: ${programs[*]} with manual pages"
