#!/usr/bin/env bash
# Sets up, builds, and runs the mail processor on a small demo BBS:
# q-indata builds the data files, three sample FidoNet messages are tossed
# into the networked board, SCAN sends the board's one local message out,
# then PACK runs over the boards, and q-boards lists and checks them; last,
# q-news serves the boards and Python's nntplib reads one article.
# The demo tree stays in ./demo (drive C: of the demo is ./demo/c).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUI_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" >/dev/null
bin=$root/build/release

demo=$root/demo
rm -rf "$demo"

if [ -t 1 ]; then
  step() { printf '\n\033[1m$ %s\033[0m\n' "$*"; }
else
  step() { printf '\n$ %s\n' "$*"; }
fi
# The words of a command as a shell takes them back: a word with other
# characters than these is put in single quotes, so that a shown line can
# be pasted as it stands (C:\BBS\NETMAIL\ needs them).
quoted() {
  local word line=
  for word; do
    [[ $word =~ ^[A-Za-z0-9_./:=+-]+$ ]] || word="'${word//\'/\'\\\'\'}'"
    line+="${line:+ }$word"
  done
  printf '%s' "$line"
}
# Shows each step as it is run; piped through cat, the programs write a
# plain transcript of their screen.
run() { step "$(quoted "$@")"; "$@" | cat; }
do_step() { step "$(quoted "$@")"; "$@"; }

do_step mkdir -p "$demo/c/BBS"
step "$(quoted export "QUI_DRIVES=C=$demo/c" 'QUI=C:\BBS')"
export QUI_DRIVES="C=$demo/c"
export QUI='C:\BBS'
step "$(quoted cd "$demo/c/BBS")"
cd "$demo/c/BBS"
run "$bin/initializer/q-indata" 0
# The sysop's part after q-indata: BOARDS.DAT belongs in SystemPath, the
# directories must exist, and the networked board needs its mail directory,
# which q-boards sets (and makes, with its HI-WATER.MRK).
do_step mkdir -p system msgs
do_step mv boards.dat system/
run "$bin/boards/q-boards" set 2 netmail 'C:\BBS\NETMAIL\'
# Three stored messages from the network, as a tosser such as crashmail
# would leave them, and a networked board that already holds one local
# message that was never sent.
do_step cp "$root"/scripts/demo/*.msg netmail/
do_step cp "$root"/scripts/demo/general.idx "$root"/scripts/demo/general.mtx msgs/

run "$bin/mail/quimail" TOSS
run "$bin/mail/quimail" SCAN
run "$bin/mail/quimail" PACK
run "$bin/boards/q-boards" list
run "$bin/boards/q-boards" check

step ls -l "$demo/c/BBS/msgs" "$demo/c/BBS/netmail"
ls -l "$demo/c/BBS/msgs" "$demo/c/BBS/netmail"

# The news server never serves as root: run as root, the demo hands its own
# tree to nobody first, and q-news becomes nobody once it listens.
if [ "$(id -u)" -eq 0 ]; then chown -R nobody:nogroup "$demo"; fi
step "$bin/news/q-news" --listen 127.0.0.1:0
"$bin/news/q-news" --listen 127.0.0.1:0 2>"$demo/q-news.log" &
news=$!
for _ in $(seq 100); do grep -q 'serving' "$demo/q-news.log" && break; sleep 0.1; done
cat "$demo/q-news.log"
port=$(sed -n 's/.* on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$demo/q-news.log")
step "python3 (nntplib): log in as SYSOP, GROUP bbs.general, ARTICLE 1"
python3 - "${port:-0}" <<'PY' || echo "(the newsreader could not read the demo board)"
import sys, warnings
warnings.simplefilter('ignore', DeprecationWarning)
import nntplib
s = nntplib.NNTP('127.0.0.1', int(sys.argv[1]))
s.login('SYSOP', 'BRANE')
print(s.group('bbs.general')[0])
for line in s.article(1)[1].lines:
    print(line.decode('utf-8', 'replace'))
s.quit()
PY
kill -TERM "$news" && wait "$news" || true
cat <<EOT

The demo BBS is in $demo/c/BBS (drive C: is $demo/c).
To read its boards in a newsreader (user SYSOP, password BRANE):
  QUI_DRIVES='C=$demo/c' QUI='C:\\BBS' $bin/news/q-news &   then   NNTPSERVER=127.0.0.1:1119 slrn --create
To see the working screen in your terminal:
  cd $demo/c/BBS && QUI_DRIVES='C=$demo/c' QUI='C:\\BBS' $bin/mail/quimail PACK
EOT
