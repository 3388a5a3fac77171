#!/usr/bin/env bash
# q-news through Python's nntplib on a tree made by q-indata and q-boards
# with messages tossed in: the whole command table, a post that SCAN then
# sends to the network, the same article numbers after a PACK that drops
# messages and after a restart, and an orderly stop on SIGTERM.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bbs_tree_lib.sh"
source "$(dirname "$0")/news_lib.sh"
e2e_require python3
e2e_built "$build/news/q-news" "$build/mail/quimail" "$build/initializer/q-indata" "$build/boards/q-boards"
news_placeholders
e2e_tree_workdir
news_tree "$e2e_work/c"
news_hand_over "$e2e_work/c"
e2e_drive_c

news_start news.log
python3 "$src/e2e/news_nntplib.py" "$news_port" read numbers.json || fail "the command table"

# The post is a local unsent message of the networked board: SCAN sends it.
"$build/mail/quimail" SCAN >/dev/null || fail "SCAN"
python3 - <<'PY' || fail "the post did not reach a *.MSG"
import glob, quimail_exchange_lib as x
sent = [x.read_stored(p) for p in glob.glob('c/BBS/NETMAIL/*.[mM][sS][gG]')]
post = [m for m in sent if m['from'] == 'SYSOP']
x.check(len(post) == 1 and post[0]['subject'] == 'Re: Café talk'
        and post[0]['to'] == 'Bert Cole', str(sent))
x.check(post[0]['body'] == b'A reply in caf\x82 style.\r.two dots\r', str(post[0]['body']))
PY

# PACK keeps the newest two of the four: their numbers stay, live and after a restart.
"$build/boards/q-boards" set 2 max 2 >/dev/null || fail "q-boards set max"
"$build/mail/quimail" PACK >/dev/null || fail "PACK"
python3 "$src/e2e/news_nntplib.py" "$news_port" packed numbers.json || fail "numbers after PACK"
news_stop
grep -q 'stopping on SIGTERM' news.log || fail "no stop in the log: $(cat news.log)"
if grep -qi 'brane' news.log; then fail "a password in the log"; fi
news_start news2.log
python3 "$src/e2e/news_nntplib.py" "$news_port" packed numbers.json || fail "numbers after a restart"
news_stop

# With a certificate and key in the settings file: STARTTLS, then the login.
if command -v openssl >/dev/null; then
  openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 -subj /CN=localhost 2>/dev/null
  chmod 644 key.pem
  printf 'certificate = "%s/cert.pem"\nkey = "%s/key.pem"\n' "$e2e_work" "$e2e_work" >settings.toml
  news_start news3.log --config "$e2e_work/settings.toml"
  python3 - "$news_port" <<'PY' || fail "STARTTLS"
import ssl, sys, warnings
warnings.simplefilter('ignore', DeprecationWarning)
import nntplib
context = ssl.create_default_context()
context.check_hostname, context.verify_mode = False, ssl.CERT_NONE
s = nntplib.NNTP('127.0.0.1', int(sys.argv[1]))
assert 'STARTTLS' in s.getcapabilities()
s.starttls(context)
assert 'STARTTLS' not in s.getcapabilities()
s.login('sysop', 'BRANE')
assert s.group('bbs.general')[1] == 2
s.quit()
PY
  news_stop
fi
e2e_finish "q-news served the command table, a post, PACK and a restart"
