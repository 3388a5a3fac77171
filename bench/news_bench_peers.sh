# The peers of bench/news_bench.sh, each in a directory of its own below the
# benchmark's work directory and on a loopback port of its own: crashmail to
# toss the messages, jamnntpd on a JAM area, and a private INN. Sourced;
# not a benchmark itself.

as_news=(setpriv --reuid=news --regid=news --init-groups)  # INN runs as news

# crashmail_toss PACKET FORMAT PATH DIR: crashmail tosses the packet's echo
# area NEWS.BENCH into a MSG or JAM area at PATH, working in DIR.
crashmail_toss() {
  local packet=$1 format=$2 area=$3 dir=$4
  mkdir -p "$dir"/{inb,outb,tmp,netmail,bad} "$(dirname "$area")"
  cat >"$dir/cm.prefs" <<EOT
SYSOP "Bench"
LOGFILE "$dir/crashmail.log"
LOGLEVEL 1
DUPEFILE "$dir/dupes" 200
DUPEMODE IGNORE
DEFAULTZONE 2
INBOUND "$dir/inb"
OUTBOUND "$dir/outb"
TEMPDIR "$dir/tmp"
CREATEPKTDIR "$dir/tmp"
PACKETDIR "$dir/outb"
AKA 2:200/1.0
DOMAIN "FidoNet"
NODE 2:200/2.0 "" ""
ROUTE "*:*/*.*" "2:200/2.0" 2:200/1.0
NETMAIL "NETMAIL" 2:200/1.0 MSG "$dir/netmail"
AREA "BAD" 2:200/1.0 MSG "$dir/bad"
AREA "NEWS.BENCH" 2:200/1.0 $format "$area"
EXPORT 2:200/2.0
EOT
  cp "$packet" "$dir/inb/0000beef.pkt"
  crashmail SETTINGS "$dir/cm.prefs" TOSS >"$dir/toss.log" 2>&1
}

# jamnntpd_start DIR GROUP JAM-BASE PORT: jamnntpd serving the JAM base as
# GROUP on 127.0.0.1:PORT, its files and log in DIR; its pid in $peer_pid.
jamnntpd_start() {
  local dir=$1 group=$2 base=$3 port=$4
  mkdir -p "$dir"
  printf '%s A 2:200/1 %s\n' "$group" "$base" >"$dir/groups"
  printf '127.0.0.1 * -\n' >"$dir/allow"
  : >"$dir/users"
  cp /etc/jamnntpd.xlat "$dir/xlat"
  jamnntpd -p "$port" -m 5 -g "$dir/groups" -a "$dir/allow" -u "$dir/users" -x "$dir/xlat" \
    -l "$dir/log" -noecholog >"$dir/out.log" 2>&1 &
  peer_pid=$!
}

