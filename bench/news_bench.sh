#!/usr/bin/env bash
# Benchmark of q-news beside the two news servers a sysop would run instead,
# each serving the same messages as the articles of one group on loopback:
# jamnntpd on a JAM area that crashmail tossed them into, and a private INN
# (innd to take them in through rnews, nnrpd to serve them). q-news serves
# board 2 of a BBS tree made by q-indata 0 and q-boards, the messages tossed
# into it by quimail TOSS from the *.msg files that crashmail tossed out of
# the same packet.
#
# The newsreader's work (bench/news_bench_client.cpp): GROUP and OVER (XOVER)
# of the whole group, then ARTICLE of 1,000 articles at the same positions
# for every server; the servers take turns, in alternating order, and each
# figure is the best of BENCH_RUNS runs. Also the first GROUP of a board
# whose numbering q-news has never seen (no QNEWS.DB), from a fresh start,
# and each server's peak memory (VmHWM of the process serving the
# connection).
#
#   bench/news_bench.sh [build-dir] [q-news]   (default build/release and
#                                               its news/q-news)
#   BENCH_SIZES="10000 100000" BENCH_RUNS=5 BENCH_DIR=/tmp
#
# Needs crashmail, jamnntpd and inn2 (scripts/setup.sh --bench); a missing
# peer leaves its column empty. Run as root: INN runs as news, and q-news,
# which never serves as root, as nobody on a tree handed to nobody.
# Exits 77 when q-news is not built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
mkdir -p "$build"
build=$(cd "$build" && pwd)
qnews=${2:-$build/news/q-news}
[ -x "$qnews" ] || { echo "news_bench: q-news is not built ($qnews): skipped"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "news_bench: run as root (INN runs as news, q-news as nobody)" >&2; exit 1; }
command -v crashmail >/dev/null || { echo "news_bench: crashmail is missing (scripts/setup.sh --bench)" >&2; exit 1; }
client=$build/bench/news_bench_client
programs=(initializer/q-indata boards/q-boards mail/quimail bench/news_bench_client)
for program in "${programs[@]}"; do
  [ -x "$build/$program" ] && continue
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUI_TESTS=OFF >/dev/null
  cmake --build "$build" -j 6 --target q-indata q-boards quimail news_bench_client >/dev/null
  break
done
source "$root/bench/news_bench_peers.sh"

read -r -a sizes <<<"${BENCH_SIZES:-10000 100000}"
runs=${BENCH_RUNS:-5}
group=bbs.general  # board 2 of q-indata 0, "General Messages", base GENERAL
export TZ=UTC
work=$(mktemp -d "${BENCH_DIR:-/tmp}/news-bench.XXXXXX")
chmod 755 "$work"  # news and nobody read below it
pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

servers=(q-news)
command -v jamnntpd >/dev/null && servers+=(jamnntpd) || echo "news_bench: jamnntpd is missing: its column stays empty"
[ -x /usr/lib/news/bin/innd ] && servers+=(inn2) || echo "news_bench: inn2 is missing: its column stays empty"

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

# The BBS tree of size $1 in $dir/c, its board 2 holding the tossed messages.
make_tree() {
  local n=$1 drive=$dir/c
  mkdir -p "$drive/BBS"/{SYSTEM,TEXT,MSGS,MENUS,NETMAIL}
  (cd "$drive/BBS" && QUI_DRIVES="C=$drive" "$build/initializer/q-indata" 0 </dev/null >/dev/null && mv boards.dat SYSTEM/)
  export QUI_DRIVES="C=$drive" QUI='C:\BBS'
  "$build/boards/q-boards" set 2 netmail 'C:\BBS\NETMAIL\' >/dev/null
  for packet in "$dir"/messages-??.pkt; do
    crashmail_toss "$packet" MSG "$drive/BBS/NETMAIL" "$dir/crashmail-msg"
    "$build/mail/quimail" TOSS >>"$dir/toss.log"
    "$build/mail/quimail" PURGE >>"$dir/toss.log"
  done
  "$build/boards/q-boards" list | grep -q "live $n " ||
    { echo "news_bench: quimail TOSS did not put $n messages into board 2:" >&2; "$build/boards/q-boards" list >&2; exit 1; }
  chown -R nobody:nogroup "$drive"
}

# Starts server $1 on port $2; its pid in ${pid_of[$1]}.
declare -A pid_of
start_server() {
  case $1 in
    q-news)
      "${as_nobody[@]}" "$qnews" --listen "127.0.0.1:$2" 2>>"$dir/q-news.log" &
      peer_pid=$! ;;
    jamnntpd) jamnntpd_start "$dir/jamnntpd" NEWS.BENCH "$dir/jam/bench" "$2" ;;
    inn2) inn_nnrpd_start "$dir/inn" "$2" ;;
  esac
  pid_of[$1]=$peer_pid
  pids+=("$peer_pid")
}
group_of() { if [ "$1" = jamnntpd ]; then echo NEWS.BENCH; else echo "$group"; fi; }
# q-news serves a board to the BBS's users: the newsreader logs in as the
# SysOp of q-indata's USER.LST. The peers let loopback read without a login.
login_of() { [ "$1" = q-news ] && echo --user SYSOP --password BRANE; true; }
figure() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
smaller() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc -l)" = 1 ]; then echo "$2"; else echo "$1"; fi; }
larger() { if [ -z "$1" ] || [ "$(echo "$2 > $1" | bc -l)" = 1 ]; then echo "$2"; else echo "$1"; fi; }

