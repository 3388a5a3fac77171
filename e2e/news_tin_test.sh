#!/usr/bin/env bash
# tin, driven in tmux, against q-news on a tree with messages tossed in: it
# logs in with the password of USER.LST from ~/.newsauth, lists the groups
# the user may read, opens bbs.general and reads an article (CP437 box
# drawing shown as UTF-8, the sender's built address).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bbs_tree_lib.sh"
source "$(dirname "$0")/news_lib.sh"
e2e_require python3 tmux tin
e2e_built "$build/news/q-news" "$build/mail/quimail" "$build/initializer/q-indata" "$build/boards/q-boards"
news_placeholders
e2e_tree_workdir
e2e_tmux_socket qnews_tin
news_tree "$e2e_work/c"
news_hand_over "$e2e_work/c"
e2e_drive_c
news_start news.log

# tin's own login file: server, password, user.
mkdir home
printf '127.0.0.1 BRANE sysop\n' >home/.newsauth
chmod 600 home/.newsauth

screen() { news_screen tin; }
wait_for() { news_wait_for tin "$1"; }
# choose N: makes line N of tin's list the current one and opens it.
choose() {
  tm send-keys -t tin "$1" Enter
  tm send-keys -t tin Enter
}

tm new-session -d -s tin -x 80 -y 25 \
  "HOME='$e2e_work/home' NNTPSERVER=127.0.0.1 LANG=C.UTF-8 tin -r -p $news_port -A; sleep 600"
# A new user first gets tin's welcome page.
wait_for "Press <RETURN> to continue"
tm send-keys -t tin Enter
wait_for "Group Selection"
# Nothing is subscribed yet: yank in every group the server lists.
tm send-keys -t tin y
wait_for "bbs.general"
screen | grep -q "bbs.private .*Private E-Mail" || fail "the group list: $(screen)"
choose 2
wait_for "Café talk"
screen | grep -q "First post .*Anna Berg" || fail "the group's articles: $(screen)"
choose 2
wait_for "╔═╗ box"
screen | grep -qF "Bert Cole <Bert_Cole@f0.n0.z0.fidonet.org>" || fail "the article's sender: $(screen)"
screen | grep -qF "X-Comment-To: All" || fail "the article's recipient: $(screen)"
grep -q ': logged in as SYSOP$' news.log || fail "tin did not log in: $(cat news.log)"
tm send-keys -t tin q q q
news_stop
e2e_finish "tin listed the groups and read an article of bbs.general"