# inn_setup DIR GROUP FEED-PORT: a private INN in DIR (owned by news) with
# its own inn.conf, the one GROUP, an innd taking articles on
# 127.0.0.1:FEED-PORT; the rest of its configuration is Debian's.
inn_setup() {
  local dir=$1 group=$2 port=$3
  mkdir -p "$dir"/{db,run,log,http,tmp,spool/{articles,overview,outgoing,incoming,archive}}
  cp -r /etc/news "$dir/etc"
  local key conf=$dir/etc/inn.conf
  declare -A set=(
    [pathnews]=$dir [pathdb]=$dir/db [pathetc]=$dir/etc [pathrun]=$dir/run [pathlog]=$dir/log
    [pathhttp]=$dir/http [pathtmp]=$dir/tmp [pathspool]=$dir/spool [pathfilter]=$dir/etc/filter
    [patharticles]=$dir/spool/articles [pathoverview]=$dir/spool/overview
    [pathoutgoing]=$dir/spool/outgoing [pathincoming]=$dir/spool/incoming
    [patharchive]=$dir/spool/archive
    [port]=$port [bindaddress]=127.0.0.1 [server]=127.0.0.1 [nnrpdposthost]=127.0.0.1
    [nnrpdpostport]=$port [pathhost]=bench.localdomain [domain]=localdomain
    [artcutoff]=0 [noreader]=true [doinnwatch]=false [ovmethod]=tradindexed
    [mta]='"/bin/true %s"' [logstatus]=false [status]=0 [timer]=0
    [nnrpdloadlimit]=0)  # nnrpd would turn readers away on a busy machine
  for key in "${!set[@]}"; do
    sed -i "/^$key:/d" "$conf"
    printf '%s: %s\n' "$key" "${set[$key]}" >>"$conf"
  done
  printf 'ME:!*::\n' >"$dir/etc/newsfeeds"
  printf 'peer ME {\n  hostname: "localhost, 127.0.0.1"\n}\n' >"$dir/etc/incoming.conf"
  printf '%s 0000000000 0000000001 y\n' "$group" control control.cancel junk >"$dir/db/active"
  printf '%s\tThe benchmark group\n' "$group" >"$dir/db/newsgroups"
  : >"$dir/db/history"
  chown -R news:news "$dir"
  (cd "$dir/db" && "${as_news[@]}" env INNCONF="$conf" /usr/lib/news/bin/makedbz -i -o -f history)
}

# wait_port PORT: until something listens on 127.0.0.1:PORT (10 s at most).
wait_port() {
  python3 - "$1" <<'PY'
import socket, sys, time
deadline = time.time() + 10
while True:
    try:
        socket.create_connection(('127.0.0.1', int(sys.argv[1])), 1).close()
        break
    except OSError:
        if time.time() > deadline:
            sys.exit(f'nothing listens on 127.0.0.1:{sys.argv[1]}')
        time.sleep(0.02)
PY
}

# inn_feed DIR GROUP FEED-PORT BATCH COUNT: the private INN in DIR, innd
# started, the rnews BATCH fed to it, innd stopped again; fails, saying
# why, unless GROUP then holds COUNT articles. (innd logs only to syslog.)
inn_feed() {
  local dir=$1 group=$2 port=$3 batch=$4 count=$5 conf=$1/etc/inn.conf innd_pid high
  inn_setup "$dir" "$group" "$port" || { echo "INN: cannot set up $dir" >&2; return 1; }
  "${as_news[@]}" env INNCONF="$conf" /usr/lib/news/bin/innd -f >"$dir/innd.out" 2>&1 &
  innd_pid=$!
  wait_port "$port" || { echo "INN: innd did not start: $(cat "$dir/innd.out")" >&2; return 1; }
  "${as_news[@]}" env INNCONF="$conf" /usr/lib/news/bin/rnews -r 127.0.0.1 -P "$port" "$batch" >"$dir/rnews.out" 2>&1 ||
    echo "INN: rnews: $(cat "$dir/rnews.out")" >&2
  "${as_news[@]}" env INNCONF="$conf" /usr/lib/news/bin/ctlinnd -s shutdown benchmark-fed >/dev/null 2>&1 ||
    kill "$innd_pid" 2>/dev/null
  wait "$innd_pid" 2>/dev/null || true
  high=$(awk -v g="$group" '$1 == g { print $2 + 0 }' "$dir/db/active")
  [ "$high" = "$count" ] || { echo "INN: $group holds ${high:-no} articles, not $count" >&2; return 1; }
}

# inn_nnrpd_start DIR PORT: the private INN's nnrpd serving readers on
# 127.0.0.1:PORT, a child of its own for each connection; its pid in
# $peer_pid.
inn_nnrpd_start() {
  "${as_news[@]}" env INNCONF="$1/etc/inn.conf" /usr/lib/news/bin/nnrpd -D -f -b 127.0.0.1 -p "$2" >"$1/nnrpd.out" 2>&1 &
  peer_pid=$!
}
