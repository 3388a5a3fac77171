#!/usr/bin/env bash
# Runs the README's two quick-start commands (the demo and the test command,
# as the README prints them) on a fresh minimal Debian of the host's release,
# to catch a step that only works on a machine set up by hand:
#   1. debootstrap --variant=minbase builds the system in a chroot, from the
#      mirror that apt already uses;
#   2. the repository (its committed HEAD) is cloned into it;
#   3. each command runs there as root from the top of the clone, with a clean
#      environment (env -i with PATH and HOME), standard input empty and no
#      terminal, its output piped;
#   4. everything mounted or made is unmounted and removed again, also when a
#      step fails or the script is stopped.
# Usage: scripts/fresh-machine.sh   (as root; TMPDIR picks where the chroot
# goes, /var/tmp by default; it needs about 3 GB). Exit status: 0 when both
# commands passed, else that of the first failing step; 77 when it cannot run
# here (not root, not Debian, no debootstrap, the mirror does not answer).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

say() { echo "fresh-machine: $*"; }
skip() { say "skipped: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "it needs root (debootstrap, chroot and mounts)"
[ -r /etc/os-release ] || skip "no /etc/os-release to tell the host's release"
# shellcheck source=/dev/null
release=$(. /etc/os-release && [ "${ID:-}" = debian ] && echo "${VERSION_CODENAME:-}") || true
[ -n "$release" ] || skip "the host is not a Debian release with a code name"

# The first deb source of apt's own lists that carries the release itself
# (not -updates or -security): deb822 stanzas in sources.list.d/*.sources,
# one-line entries in sources.list and sources.list.d/*.list.
apt_mirror() {
  local files=() file
  shopt -s nullglob
  files=(/etc/apt/sources.list.d/*.sources)
  [ ${#files[@]} -eq 0 ] || awk -v release="$1" '
    function flush() {
      if (!found && types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " release " ") && enabled != "no")
        { split(uris, u, " "); print u[1]; found = 1; exit }
      types = uris = suites = field = ""; enabled = "yes"
    }
    BEGIN { enabled = "yes" }
    FNR == 1 && NR > 1 { flush() }
    /^#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { if (field == "uris") uris = uris " " $0; next }
    {
      field = tolower($1); sub(/:$/, "", field); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
      if (field == "types") types = value
      else if (field == "uris") uris = value
      else if (field == "suites") suites = value
      else if (field == "enabled") enabled = tolower(value)
    }
    END { flush() }
  ' "${files[@]}"
  files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
  for file in "${files[@]}"; do
    [ -r "$file" ] || continue
    # deb [options] uri suite component...
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$file" |
      awk -v release="$1" '$1 == "deb" && $3 == release { print $2; exit }'
  done
}
mirror=$(apt_mirror "$release" | grep -E '^(https?|file):' | head -n 1 || true)
[ -n "$mirror" ] || skip "apt's sources name no http, https or file mirror for $release"
mirror=${mirror%/}

if ! command -v debootstrap >/dev/null || ! command -v wget >/dev/null; then
  scripts/setup.sh --fresh-machine || skip "debootstrap could not be installed"
fi
case $mirror in
  file:*) [ -r "${mirror#file:}/dists/$release/Release" ] || skip "the mirror $mirror has no $release" ;;
  *) wget -q --spider --timeout=20 --tries=2 "$mirror/dists/$release/Release" ||
       skip "the mirror $mirror does not answer" ;;
esac

# The two commands, taken from the README's quick start: the lines of its
# first sh block, without their comments.
mapfile -t commands < <(awk '
  /^## Quick start/ { start = 1; next }
  start && /^```sh/ { block = 1; next }
  block && /^```/ { exit }
  block { sub(/[ \t]+#.*/, ""); if ($0 != "") print }
' README.md)
[ ${#commands[@]} -eq 2 ] ||
  { say "the README's quick start shows ${#commands[@]} commands, not the demo and the test command"; exit 1; }

# As root, git refuses a checkout that another user owns unless told that it
# is safe; this one is the checkout the script comes from.
git_() { git -c safe.directory='*' "$@"; }
head=$(git_ rev-parse HEAD)
[ -z "$(git_ status --porcelain --untracked-files=no)" ] ||
  say "note: the checkout has uncommitted changes; the chroot gets the committed HEAD ${head:0:12} only"

work=$(mktemp -d "${TMPDIR:-/var/tmp}/fresh-machine.XXXXXX")
target=$work/root
mkdir "$target"

# Ends the step still running (debootstrap runs in a process group of its
# own) and every process inside the chroot (found by its root directory),
# unmounts everything below the work directory, deepest first, and removes
# it. A mount that cannot be undone keeps the directory.
job=
cleanup() {
  local status=$? pid link killed mounts=() point
  trap - EXIT INT TERM HUP
  set +e
  for signal in TERM KILL; do
    killed=0
    if [ -n "$job" ] && kill -0 "$job" 2>/dev/null; then
      kill "-$signal" -- "-$job" "$job" 2>/dev/null
      killed=1
    fi
    for pid in /proc/[0-9]*; do
      link=$(readlink "$pid/root" 2>/dev/null) || continue
      if [[ $link == "$target" || $link == "$target"/* ]]; then
        kill "-$signal" "${pid#/proc/}" 2>/dev/null && killed=1
      fi
    done
    [ $killed -eq 0 ] || sleep 1
  done
  mapfile -t mounts < <(awk -v top="$work/" 'index($2, top) == 1 { print $2 }' /proc/self/mounts | sort -r)
  for point in "${mounts[@]}"; do
    umount "$point" 2>/dev/null || umount -l "$point"
  done
  if awk -v top="$work/" 'index($2, top) == 1 { found = 1 } END { exit !found }' /proc/self/mounts; then
    say "left $work in place: something is still mounted below it"
    [ $status -ne 0 ] || status=1
  else
    rm -rf --one-file-system "$work"
  fi
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

elapsed() { echo $((SECONDS - $1)); }
# Long steps run in the background, so that a stop signal reaches the traps
# above at once instead of after the step.
interruptible() {
  local status=0
  "$@" &
  job=$!
  wait "$job" || status=$?
  job=
  return $status
}

start=$SECONDS
say "building a minimal $release from $mirror in $target"
if ! interruptible setsid debootstrap --variant=minbase "$release" "$target" "$mirror" >"$work/debootstrap.log" 2>&1; then
  tail -n 30 "$work/debootstrap.log"
  say "debootstrap failed"
  exit 1
fi
# Installed packages must not start services inside the chroot.
printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
chmod 755 "$target/usr/sbin/policy-rc.d"
cp -L /etc/resolv.conf "$target/etc/resolv.conf"

# /proc, /sys, and a /dev of its own: the few device nodes bound from the
# host, a private devpts for the terminals of tmux, and a tmpfs /dev/shm.
mount -t proc proc "$target/proc"
mount -t sysfs sysfs "$target/sys" 2>/dev/null || mount --rbind -o ro /sys "$target/sys"
mount -t tmpfs -o mode=755,nosuid tmpfs "$target/dev"
for node in null zero full random urandom tty; do
  touch "$target/dev/$node"
  mount --bind "/dev/$node" "$target/dev/$node"
done
mkdir "$target/dev/pts" "$target/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts "$target/dev/pts"
ln -s pts/ptmx "$target/dev/ptmx"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$target/dev/shm"
ln -s /proc/self/fd "$target/dev/fd"
ln -s /proc/self/fd/0 "$target/dev/stdin"
ln -s /proc/self/fd/1 "$target/dev/stdout"
ln -s /proc/self/fd/2 "$target/dev/stderr"
chroot_time=$(elapsed "$start")

# root's home in the chroot, where the clone goes.
chroot_home=/root
checkout=$chroot_home/quillarine-utilities
git_ clone --quiet --no-checkout "$root" "$target$checkout"
git_ -C "$target$checkout" fetch --quiet origin HEAD
git_ -C "$target$checkout" checkout --quiet --detach FETCH_HEAD
say "cloned ${head:0:12} into $checkout"

# One command as root at the top of the clone: a clean environment, no
# terminal (a session of its own, standard input empty, output piped).
in_chroot() {
  chroot "$target" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=$chroot_home \
    setsid --wait /bin/sh -c "cd $checkout && $1" </dev/null 2>&1 | cat
}

times="chroot $chroot_time s"
for command in "${commands[@]}"; do
  start=$SECONDS
  say "running '$command' in $checkout"
  status=0
  interruptible in_chroot "$command" || status=$?
  times="$times, $command $(elapsed "$start") s"
  if [ $status -ne 0 ]; then
    say "'$command' failed with exit status $status on a fresh $release ($times)"
    exit "$status"
  fi
done
say "passed on a fresh $release: $times"
