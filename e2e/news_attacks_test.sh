#!/usr/bin/env bash
# Attacks on q-news, each against the running server: logins guessed,
# other users' private mail and a hidden board sought by every command that
# names articles, posts where none may go, hostile bytes and sizes, floods of
# connections, a stalled client, and a login from another machine before and
# after STARTTLS (from a network namespace of the test's own, with addresses
# only between it and this host). Every answer an attacker gets is checked
# for the secrets' texts, and the message bases for bytes a refused post must
# not have changed. Run as root, the tree belongs to nobody and q-news drops
# to it; a root-owned tree makes it refuse to start.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bbs_tree_lib.sh"
news=$build/news/q-news
[ -x "$news" ] || e2e_skip "$news is not built"
e2e_require python3 openssl
e2e_built "$build/mail/quimail" "$build/initializer/q-indata" "$build/boards/q-boards"

e2e_tree_workdir
e2e_drive_c
chmod 755 "$work"

# The tree: boards 1 (private mail) and 2 (networked) of q-indata, 3 and 4
# added, each with a mail directory whose *.MSG files TOSS brings in.
new_bbs_tree "$work/c"
"$build/boards/q-boards" set 1 netmail 'C:\BBS\MAILNET\' >/dev/null &&
  "$build/boards/q-boards" set 1 nettype 1 >/dev/null &&
  python3 "$src/e2e/news_attacks.py" tree c &&
  "$build/boards/q-boards" set 3 netmail 'C:\BBS\ANONMAIL\' >/dev/null &&
  "$build/boards/q-boards" set 4 netmail 'C:\BBS\HIDMAIL\' >/dev/null &&
  python3 "$src/e2e/news_attacks.py" inbound c &&
  "$build/mail/quimail" TOSS >toss.log 2>&1 ||
  { cat toss.log 2>/dev/null; echo "FAIL: cannot build the tree"; exit 1; }
grep -q ' 6 of 6 Inbound Msgs Tossed' toss.log || { cat toss.log; echo "FAIL: TOSS"; exit 1; }

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout key.pem \
  -out certificate.pem -days 2 -subj /CN=bbs.test >/dev/null 2>&1 || { echo "FAIL: openssl req"; exit 1; }
chmod 600 key.pem

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# Another machine: a network namespace joined to this host by a veth pair,
# 10.200.N.1 here and 10.200.N.2 there (N from this test's process id, so
# that two runs at once do not meet), nothing else.
netns=""
subnet=10.200.$(($$ % 250))
remote_host=$subnet.1
if [[ $(id -u) -eq 0 ]] && command -v ip >/dev/null; then
  ns=qnews_$$
  veth=qn$$
  if ip netns add "$ns" 2>/dev/null; then
    netns=$ns
    trap 'ip netns del "$netns" 2>/dev/null; ip link del "${veth}a" 2>/dev/null; e2e_cleanup' EXIT
    if ! { ip link add "${veth}a" type veth peer name "${veth}b" &&
      ip link set "${veth}b" netns "$ns" &&
      ip addr add $subnet.1/30 dev "${veth}a" && ip link set "${veth}a" up &&
      ip netns exec "$ns" ip addr add $subnet.2/30 dev "${veth}b" &&
      ip netns exec "$ns" ip link set "${veth}b" up &&
      ip netns exec "$ns" ip link set lo up; } 2>/dev/null; then
      netns=""
    fi
  fi
fi
listen="\"127.0.0.1:$port\""
[[ -n $netns ]] && listen+=", \"$remote_host:$port\""

cat >q-news.toml <<EOF
listen = [$listen]
domain = "bbs.test"
certificate = "certificate.pem"
key = "key.pem"
private = [1]
public = [2]
anonymous = [3]
hidden = [4]

[names]
1 = "bbs.email"
2 = "bbs.general"
3 = "bbs.anon"
4 = "secret.hidden"

[limits]
connections = 64
per_address = 4
idle_seconds = 60
stall_seconds = 2
EOF

# Run as root: a root-owned tree is refused with status 2, then the tree is
# handed to nobody, to whom q-news drops.
if [[ $(id -u) -eq 0 ]]; then
  "$news" --config q-news.toml >root-tree.log 2>&1 </dev/null &
  refused=$!
  for _ in $(seq 100); do kill -0 $refused 2>/dev/null || break; sleep 0.1; done
  if kill -0 $refused 2>/dev/null; then
    kill $refused; wait $refused
    fail "q-news serves a root-owned tree as root"
  else
    wait $refused
    status=$?
    [[ $status -eq 2 ]] || fail "q-news on a root-owned tree exited $status, expected 2: $(cat root-tree.log)"
    grep -qi root root-tree.log || fail "q-news on a root-owned tree does not say why: $(cat root-tree.log)"
  fi
  chown -R nobody: c
fi

"$news" --config q-news.toml >news.log 2>&1 </dev/null &
server=$!
ready=""
for _ in $(seq 100); do
  kill -0 $server 2>/dev/null || break
  if python3 -c "import socket,sys; s=socket.create_connection(('127.0.0.1',$port),1); sys.exit(s.recv(3)!=b'200')" 2>/dev/null; then
    ready=1
    break
  fi
  sleep 0.1
done
if [[ -z $ready ]]; then
  cat news.log
  kill $server 2>/dev/null
  echo "FAIL: q-news did not start"
  exit 1
fi
if [[ $(id -u) -eq 0 ]]; then
  owner=$(stat -c %U /proc/$server)
  [[ $owner == nobody ]] || fail "q-news runs as $owner, expected nobody (the tree's owner)"
fi

python3 "$src/e2e/news_attacks.py" local "$port" c "$server" || fail "attacks on loopback (above)"
if [[ -n $netns ]]; then
  ip netns exec "$netns" python3 "$src/e2e/news_attacks.py" remote "$remote_host" "$port" ||
    fail "AUTHINFO from another address (above)"
fi
grep -q -e alicepw -e bobpw -e carolpw -e not-the-password news.log && fail "a password is in the log"

kill -TERM $server
wait $server
status=$?
[[ $status -eq 0 ]] || fail "q-news exited $status after SIGTERM, expected 0"
((failures == 0)) || { echo "--- q-news log"; tail -n 40 news.log; }
[[ -n $netns || $failures -gt 0 ]] || { echo "skipped: not root or no network namespace: the non-loopback login is not tried"; exit 77; }
e2e_finish "q-news withstood every attack"
