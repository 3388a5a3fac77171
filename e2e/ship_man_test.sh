#!/usr/bin/env bash
# The manual pages: each renders with man -l and groff without a warning,
# has the sections a reader looks for, parses for whatis/apropos, and every
# environment setting that the programs read is documented in some page.
source "$(dirname "$0")/lib.sh"
set -o pipefail
e2e_require man groff

programs=(quimail q-indata tlx2qui q-extmsg q-inmsg)
# The nightly batch is installed and documented as a program of its own.
programs+=(quimail-nightly)
sections=(NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES "SEE ALSO")

e2e_workdir tmp
programs+=(q-boards)
programs+=(q-news)

for program in "${programs[@]}"; do
  page=$src/man/$program.1
  [ -f "$page" ] || { fail "$page is missing"; continue; }

  MANWIDTH=80 man --warnings=w -l "$page" >"$tmp/out" 2>"$tmp/err" || fail "man -l $page failed"
  [ -s "$tmp/err" ] && fail "man -l $page warns: $(cat "$tmp/err")"
  grep -q "$program" "$tmp/out" || fail "man -l $page renders no text naming $program"
  groff -t -man -ww -z "$page" 2>"$tmp/err"
  [ -s "$tmp/err" ] && fail "groff warns on $page: $(cat "$tmp/err")"

  if command -v lexgrog >/dev/null; then
    lexgrog "$page" >"$tmp/whatis" 2>&1 || fail "lexgrog cannot parse the NAME line of $page"
    grep -q "\"$program - " "$tmp/whatis" || fail "NAME of $page does not start with '$program - '"
  fi
  grep -q "^\.TH ${program^^} 1 " "$page" || fail "$page: .TH is not '${program^^} 1'"
  for section in "${sections[@]}"; do
    grep -qx "\.SH \"\?$section\"\?" "$page" || fail "$page has no $section section"
  done
done

# Every setting the code reads: names passed to getenv/GetEnv as literals,
# and every "QUI..." string literal (a name may be held in a constant).
names=$(cd "$src" && grep -rhoE --include='*.cpp' --include='*.h' \
    -e '(getenv|GetEnv)\("[A-Za-z_][A-Za-z0-9_]*"' -e '"QUI(_[A-Z0-9_]+)?"' \
    dos console records mail initializer converter msgblock boards 2>/dev/null |
  grep -oE '"[A-Za-z_][A-Za-z0-9_]*"' | tr -d '"' | sort -u)
[ -n "$names" ] || fail "found no environment setting in the sources"
for name in $names; do
  found=0
  for program in "${programs[@]}"; do
    # The ENVIRONMENT section of the page, up to the next section heading.
    sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$src/man/$program.1" | grep -qw -- "$name" && found=1
  done
  [ $found -eq 1 ] || fail "environment setting $name is read by the code but documented in no page"
done

# The edit example of q-extmsg(1), run as printed with an editor that
# records what it was given: it must open the block just extracted.
mkdir "$tmp/example"
printf 'WELCOME {\r\nold text\r\n}\r\n' >"$tmp/example/QUILLATE.MSG"
printf '#!/bin/sh\ncat "$1" >"%s"; printf "new text\\r\\n" >"$1"\n' "$tmp/seen" >"$tmp/editor"
chmod +x "$tmp/editor"
sed -n '/^\.SH EXAMPLES/,/^\.SH /{/^\.EX/,/^\.EE/p}' "$src/man/q-extmsg.1" |
  grep -v '^\.E[XE]' | sed -e 's/\\e/\\/g' -e 's/\\-/-/g' -e "s|^cd .*|cd '$tmp/example'|" >"$tmp/example.sh"
PATH=$build/msgblock:$PATH EDITOR=$tmp/editor bash -e "$tmp/example.sh" >/dev/null 2>&1 ||
  fail "the q-extmsg(1) example does not run: $(cat "$tmp/example.sh")"
[ "$(cat "$tmp/seen" 2>/dev/null)" = "$(printf '\r\nold text\r')" ] ||
  fail "the q-extmsg(1) example edits a file without the extracted block"
[ "$(cat "$tmp/example/QUILLATE.MSG")" = "$(printf 'WELCOME {new text\r\n}\r\n\r')" ] ||
  fail "the q-extmsg(1) example does not put the edited block back"

e2e_finish "manual pages ok; settings documented: $(echo $names)"
