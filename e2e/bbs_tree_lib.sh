# A BBS tree built as the sysop's guide builds one, for the end-to-end tests
# that run the BBS's neighbours (DOSBox, crashmail, binkd) on it. Sourced
# after lib.sh; not a test itself.

# set_board_netmail DRIVE-DIR N DOS-DIR: gives board N (from 1) of the tree
# in DRIVE-DIR (drive C:, home C:\BBS) the network mail directory DOS-DIR,
# as a sysop does: with q-boards set, which also makes the directory and its
# HI-WATER.MRK. Needs $build (lib.sh).
set_board_netmail() {
  QUI_DRIVES="C=$1" QUI='C:\BBS' "$build/boards/q-boards" set "$2" netmail "$3" >/dev/null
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
    set_board_netmail "$1" 2 'C:\BBS\NETMAIL\' ||
    { echo "FAIL: cannot build a BBS tree in $1"; exit 1; }
}
