#!/usr/bin/env bash
# quimail PACK on a tree of twelve boards: on a real terminal (tmux) the
# working screen with the table scrolled, the newest board above the summary
# on the last row and every frame in place; the packed bases on disk; and
# the same run with its output in a file gives the plain transcript.
source "$(dirname "$0")/lib.sh"
quimail=$build/mail/quimail
capture=$build/e2e/console_capture_probe
e2e_require tmux python3
e2e_built "$quimail" "$capture"

e2e_workdir
e2e_tmux_socket qui_pack

mkdir "$work/screen" "$work/file"
python3 "$src/e2e/quimail_pack_tree.py" "$work/screen" > "$work/tallies"
python3 "$src/e2e/quimail_pack_tree.py" "$work/file" > /dev/null

# Rows 1..18 as they must look after the run (text and colour per cell).
python3 - "$work/tallies" > "$work/expected" <<'PY'
import sys
H, V = "\u2500", "\u2502"
tallies = [tuple(map(int, line.split())) for line in open(sys.argv[1])]
def frame(l, widths, m, r):
    return [(l + m.join(H * w for w in widths) + r, 9)]
def board_row(description, operation="", count=""):
    return [(V + description.ljust(42) + V + " " + operation.ljust(24) + V + " " + count.ljust(7) + V, 9)]
names = ["Board 1"] + ["Board %d of the tree" % k for k in range(2, 13)]
lines = [" %s #%d" % (names[k - 1], k) for k, _, _ in tallies]
rows = [
    [("QuiMail v0.95; Quillarine BBS Network/Message Interface", 12)],
    frame("\u250c", [28, 48], "\u252c", "\u2510"),
    [(V + " ", 9), ("Packing Messages", 15), (" " * 11 + V, 9),
     (' Press "P" to Pause, and any other key to Abort ', 14), (V, 9)],
    frame("\u2514", [28, 48], "\u2534", "\u2518"),
    frame("\u250c", [42, 25, 8], "\u252c", "\u2510"),
    [(V + " ", 9), ("Board Description".ljust(41), 15), (V + " ", 9), ("Operation".ljust(24), 11), (V, 9),
     (" Stored", 11), (" " + V, 9)],
    frame("\u251c", [42, 25, 8], "\u253c", "\u2524"),
]
rows += [board_row(lines[k - 1], "Finished Packing", str(saved)) for k, saved, _ in tallies[3:]]
done = sum(s for _, s, _ in tallies)
total = sum(t for _, _, t in tallies)
rows.append(board_row(" %d of %d Messages Saved" % (done, total)))
rows.append(frame("\u2514", [42, 25, 8], "\u2534", "\u2518"))
for n, row in enumerate(rows, 1):
    text = "".join(t for t, _ in row)
    print("T%d:%s\nF%d:%s\nB%d:%s" % (n, text, n, "".join("%x" % c * len(t) for t, c in row), n, "0" * len(text)))
# The transcript: the drawn screen, the table's rows as they scroll by.
with open(sys.argv[1] + ".transcript", "w") as out:
    blank = [board_row("")] * 10
    board_rows = [board_row(lines[k - 1], "Finished Packing", str(saved)) for k, saved, _ in tallies]
    for row in rows[:7] + blank + board_rows + rows[-2:]:
        out.write("".join(t for t, _ in row).rstrip() + "\n")
PY

tm new-session -d -s pack -x 100 -y 30 \
  "cd $work/screen && QUI=$work/screen $quimail PACK </dev/null; echo \$? > $work/pack.rc; sleep 120"
for _ in $(seq 100); do [[ -s $work/pack.rc ]] && break; sleep 0.1; done
[[ $(cat "$work/pack.rc" 2>/dev/null) == 0 ]] || fail "PACK exit code $(cat "$work/pack.rc" 2>/dev/null)"
got=$(tm capture-pane -e -p -t pack | "$capture" | head -54)
[[ $got == "$(cat "$work/expected")" ]] || { fail "working screen differs"; diff "$work/expected" <(echo "$got"); }
[[ $(tm display -p -t pack '#{cursor_x},#{cursor_y}') == "0,18" ]] || fail "cursor not at column 1 of row 19"

# The bases as packed: only the deleted message 0 of the even boards and the
# surplus of board 12 are gone; no work file is left.
while read -r k saved total; do
  size=$(stat -c %s "$work/screen/BASE$k.IDX")
  [[ $size == $((saved * 248)) ]] || fail "BASE$k.IDX holds $size bytes, expected $((saved * 248))"
done < "$work/tallies"
ls "$work/screen" | grep -qi -e '\.ID\$$' -e '\.MT\$$' && fail "work files left: $(ls "$work/screen")"

# Output to a file: the plain transcript.
(cd "$work/file" && QUI=$work/file "$quimail" PACK </dev/null > "$work/transcript.txt")
[[ $? == 0 ]] || fail "PACK to a file: exit code $?"
diff "$work/tallies.transcript" "$work/transcript.txt" > "$work/transcript.diff" ||
  { fail "transcript differs"; cat "$work/transcript.diff"; }

e2e_finish PASS
