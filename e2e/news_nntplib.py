"""The news server's whole command table through Python's nntplib, as a
newsreader uses it. news_nntplib.py PORT PHASE STATE-FILE:
  read   every command on the tossed board, a post, numbers kept in STATE-FILE
  again  the same articles under the same numbers (after PACK or a restart)"""
import json
import sys
import warnings

warnings.simplefilter('ignore', DeprecationWarning)
import nntplib  # noqa: E402

port, phase, state_file = int(sys.argv[1]), sys.argv[2], sys.argv[3]
failures = 0


def check(condition, message):
    global failures
    if not condition:
        print('FAIL:', message)
        failures += 1


def code_of(call, *args):
    try:
        return call(*args)[0][:3]
    except nntplib.NNTPError as error:
        return str(error)[:3]


def subjects(s, first, last):
    return {n: nntplib.decode_header(o['subject']) for n, o in s.over((first, last))[1]}


s = nntplib.NNTP('127.0.0.1', port, readermode=True)
check(s.getwelcome().startswith('200 '), s.getwelcome())
check(code_of(s.group, 'bbs.general') == '480', 'GROUP before login')
s.login('sysop', 'BRANE')
caps = s.getcapabilities()
check('READER' in caps and 'OVER' in caps and 'HDR' in caps and 'POST' in caps, str(caps))

if phase == 'read':
    groups = {g.group: g for g in s.list()[1]}
    check(set(groups) == {'bbs.private', 'bbs.general'}, str(groups))
    check([g.group for g in s.list('*.gen*')[1]] == ['bbs.general'], 'LIST ACTIVE wildmat')
    check(s.descriptions('bbs.*')[1] == {'bbs.private': 'Private E-Mail', 'bbs.general': 'General Messages'},
          str(s.descriptions('bbs.*')))
    fmt = s._longcmdstring('LIST OVERVIEW.FMT')[1]
    check(fmt == ['Subject:', 'From:', 'Date:', 'Message-ID:', 'References:', 'Bytes:', 'Lines:'], str(fmt))
    resp, count, low, high, name = s.group('bbs.general')
    check((count, low, high) == (3, 1, 3), resp)
    check(s._longcmdstring('LISTGROUP bbs.general 2-3')[1] == ['2', '3'], 'LISTGROUP range')
    over = s.over((1, 3))[1]
    check([nntplib.decode_header(o['subject']) for _, o in over] == ['First post', 'Café talk', 'Third'], str(over))
    check(all('@' in o['message-id'] for _, o in over), 'an @ in every Message-ID')
    check(over[0][1]['from'] == 'Anna Berg <Anna_Berg@f0.n0.z0.fidonet.org>', over[0][1]['from'])
    check(s._longcmdstring('XOVER')[0].startswith('224'), 'XOVER without a range')
    mid = over[1][1]['message-id']
    art = s.article(2)[1]
    check(art.message_id == mid, 'ARTICLE by number')
    body = art.lines[art.lines.index(b'') + 1:]
    check(body == ['╔═╗ box'.encode(), b'.a dot'], str(body))
    check(s.article(mid)[1].number == 2, 'ARTICLE by Message-ID in the group')
    check(s.head(mid)[1].lines[0].startswith(b'Path: '), 'HEAD by Message-ID')
    check(s.body(3)[1].lines == [b'Three'], 'BODY')
    check(s.stat(1)[1:] == (1, over[0][1]['message-id']), 'STAT')
    check(s.next()[1] == 2 and s.last()[1] == 1, 'NEXT and LAST')
    check(code_of(s.last) == '422', 'LAST at the first article')
    check([(n, nntplib.decode_header(v)) for n, v in s.xhdr('subject', '1-3')[1]] ==
          [('1', 'First post'), ('2', 'Café talk'), ('3', 'Third')], str(s.xhdr('subject', '1-3')))
    check(s._longcmdstring('HDR Message-ID 3')[1] == ['3 ' + over[2][1]['message-id']], 'HDR')
    check(code_of(s.group, 'bbs.nosuch') == '411', 'GROUP of no group')
    check(code_of(s.stat, 99) == '423', 'STAT of no article')
    check(code_of(s.stat, '<99.general@qnews.invalid>') == '430', 'STAT of no Message-ID')
    check(code_of(s._shortcmd, 'FROB') == '500', 'an unknown command')
    check(code_of(s._shortcmd, 'GROUP') == '501', 'GROUP without a name')
    check(len(s.newgroups(__import__('datetime').date(1990, 1, 1))[1]) == 2, 'NEWGROUPS')
    check(len(s.newnews('bbs.general', __import__('datetime').datetime(1990, 1, 1))[1]) == 3, 'NEWNEWS')
    check(s.date()[0].startswith('111'), 'DATE')
    check(s.help()[0].startswith('100'), 'HELP')
    # A follow-up to the second article, with a forged From: that is not used.
    s.post([line.encode() for line in [
        'Newsgroups: bbs.general', 'From: Someone Else <forged@example.org>',
        'Subject: Re: =?UTF-8?Q?Caf=C3=A9?= talk', 'References: ' + mid, 'X-Comment-To: Bert Cole',
        'Content-Type: text/plain; charset=utf-8', '', 'A reply in caf\xe9 style.', '.two dots']])
    resp, count, low, high, name = s.group('bbs.general')
    check((count, low, high) == (4, 1, 4), resp)
    reply = s.head(4)[1].lines
    check(b'From: SYSOP <SYSOP@f0.n0.z0.fidonet.org>' in reply, str(reply))
    check(b'References: ' + mid.encode() in reply, str(reply))
    check(s.body(4)[1].lines == ['A reply in café style.'.encode(), b'.two dots'], str(s.body(4)[1].lines))
    json.dump(subjects(s, 1, 4), open(state_file, 'w'))
else:
    before = {int(n): subject for n, subject in json.load(open(state_file)).items()}
    resp, count, low, high, name = s.group('bbs.general')
    now = subjects(s, low, high)
    check(high == max(before), 'the high water mark stays: ' + resp)
    check(now and all(before[n] == subject for n, subject in now.items()), f'{before} then {now}')
    check(len(now) == count and count < len(before) if phase == 'packed' else now == before, f'{phase}: {now}')

s.quit()
sys.exit(1 if failures else 0)
