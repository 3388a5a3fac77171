#!/usr/bin/env bash
# The nightly batch example that the package ships (examples/quimail-nightly)
# on a demo BBS tree built as the sysop's guide builds it: the batch tosses,
# purges, scans and packs and logs each step; it stops before PURGE when TOSS
# fails or does not finish, so that no untossed mail is deleted.
source "$(dirname "$0")/lib.sh"
set -o pipefail
quimail=$build/mail/quimail
indata=$build/initializer/q-indata
batch=$src/examples/quimail-nightly
e2e_built "$quimail" "$indata"

e2e_workdir tmp

# A BBS home C:\BBS on drive C: = $tmp/c, with the networked board 2 given
# the mail directory C:\BBS\NETMAIL\ and three inbound messages in it.
make_tree() {
  rm -rf "$tmp/c" && mkdir -p "$tmp/c/BBS" && cd "$tmp/c/BBS" || exit 1
  QUI_DRIVES="C=$tmp/c" "$indata" 0 </dev/null >/dev/null || { echo "FAIL: q-indata 0"; exit 1; }
  mkdir -p system msgs netmail && mv boards.dat system/
  local net_path='C:\BBS\NETMAIL\'
  { printf "\\$(printf '%03o' ${#net_path})"; printf '%s' "$net_path"; } |
    dd of=system/boards.dat bs=1 seek=$((258 + 54)) conv=notrunc status=none
  cp "$src"/scripts/demo/*.msg netmail/
  cd "$tmp" || exit 1
}

run_batch() {
  QUI='C:\BBS' QUI_DRIVES="C=$tmp/c" QUIMAIL=$quimail NIGHTLY_LOG=$tmp/nightly.log \
    HOME=$tmp timeout 60 sh "$batch" </dev/null
}

# The whole batch on a good tree.
make_tree
rm -f "$tmp/nightly.log"
run_batch
status=$?
[ $status -eq 0 ] || fail "the batch exits with $status on the demo tree"
log=$(cat "$tmp/nightly.log" 2>/dev/null)
for expected in "quimail TOSS -W79" " 3 of 3 Inbound Msgs Tossed" "quimail PURGE" " 3 Messages Purged" \
    "quimail SCAN" "Outbound Msgs Scanned" "quimail PACK" "Messages Saved" "batch done"; do
  grep -qF -- "$expected" <<<"$log" || fail "the log lacks '$expected'"
done
index=$(find "$tmp/c/BBS/msgs" -iname general.idx)
[ -n "$index" ] && [ "$(stat -c %s "$index")" -eq $((3 * 248)) ] ||
  fail "the general board does not hold the three tossed messages"
[ -z "$(find "$tmp/c/BBS/netmail" -iname '*.msg')" ] || fail "PURGE left stored messages behind"

# TOSS stops with a run-time error (a read-only HI-WATER.MRK): the batch
# stops with its status and PURGE deletes nothing.
make_tree
printf '\001\000' >"$tmp/c/BBS/netmail/hi-water.mrk" && chmod a-w "$tmp/c/BBS/netmail/hi-water.mrk"
rm -f "$tmp/nightly.log"
run_batch
status=$?
[ $status -ne 0 ] && [ $status -ne 1 ] || fail "a failing TOSS gives batch status $status, not its error number"
grep -q "failed with exit status $status; batch stopped" "$tmp/nightly.log" || fail "the log does not say that TOSS failed"
grep -q "quimail PURGE" "$tmp/nightly.log" && fail "PURGE ran after a failing TOSS"
[ "$(find "$tmp/c/BBS/netmail" -iname '*.msg' | wc -l)" -eq 3 ] || fail "stored messages were lost after a failing TOSS"

# No QUILLATE.DAT where QUI points: quimail says so and ends with status 0;
# the batch must still stop and report it.
make_tree
find "$tmp/c/BBS" -maxdepth 1 -iname quillate.dat -delete
rm -f "$tmp/nightly.log"
run_batch
status=$?
[ $status -eq 1 ] || fail "a missing QUILLATE.DAT gives batch status $status, not 1"
grep -q "QUILLATE.DAT file not found" "$tmp/nightly.log" || fail "the log does not show the missing QUILLATE.DAT"
grep -q "quimail PURGE" "$tmp/nightly.log" && fail "PURGE ran after an unfinished TOSS"

# QUI unset: refused before anything runs.
out=$(env -u QUI QUIMAIL=$quimail NIGHTLY_LOG=$tmp/unset.log sh "$batch" </dev/null 2>&1)
[ $? -eq 2 ] && grep -q "QUI is not set" <<<"$out" || fail "the batch runs without QUI: $out"
[ -e "$tmp/unset.log" ] && fail "the batch logged a run without QUI"
# A log that cannot be written: refused before anything runs.
out=$(QUI='C:\BBS' QUIMAIL=$quimail NIGHTLY_LOG=$tmp/missing/nightly.log sh "$batch" </dev/null 2>&1)
[ $? -eq 2 ] && grep -q "cannot write the log" <<<"$out" || fail "the batch runs without its log: $out"

[ $failures -eq 0 ] || cat "$tmp/nightly.log" 2>/dev/null
e2e_finish "nightly batch ok"
