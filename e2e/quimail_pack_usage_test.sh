#!/usr/bin/env bash
# quimail without a command word on a real terminal (tmux): the usage table
# row by row, characters and colours, the cursor on row 21 after the exit,
# exit code 0 for a bare quimail and 2 when the words given chose no
# operation; --help prints the help text, --version one line.
source "$(dirname "$0")/lib.sh"
quimail=$build/mail/quimail
capture=$build/e2e/console_capture_probe
e2e_require tmux python3
e2e_built "$quimail" "$capture"

e2e_workdir
e2e_tmux_socket qui_usage

# The table as segments of (text, colour), rows 1..20.
python3 - > "$work/expected" <<'PY'
H = "\u2500"
def frame(l, widths, m, r):
    return [(l + m.join(H * w for w in widths) + r, 9)]
def cmd_row(lead, name, width, text):
    return [(lead, 9), (name.ljust(width), 3), ("\u2502 ", 9), (text.ljust(67), 11), ("\u2502", 9)]
rows = [
    [("QuiMail v0.95; Quillarine BBS Network/Message Interface", 12)],
    frame("\u250c", [39, 37], "\u252c", "\u2510"),
    [("\u2502 ", 9), ("Usage: ", 11), ("QUIMAIL [Opt.1] [Opt.2] [....] ", 14), ("\u2502 ", 9),
     ("Parameter Order is not significant".ljust(36), 13), ("\u2502", 9)],
    frame("\u2514", [39, 37], "\u2534", "\u2518"),
]
def box(heading, lines, lead, width):
    out = [frame("\u250c", [8, 68], "\u252c", "\u2510"), cmd_row("\u2502 ", "Option ", 7, heading),
           frame("\u251c", [8, 68], "\u253c", "\u2524")]
    out += [cmd_row(lead, n, width, t) for n, t in lines]
    out.append(frame("\u2514", [8, 68], "\u2534", "\u2518"))
    return out
rows += box("These are the Mail handling commands", [
    ("PACK", "Pack Quillarine Message Boards"),
    ("SCAN", "Scan Message Boards for Outgoing Messages"),
    ("TOSS", "Toss Incoming *.MSG files to Message Boards"),
    ("PURGE", "Purge *.MSG files - should be done periodically")], "\u2502 ", 7)
rows += box("These are program operation parameters", [
    ("-B", "Use BIOS instead of DIRECT Video Output"),
    ("-L", "Interpret Incoming ASCII #141 (\u00ec) Characters as Auto-Line-Wraps"),
    ("-W##", "Set Word Wrap Length for Incoming Messages (20-200, Default=79)"),
    ("-O##", "Perform QuiMail Functions Only On Base ## (1-Max, Default=All [0])")], "\u2502  ", 6)
for n, row in enumerate(rows, 1):
    text = "".join(t for t, _ in row)
    fg = "".join("%x" % c * len(t) for t, c in row)
    print("T%d:%s\nF%d:%s\nB%d:%s" % (n, text, n, fg, n, "0" * len(text)))
PY

# run NAME STATUS ARGS...: quimail in its own 100x30 terminal, standard
# error kept apart; the pane stays open.
run() {
  local name=$1 status=$2
  shift 2
  tm new-session -d -s "$name" -x 100 -y 30 \
    "cd $work && $quimail $* </dev/null 2>$work/$name.err; echo \$? > $work/$name.rc; sleep 120"
  for _ in $(seq 100); do [[ -s $work/$name.rc ]] && break; sleep 0.1; done
  [[ -s $work/$name.rc ]] || { fail "$name: did not end"; return; }
  [[ $(cat "$work/$name.rc") == "$status" ]] || fail "$name: exit code $(cat "$work/$name.rc"), not $status"
}

check_usage() {  # NAME
  local got
  got=$(tm capture-pane -e -p -t "$1" | "$capture" | head -60)
  [[ $got == "$(cat "$work/expected")" ]] || { fail "$1: usage table differs"; diff "$work/expected" <(echo "$got"); }
  [[ $(tm display -p -t "$1" '#{cursor_x},#{cursor_y}') == "0,20" ]] || fail "$1: cursor not at column 1 of row 21"
  tm capture-pane -e -p -t "$1" | "$capture" | grep -q '^T21:.' && fail "$1: row 21 not empty"
}

run plain 0
check_usage plain
[[ -s $work/plain.err ]] && fail "plain: standard error: $(cat "$work/plain.err")"
run bios 2 -B xyz TOSSX
check_usage bios
[[ $(cat "$work/bios.err") == 'quimail: no operation chosen by "-B" "xyz" "TOSSX" (PACK, SCAN, TOSS or PURGE); nothing done' ]] ||
  fail "bios: standard error: $(cat "$work/bios.err")"

# --help wins over a command word and prints text, not the screen.
help=$(cd "$work" && "$quimail" PACK --help </dev/null)
[[ $? == 0 ]] || fail "--help: exit code not 0"
[[ $(head -1 <<<"$help") == "Usage: quimail PACK|SCAN|TOSS|PURGE [-B] [-L] [-W##] [-O##]" ]] ||
  fail "--help begins with '$(head -1 <<<"$help")'"
for word in PACK SCAN TOSS PURGE -B -L -W## -O## QUI QUI_DRIVES QUI_NEWCASE QUI_CHARSET 'Exit status' 75 128+n; do
  grep -qF -- "  $word" <<<"$help" || grep -qF -- "$word:" <<<"$help" || fail "--help does not list $word"
done

out=$(cd "$work" && "$quimail" --version </dev/null)
[[ $? == 0 && $out == "quimail 0.95" ]] || fail "--version printed '$out'"
[[ -z $(ls -A "$work" | grep -v -e '\.rc$' -e '\.err$' -e '^expected$') ]] || fail "a file was written: $(ls "$work")"

e2e_finish PASS
