#!/usr/bin/env bash
# q-news under load on loopback: LOAD_CLIENTS clients (default 200) at once
# for LOAD_SECONDS (default 60), each logged in and looping GROUP, OVER of
# the last 50 articles and ARTICLE of three of them, one in ten also
# posting, while quimail TOSS and quimail PACK run over and over on the same
# tree (TOSS fills a second board that PACK trims). It reports the answers'
# median and p99 time, the server's peak memory, every error answer (none
# but POST's 436 while quimail holds the lock may come) and whether every
# post answered 240 is in the board exactly once, whole. Then the server is
# killed (SIGKILL) while 20 clients post: every acknowledged post must be in
# the board whole, no half message anywhere, and the restarted server must
# serve all of it under the numbers it gave before the kill.
# Usage: bench/news_load.sh [build-dir]   (a configured build dir is built
# as it is configured; otherwise it is configured from this source tree)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build/news_load}
if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
build_dir=$(cd "$build_dir" && pwd)
cmake --build "$build_dir" --target q-news quimail q-indata q-boards -j6 >"$build_dir/news_load_build.log" 2>&1 ||
  { echo "build failed, see $build_dir/news_load_build.log" >&2; exit 1; }
clients=${LOAD_CLIENTS:-200}
seconds=${LOAD_SECONDS:-60}
posting=${LOAD_POSTING:-1}  # 0: nobody posts and quimail does not run (the reading alone)
client="python3 $source_dir/bench/news_load_client.py"
work=$(mktemp -d)
chmod 755 "$work"
server=""
trap '[[ -z $server ]] || kill -9 $server 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
export QUI_DRIVES="C=$work/c" QUI='C:\BBS'
unset QUI_NEWCASE QUI_CHARSET
failed=0
problem() { echo "PROBLEM: $*"; failed=1; }

# The tree: board 2 networked with 2,000 tossed messages to read and MaxMessages
# 65535 (PACK keeps all it), board 3 of at most 50 that TOSS and PACK churn.
mkdir -p c/BBS
(cd c/BBS && mkdir SYSTEM TEXT MSGS MENUS && "$build_dir/initializer/q-indata" 0 </dev/null >/dev/null && mv boards.dat SYSTEM/)
python3 - "$source_dir" <<'PY'
import sys
sys.path.insert(0, sys.argv[1] + '/e2e')
import quimail_exchange_lib as x
open('c/BBS/SYSTEM/boards.dat', 'ab').write(x.board_record('Churn', 'CHURN', '', max_messages=50))
PY
boards="$build_dir/boards/q-boards"
$boards set 2 netmail 'C:\BBS\NETMAIL\' >/dev/null
$boards set 2 max 65535 >/dev/null
$boards set 3 netmail 'C:\BBS\CHURN\' >/dev/null
$client tree c 20
$client inbound c/BBS/netmail 2 2000
$client inbound c/BBS/churn 2 50
"$build_dir/mail/quimail" TOSS >/dev/null

cat >q-news.toml <<'EOF'
public = [2, 3]
[names]
2 = "bbs.general"
3 = "bbs.churn"
[limits]
connections = 400
per_address = 400
EOF
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
[[ $(id -u) -ne 0 ]] || chown -R nobody: c

start_server() {
  "$build_dir/news/q-news" --listen "127.0.0.1:$port" --config q-news.toml >>news.log 2>&1 </dev/null &
  server=$!
  for _ in $(seq 200); do
    python3 -c "import socket,sys; s=socket.create_connection(('127.0.0.1',$port),1); sys.exit(s.recv(3)!=b'200')" 2>/dev/null &&
      return 0
    kill -0 $server 2>/dev/null || break
    sleep 0.1
  done
  tail news.log
  echo "q-news did not start" >&2
  exit 1
}
peak() { awk '/VmHWM/ { printf "%.1f MB", $2 / 1024 }' /proc/$server/status; }

start_server
# quimail over and over: ten new messages tossed into board 3, then PACK.
churn() {
  local n=100
  while [[ ! -e stop ]]; do
    $client inbound c/BBS/churn $n 10
    n=$((n + 10))
    "$build_dir/mail/quimail" TOSS >/dev/null 2>&1 && echo toss 0 >>churn.log || echo "toss $?" >>churn.log
    "$build_dir/mail/quimail" PACK >/dev/null 2>&1 && echo pack 0 >>churn.log || echo "pack $?" >>churn.log
  done
}
if ((posting)); then
  churn &
  churner=$!
else
  churner=""
fi
processes=4
per=$((clients / processes))
pids=()
for p in $(seq $processes); do
  $client clients "$port" "$per" "$seconds" 20 $((posting * per / 10)) "load-$p.json" &
  pids+=($!)
done
wait "${pids[@]}" || problem "a client process failed"
touch stop
[[ -z $churner ]] || wait $churner
echo "$clients clients for $seconds s; quimail runs: $(sort churn.log 2>/dev/null | uniq -c | tr -s ' \n' ' ')"
$client summary load-*.json || problem "error answers (above)"
echo "q-news peak memory: $(peak)"
$client check c GENERAL load-*.json || problem "posts (above)"
kill -TERM $server
wait $server || problem "q-news exited $? after SIGTERM"
server=""

# The kill: posts going on, the numbers seen, then SIGKILL.
start_server
$client posters "$port" 20 60 kill.json &
posters=$!
for _ in $(seq 100); do [[ $(cat kill.json.acked 2>/dev/null | wc -l) -ge 200 ]] && break; sleep 0.05; done
$client numbers "$port" bbs.general before.json
for _ in $(seq 100); do [[ $(cat kill.json.acked 2>/dev/null | wc -l) -ge 400 ]] && break; sleep 0.05; done
kill -KILL $server
wait $server 2>/dev/null || true
server=""
wait $posters || true
echo "SIGKILL after $(wc -l <kill.json.acked) posts answered 240"
$client check c GENERAL kill.json || problem "posts after the kill (above)"
start_server
$client numbers "$port" bbs.general after.json
$client compare before.json after.json kill.json || problem "numbers after the restart (above)"
kill -TERM $server
wait $server || problem "q-news exited $? after SIGTERM"
server=""
((failed == 0)) && echo "news load: all held" || { tail -n 20 news.log; exit 1; }
