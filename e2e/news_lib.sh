# Running q-news in an end-to-end test: a BBS tree the server may serve
# (not owned by root), the server started on a free loopback port and
# stopped in order. Sourced after lib.sh and bbs_tree_lib.sh; not a test.

# news_tree DRIVE-DIR: new_bbs_tree, then three messages tossed into board
# 2 through C:\BBS\NETMAIL\ by quimail TOSS. Needs $build.
news_tree() {
  new_bbs_tree "$1"
  python3 - "$1" <<'PY'
import sys, quimail_exchange_lib as x
for n, (who, subject, body) in enumerate([
        ('Anna Berg', 'First post', b'Hello from Anna.\r\x03\x04Coloured\r'),
        ('Bert Cole', 'Café talk', b'\xC9\xCD\xBB box\r.a dot\r'),
        ('Carl Dahl', 'Third', b'Three\r')], start=2):
    open(f'{sys.argv[1]}/BBS/NETMAIL/{n}.MSG', 'wb').write(x.stored_message(who, 'All', subject, body))
PY
  QUI_DRIVES="C=$1" QUI='C:\BBS' "$build/mail/quimail" TOSS >/dev/null || { echo "FAIL: TOSS"; exit 1; }
}

# news_owner: who serves the tree: as root, the tree and the work directory
# are handed to nobody first, since the server never serves as root.
news_hand_over() {
  if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$e2e_work"
    chown -R nobody:nogroup "$1"
  fi
}

# news_start LOG [ARG...]: starts q-news on 127.0.0.1, any free port, its
# standard error in LOG; sets news_pid and news_port once it serves.
news_start() {
  local log=$1
  shift
  : >"$log"
  "$build/news/q-news" --listen 127.0.0.1:0 "$@" 2>"$log" &
  news_pid=$!
  local deadline=$((SECONDS + 20))
  until grep -q 'serving the boards' "$log"; do
    if ! kill -0 "$news_pid" 2>/dev/null || ((SECONDS > deadline)); then
      cat "$log"
      echo "FAIL: q-news did not start"
      exit 1
    fi
    sleep 0.05
  done
  news_port=$(sed -n 's/.* on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log" | head -1)
}

# news_stop: SIGTERM, then the exit status must be 0.
news_stop() {
  kill -TERM "$news_pid"
  local status=0
  wait "$news_pid" || status=$?
  [ "$status" -eq 0 ] || fail "q-news ended with status $status after SIGTERM"
}

# news_placeholders: skips the test while the login or post steps of the
# server are still placeholders in this tree.
news_placeholders() {
  if grep -q 'Placeholder until' "$src/news/users.cpp" "$src/news/post_reader.cpp" "$src/news/board_append.cpp"; then
    e2e_skip "logins and posts of q-news are not in this tree yet"
  fi
}

# news_screen SESSION: what the newsreader in tmux session SESSION shows.
news_screen() { tm capture-pane -p -t "$1"; }

# news_wait_for SESSION TEXT: polls the screen of SESSION until it shows
# TEXT (20 s at most); else shows the screen, stops the server and ends the
# test failed.
news_wait_for() {
  local deadline=$((SECONDS + 20))
  until news_screen "$1" | grep -qF -- "$2"; do
    if ((SECONDS > deadline)); then
      news_screen "$1"
      fail "the newsreader never showed '$2'"
      kill -TERM "${news_pid:-}" 2>/dev/null
      e2e_finish ""
    fi
    sleep 0.1
  done
}
