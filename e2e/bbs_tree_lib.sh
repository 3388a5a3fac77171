# A BBS tree built as the sysop's guide builds one, for the end-to-end tests
# that run the BBS's neighbours (DOSBox, crashmail, binkd) on it. Sourced
# after lib.sh; not a test itself.

# set_board_netmail BOARDS-FILE N DOS-DIR: gives board N (from 1) of
# BOARDS-FILE the network mail directory DOS-DIR (NetMailPath, the
# string[40] at offset 54 of the 258-byte board record).
set_board_netmail() {
  local at=$((($2 - 1) * 258 + 54)) dir=$3
  { printf "\\$(printf '%03o' ${#dir})"; printf '%s' "$dir"; } |
    dd of="$1" bs=1 seek="$at" conv=notrunc status=none
}

# new_bbs_tree DRIVE-DIR: drive C: in DRIVE-DIR with the BBS home C:\BBS:
# the folders of the guide, q-indata 0's data files, BOARDS.DAT in SYSTEM
# and board 2, "General Messages", networked through C:\BBS\NETMAIL\.
# Needs $build (lib.sh).
new_bbs_tree() {
  mkdir -p "$1/BBS" &&
    (cd "$1/BBS" && mkdir SYSTEM TEXT MSGS MENUS NETMAIL &&
      QUI_DRIVES="C=$1" "$build/initializer/q-indata" 0 </dev/null >/dev/null &&
      mv boards.dat SYSTEM/) &&
    set_board_netmail "$1/BBS/SYSTEM/boards.dat" 2 'C:\BBS\NETMAIL\' ||
    { echo "FAIL: cannot build a BBS tree in $1"; exit 1; }
}
