#!/usr/bin/env bash
# slrn, driven in tmux, against q-news on a tree with messages tossed in:
# it lists the groups, reads a group and an article (CP437 box drawing shown
# as UTF-8), and posts a follow-up that threads under it: the board's reply
# link points at the parent and slrn shows the thread.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bbs_tree_lib.sh"
source "$(dirname "$0")/news_lib.sh"
e2e_require python3 tmux slrn
e2e_built "$build/news/q-news" "$build/mail/quimail" "$build/initializer/q-indata" "$build/boards/q-boards"
news_placeholders
e2e_tree_workdir
e2e_tmux_socket qnews_slrn
news_tree "$e2e_work/c"
news_hand_over "$e2e_work/c"
e2e_drive_c
news_start news.log

mkdir home
cat >home/.slrnrc <<EOT
set username "sysop"
set hostname "bbs.invalid"
set realname "Sysop"
nnrpaccess "127.0.0.1" "sysop" "BRANE"
set editor_command "$e2e_work/editor.sh '%s'"
set unsubscribe_new_groups 0
set confirm_actions 0
EOT
# The editor slrn opens for the follow-up adds one line to what it quotes.
printf '#!/bin/sh\nprintf "A follow-up from slrn.\\n" >>"$1"\n' >editor.sh
chmod +x editor.sh

# Each slrn runs in a tmux session of its own: killing the only session
# would end the tmux server, racing the next new-session.
slrn_session=
screen() { news_screen "$slrn_session"; }
wait_for() { news_wait_for "$slrn_session" "$1"; }

# start_slrn NEWSRC: slrn on the server in a new tmux session, its group list shown.
start_slrn() {
  slrn_session=slrn_${1%%.*}
  tm new-session -d -s "$slrn_session" -x 80 -y 25 \
    "HOME='$e2e_work/home' NNTPSERVER=127.0.0.1:$news_port LANG=C.UTF-8 slrn --create -f '$e2e_work/home/$1'; sleep 600"
  wait_for "bbs.general"
}

start_slrn first.newsrc
screen | grep -qF "bbs.private" || fail "bbs.private not listed"
tm send-keys -t "$slrn_session" Down Enter
wait_for "Café talk"
screen | grep -q "Anna Berg .*First post" || fail "the article list: $(screen)"
tm send-keys -t "$slrn_session" Enter
wait_for "╔═╗ box"
screen | grep -qF "Subject: Café talk" || fail "the article's header: $(screen)"
tm send-keys -t "$slrn_session" f
wait_for "Post the message?"
tm send-keys -t "$slrn_session" y
wait_for "Posting...done"
# A reader who has read nothing yet sees the follow-up as the second
# article of the thread.
start_slrn second.newsrc
tm send-keys -t "$slrn_session" Down Enter
wait_for "2 Café talk"

python3 - "$news_port" <<'PY' || fail "the follow-up"
import sys, struct, warnings
warnings.simplefilter('ignore', DeprecationWarning)
import nntplib
s = nntplib.NNTP('127.0.0.1', int(sys.argv[1]))
s.login('sysop', 'BRANE')
s.group('bbs.general')
head = s.head(4)[1].lines
assert b'References: <2.general@qnews.invalid>' in head, head
assert b'A follow-up from slrn.' in s.body(4)[1].lines, s.body(4)[1].lines
s.quit()
import glob
index = open(glob.glob('c/BBS/[mM][sS][gG][sS]/[gG][eE][nN][eE][rR][aA][lL].[iI][dD][xX]')[0], 'rb').read()
assert len(index) == 4 * 248, len(index)
reply_to = struct.unpack_from('<H', index, 3 * 248 + 15)[0]
assert reply_to == 2, reply_to
PY
tm send-keys -t "$slrn_session" q
news_stop
e2e_finish "slrn read bbs.general and its follow-up threads under its parent"
