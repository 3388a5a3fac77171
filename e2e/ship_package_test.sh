#!/usr/bin/env bash
# Builds the Debian package from the build tree with CPack, into a temporary
# directory, and checks its control fields and contents: the programs
# in /usr/bin and their manual pages, and that the unpacked programs run.
source "$(dirname "$0")/lib.sh"
set -o pipefail
e2e_require cpack dpkg-deb

programs=(quimail q-indata tlx2qui q-extmsg q-inmsg)
# The nightly batch is installed and documented as a program of its own.
programs+=(quimail-nightly)

e2e_workdir tmp
programs+=(q-boards)
programs+=(q-news)

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
debs=("$tmp"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack made no single .deb"; ls -R "$tmp/out"; exit 1; }
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quillarine-utilities ] || fail "Package is '$(field Package)'"
[[ $(field Version) =~ ^[0-9]+\.[0-9]+ ]] || fail "Version is '$(field Version)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer field"
[ -n "$(field Description)" ] || fail "no Description field"
[ -n "$(field Architecture)" ] || fail "no Architecture field"
grep -q libc6 <<<"$(field Depends)" || fail "Depends '$(field Depends)' does not name libc6"

dpkg-deb -c "$deb" | awk '{print $1, $6}' >"$tmp/contents"
for program in "${programs[@]}"; do
  grep -qE "^-rwxr-xr-x \./usr/bin/$program\$" "$tmp/contents" ||
    fail "the package has no executable /usr/bin/$program"
  grep -qE "^-rw-r--r-- \./usr/share/man/man1/$program\.1(\.gz)?\$" "$tmp/contents" ||
    fail "the package has no manual page /usr/share/man/man1/$program.1"
done
# Nothing of the build or test tree slips into the package.
grep -vE '\./usr/(bin|share/(man/man1|doc/quillarine-utilities))(/|$)|\./usr/share/(man|doc)?/?$|\./$|\./usr/$' \
  "$tmp/contents" | sed 's/^/unexpected: /' >"$tmp/extra"
[ -s "$tmp/extra" ] && fail "the package holds other files: $(cat "$tmp/extra")"

dpkg-deb -x "$deb" "$tmp/unpacked"
for program in "${programs[@]}"; do
  bin=$tmp/unpacked/usr/bin/$program
  [ -x "$bin" ] || continue
  out=$(cd "$tmp" && timeout 10 "$bin" --version </dev/null 2>&1) ||
    fail "the packaged $program --version fails: $out"
done
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$tmp"/unpacked/usr/share/man/man1/quimail.1* 2>&1 | grep -q PURGE ||
    fail "the packaged quimail(1) does not render"
fi

[ $failures -eq 0 ] || dpkg-deb -c "$deb"
e2e_finish "package ok: $(basename "$deb")"