declare -A over article memory user system first first_start first_memory port
for n in "${sizes[@]}"; do
  dir=$work/$n
  mkdir -p "$dir"
  echo "news_bench: $n messages for each server" >&2
  python3 "$root/bench/news_bench_gen.py" "$dir" "$n" "$group"
  make_tree "$n"
  here=()  # the peers that serve the messages (q-news joins below)
  for server in "${servers[@]:1}"; do
    case $server in
      # jamnntpd of Debian (amd64) serves only every second message of a
      # JAM base (it reads the index entries at twice their size): its area
      # holds each message twice in a row, so that it serves each one once.
      jamnntpd) crashmail_toss "$dir/messages-twice.pkt" JAM "$dir/jam/bench" "$dir/crashmail-jam" ;;
      inn2)
        if ! inn_feed "$dir/inn" "$group" "$(free_port)" "$dir/articles.rnews" "$n"; then
          echo "news_bench: INN did not take the $n articles (see above): its column stays empty" >&2
          continue
        fi ;;
    esac
    here+=("$server")
  done

  # The first GROUP of the board whose numbering q-news has never seen.
  rm -f "$dir/c/BBS/SYSTEM/"[Qq][Nn][Ee][Ww][Ss].[Dd][Bb]*
  port[q-news]=$(free_port)
  start_server q-news "${port[q-news]}"
  if result=$("$client" "${port[q-news]}" "$group" --first --pid "${pid_of[q-news]}" $(login_of q-news) 2>&1); then
    first[$n]=$(figure first_group "$result")
    first_start[$n]=$(figure since_start "$result")
    first_memory[$n]=$(figure hwm_kb "$result")
    here=(q-news "${here[@]}")
  else
    echo "news_bench: q-news cannot serve the board: $result; its log:" >&2
    tail -3 "$dir/q-news.log" >&2
    echo "news_bench: the q-news column stays empty" >&2
  fi
  stop_all

  for server in "${here[@]}"; do
    port[$server]=$(free_port)
    start_server "$server" "${port[$server]}"
  done
  order=("${here[@]}")
  for run in $(seq "$runs"); do
    for server in "${order[@]}"; do
      result=$("$client" "${port[$server]}" "$(group_of "$server")" --pid "${pid_of[$server]}" $(login_of "$server")) ||
        { echo "news_bench: $server failed in run $run" >&2; exit 1; }
      served=$(figure articles "$result")
      [ "$served" = "$n" ] || { echo "news_bench: $server served $served articles of $n" >&2; exit 1; }
      over[$server,$n]=$(smaller "${over[$server,$n]:-}" "$(figure group_over "$result")")
      article[$server,$n]=$(smaller "${article[$server,$n]:-}" "$(figure article "$result")")
      memory[$server,$n]=$(larger "${memory[$server,$n]:-}" "$(figure hwm_kb "$result")")
      user[$server,$n]=$(smaller "${user[$server,$n]:-}" "$(figure client_user "$result")")
      system[$server,$n]=$(smaller "${system[$server,$n]:-}" "$(figure client_system "$result")")
    done
    # The next run takes the servers in the opposite order.
    for ((i = 0, j = ${#order[@]} - 1; i < j; i++, j--)); do
      t=${order[i]} order[i]=${order[j]} order[j]=$t
    done
  done
  stop_all
  rm -rf "$dir"
done

# operation, messages, one figure per server, and q-news over the better peer
# (the smaller figure: every row is a time or a size).
row() {
  local what=$1 n=$2 ours=$3 best="" cell
  shift 3
  printf '%-34s %8s %10s' "$what" "$n" "${ours:--}"
  for cell; do
    printf ' %10s' "${cell:--}"
    [ -n "$cell" ] && best=$(smaller "$best" "$cell")
  done
  if [ -n "$ours" ] && [ -n "$best" ]; then
    printf ' %8.2f' "$(echo "$ours / $best" | bc -l)"
  fi
  echo
}
mb() { [ -n "${1:-}" ] && printf '%.1f' "$(echo "$1 / 1024" | bc -l)"; }
printf '%-34s %8s %10s %10s %10s %8s\n' operation messages q-news jamnntpd inn2 ratio
for n in "${sizes[@]}"; do
  row "GROUP + OVER of all (s)" "$n" "${over[q-news,$n]:-}" "${over[jamnntpd,$n]:-}" "${over[inn2,$n]:-}"
done
for n in "${sizes[@]}"; do
  row "ARTICLE of 1,000 (s)" "$n" "${article[q-news,$n]:-}" "${article[jamnntpd,$n]:-}" "${article[inn2,$n]:-}"
done
for n in "${sizes[@]}"; do
  row "peak memory serving (MB)" "$n" "$(mb "${memory[q-news,$n]:-}")" \
    "$(mb "${memory[jamnntpd,$n]:-}")" "$(mb "${memory[inn2,$n]:-}")"
done
for n in "${sizes[@]}"; do
  row "first GROUP, no QNEWS.DB (s)" "$n" "${first[$n]:-}"
  row "  start to first GROUP answered (s)" "$n" "${first_start[$n]:-}"
  row "  peak memory building (MB)" "$n" "$(mb "${first_memory[$n]:-}")"
done
# What the client itself spent of a run: its own work (user) and the
# kernel's work for its socket calls (system).
client_cpu() { if [ -n "${user[$1,$2]:-}" ]; then echo "${user[$1,$2]}+${system[$1,$2]}"; else echo -; fi; }
for n in "${sizes[@]}"; do
  printf '%-34s %8s %10s %10s %10s\n' "the client's CPU, user+system (s)" "$n" \
    "$(client_cpu q-news "$n")" "$(client_cpu jamnntpd "$n")" "$(client_cpu inn2 "$n")"
done
echo "Best of $runs runs each, the servers taking turns; ratio: q-news / the better peer."
