# Shared setup of the end-to-end tests, sourced by e2e/*_test.sh as
#   source "$(dirname "$0")/lib.sh"
# It is not a test itself. On sourcing it sets -u, reads the two directories
# CTest passes and starts the failure count; a script may add set -e or -o
# pipefail of its own. Every command here also works under set -e.
set -u

# The build directory (where the programs are) and the source directory,
# both made absolute.
build=$(cd "$1" && pwd)
src=$(cd "${2:-.}" && pwd)
failures=0

# fail MESSAGE...: reports a failed check and counts it; the test goes on.
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# e2e_skip MESSAGE...: ends the test as skipped (CTest's exit code 77).
e2e_skip() { echo "skipped: $*"; exit 77; }

# e2e_require TOOL...: skips the test unless every TOOL is installed.
e2e_require() {
  local tool
  for tool; do command -v "$tool" >/dev/null || e2e_skip "$tool is not installed"; done
}

# e2e_built PROGRAM...: ends the test as failed unless every PROGRAM is built.
e2e_built() {
  local program
  for program; do [[ -x $program ]] || { echo "FAIL: $program is not built"; exit 1; }; done
}

# e2e_workdir [NAME]: makes a temporary directory, puts its path in the
# variable NAME (default work) and removes it when the test ends, unless
# KEEP is set (to look at it after a failure).
e2e_workdir() {
  e2e_work=$(mktemp -d)
  printf -v "${1:-work}" %s "$e2e_work"
  trap e2e_cleanup EXIT
}

# e2e_tree_workdir: e2e_workdir, entered, for a test that builds its BBS
# trees there: the e2e folder on Python's path (quimail_exchange_lib and
# the other tree helpers), and QUI_NEWCASE and QUI_CHARSET unset, so that
# names and texts are as the test writes them.
e2e_tree_workdir() {
  e2e_workdir
  cd "$e2e_work" || exit 1
  export PYTHONPATH="$src/e2e"
  unset QUI_NEWCASE QUI_CHARSET
}

# e2e_drive_c: drive C: is the work directory's c/, the BBS home C:\BBS.
e2e_drive_c() { export QUI_DRIVES="C=$e2e_work/c" QUI='C:\BBS'; }

# e2e_tmux_socket PREFIX [TMUX-OPTION...]: gives this test a tmux server of
# its own (a socket named PREFIX_pid_random) for tm, with the options given
# to every tmux call; the server is killed when the test ends.
e2e_tmux_socket() {
  e2e_socket=$1_$$_$RANDOM
  e2e_tmux_options=("${@:2}")
}

# tm ARGS...: tmux on the test's own server, without any configuration file.
tm() { tmux "${e2e_tmux_options[@]}" -L "$e2e_socket" -f /dev/null "$@"; }

# e2e_cleanup: run on exit; kills the tmux server and removes the work
# directory (made writable first, as some tests take write access away).
e2e_cleanup() {
  if [[ -n ${e2e_socket:-} ]] && command -v tmux >/dev/null; then
    tm kill-server 2>/dev/null || true
  fi
  if [[ -n ${e2e_work:-} && -z ${KEEP:-} ]]; then
    chmod -R u+w "$e2e_work" 2>/dev/null || true
    rm -rf "$e2e_work" || true
  fi
}

# e2e_finish MESSAGE...: ends the test: exit 1 with the number of failures,
# or exit 0 with MESSAGE.
e2e_finish() {
  if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$*"
  exit 0
}

# e2e_tmux_start_piped NAME RAW COMMAND: runs the shell COMMAND in a new
# 80x25 tmux session NAME, and copies everything the program sends to the
# terminal (escape sequences included) into the file RAW from its first
# byte on: the command waits until the copy is running.
e2e_tmux_start_piped() {
  tm new-session -d -s "$1" -x 80 -y 25 "until [ -e '$2.go' ]; do sleep 0.05; done; $3"
  tm pipe-pane -O -t "$1" "cat >> '$2'"
  touch "$2.go"
}
