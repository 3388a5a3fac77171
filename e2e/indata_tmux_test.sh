#!/usr/bin/env bash
# q-indata 0 on a real terminal (tmux): the banner rows, then the seventeen
# bullet lines with the square in blue, the building text in light blue and
# "Done!" in light cyan, the files written, the cursor visible at the end,
# an underline after the banner and the terminal's own shape again at exit.
source "$(dirname "$0")/lib.sh"
indata=$build/initializer/q-indata
capture=$build/e2e/console_capture_probe
e2e_require tmux
e2e_built "$indata" "$capture"

e2e_workdir
e2e_tmux_socket qui_indata

mkdir "$work/bbs"
tm new-session -d -s indata -x 100 -y 30 "cd $work/bbs && $indata 0; echo \$? > $work/rc; sleep 120"
for _ in $(seq 150); do [[ -s $work/rc ]] && break; sleep 0.1; done
[[ -s $work/rc ]] || { echo "FAIL: q-indata did not end"; exit 1; }
[[ $(cat "$work/rc") == 0 ]] || fail "exit code $(cat "$work/rc")"

# Text and foreground rows (hexadecimal PC colours) as drawn.
expected="T3:Q-INDATA.EXE ∙ 06-02-95 ∙ Quillarine BBS Systems Utility
F3:bbbbbbbbbbbb99933333333999ffffffffffffffffffffffffffffff
T4:Quillarine Data File Initialization Utility
F4:$(printf '9%.0s' $(seq 43))"
for name in QUILLATE.DAT USER.LST MACRO.LST BOARDS.DAT NETWORK.DAT MODEM.DAT \
  "UPLOADS.DAT (w/SYSOP.DIR and MISC.DIR)" ZLOG.DAT EVENTS.DAT LASTCALL.DAT VERBOSE.DAT \
  VOTING.DAT SHORTMSG.DAT RUMOR.DAT NUV.DAT ONELINER.DAT LOTTERY.DAT; do
  text="Building $name..."
  row=$(( ${row:-6} + 1 ))
  expected+=$'\n'"T$row:■ $text"$'Done!\n'"F$row:11$(printf '9%.0s' $(seq ${#text}))bbbbb"
done
got=$(tm capture-pane -e -p -t indata | "$capture" | grep -E '^(T|F)([3-4]|[7-9]|1[0-9]|2[0-3]):')
[[ $got == "$expected" ]] || { fail "screen differs"; diff <(echo "$expected") <(echo "$got"); }
[[ $(tm capture-pane -p -t indata | sed -n 24p) == "" ]] || fail "no empty line after the last bullet line"
[[ $(tm display -p -t indata '#{cursor_flag}') == 1 ]] || fail "cursor left hidden"
[[ $(ls "$work/bbs" | wc -l) == 19 ]] || fail "$(ls "$work/bbs" | wc -l) files written, expected 19"

# The cursor: the PC's underline (DECSCUSR 3) once the banner is done, then
# the terminal's own shape (DECSCUSR 0) given back at the end.
mkdir "$work/shape"
e2e_tmux_start_piped shape "$work/shape.raw" "cd $work/shape && $indata 6; echo \$? > $work/shape.rc; sleep 120"
for _ in $(seq 150); do [[ -s $work/shape.rc ]] && break; sleep 0.1; done
# The copy of the terminal output may lag behind the program's end: wait
# until it holds the shape given back at the end and grows no more.
for _ in $(seq 100); do
  size=$(stat -c %s "$work/shape.raw")
  LC_ALL=C grep -qa $'\e\\[0 q' "$work/shape.raw" && sleep 0.1 && [[ $(stat -c %s "$work/shape.raw") == "$size" ]] && break
  sleep 0.1
done
shapes=$(LC_ALL=C grep -ao $'\e\\[[0-9] q' "$work/shape.raw" | tr -d '\033' | tr '\n' ' ')
[[ $shapes == '[3 q [0 q ' ]] || fail "cursor shapes sent: '$shapes'"
tail=$(LC_ALL=C tr -d '\033' < "$work/shape.raw" | tail -c 40)
[[ $tail == *'[0 q' ]] || fail "the terminal's own cursor shape is not the last thing sent: '$tail'"

e2e_finish "q-indata on a terminal: all checks passed"
