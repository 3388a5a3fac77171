#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when they are
# missing. As root it runs apt-get; otherwise it names what to install.
#   scripts/setup.sh                  building, the test suite, the demo
#   scripts/setup.sh --fuzz           and clang with libFuzzer (scripts/fuzz.sh)
#   scripts/setup.sh --fresh-machine  and debootstrap (scripts/fresh-machine.sh)
#   scripts/setup.sh --bench          and bc, time and the news servers beside
#                                     q-news (the scripts in bench/)
set -euo pipefail

packages=(cmake g++ make libgtest-dev libbenchmark-dev python3 tmux crashmail attr man-db groff-base dpkg-dev dosbox binkd)
# The news server: standalone Asio, SQLite, OpenSSL; slrn is the newsreader
# its end-to-end tests drive (Debian's tin fails to install on a host whose
# name does not resolve, as in a fresh chroot).
packages+=(libasio-dev libsqlite3-dev slrn)
# CPackDeb runs `file` on the programs once dpkg-shlibdeps (dpkg-dev) is there.
packages+=(file)
# q-news: its settings file is TOML; TLS is OpenSSL's, and the tests make
# throwaway certificates with the openssl command.
packages+=(libtomlplusplus-dev libssl-dev openssl)
# q-news reads posted articles with GMime (found through pkg-config).
packages+=(pkg-config libgmime-3.0-dev)
# scripts/test.sh builds with clang too and runs clang-tidy (run-clang-tidy).
packages+=(clang clang-tidy)
for option; do
  case $option in
    --fuzz) packages+=(clang libclang-rt-dev) ;;
    --fresh-machine) packages+=(debootstrap debian-archive-keyring) ;;
    --bench) packages+=(bc time jamnntpd inn2) ;;
    *) echo "usage: scripts/setup.sh [--fuzz] [--fresh-machine] [--bench]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # Debian's binkd starts its service (a mailer listening on the network)
  # when installed and enables it for every boot; the tests only run binkd
  # themselves on loopback. Services stay stopped during the install (a
  # policy-rc.d that refuses, unless the machine has one already), and a
  # binkd installed here is kept from starting at boot or from inetd.
  policy=/usr/sbin/policy-rc.d
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' >"$policy" && chmod 755 "$policy"
    trap 'rm -f "$policy"' EXIT
  fi
  new_services=()
  for service in inn2 exim4 cron; do
    [ -e "/etc/init.d/$service" ] || new_services+=("$service")
  done
  if ! apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
    # inn2's set-up stops when the host's name has no domain ("innconfval:
    # the FQDN of the server contains invalid characters not suitable for
    # Message-IDs"): give its inn.conf one and finish the set-up.
    conf=/etc/news/inn.conf
    [[ " ${missing[*]} " == *" inn2 "* ]] && grep -q '^#domain:' "$conf" || exit 1
    sed -i 's/^#domain:.*/domain: localdomain/' "$conf"
    dpkg --configure -a >/dev/null
  fi
  if [[ " ${missing[*]} " == *" binkd "* ]]; then
    deb-systemd-helper disable binkd.service >/dev/null 2>&1 || true
    update-rc.d binkd disable >/dev/null 2>&1 || true
    if [ -x /usr/sbin/update-inetd ]; then update-inetd --disable binkp >/dev/null 2>&1 || true; fi
  fi
  # inn2 (a news server, bringing a mail server and cron) would start them
  # at boot too; bench/news_bench.sh runs its own instance on loopback. The
  # services that this install brought are kept from starting.
  for service in "${new_services[@]}"; do
    [ -e "/etc/init.d/$service" ] || continue
    deb-systemd-helper disable "$service.service" >/dev/null 2>&1 || true
    update-rc.d "$service" disable >/dev/null 2>&1 || true
  done
else
  echo "setup: missing packages: ${missing[*]}" >&2
  echo "setup: as root, install them with: apt-get install ${missing[*]}" >&2
  exit 1
fi
