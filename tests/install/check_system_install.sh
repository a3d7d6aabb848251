#!/usr/bin/env bash
# check_system_install.sh DIR VERSION: installs the program's and the library's Debian packages
# from DIR with apt as a user would, checks that the program runs, its manual page opens and its
# menu entry is valid, then removes them and checks that nothing of theirs is left. Runs as root;
# leaves the system as it found it.
set -euo pipefail
dir=$(realpath "$1") version=$2
fail() { echo "check_system_install: $*" >&2; exit 1; }
arch=$(dpkg --print-architecture)
packages=(qtmutil libdvdlgctrl1)
debs=("${packages[@]/%/_${version}_$arch.deb}")
export DEBIAN_FRONTEND=noninteractive

# status PACKAGE: installed, config-files, not-installed...
status() { dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || echo not-installed; }
for p in "${packages[@]}" libdvdlgctrl-dev; do
  [ "$(status "$p")" = not-installed ] || fail "$p is on the system already; this check needs one without it"
done
remove() { apt-get purge -y -q "${packages[@]}" >/dev/null; }
trap remove EXIT
apt-get install -y -q --no-install-recommends "${debs[@]/#/$dir/}" >/dev/null ||
  fail "apt-get install failed"
files=$(dpkg -L "${packages[@]}" | sort -u)

out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM QTMUtil --version)
[ "$out" = "QTMUtil $version" ] || fail "QTMUtil --version says '$out'"
MANWIDTH=100 man qtmutil-cli 2>/dev/null | grep -q "QTMUtil $version" || fail "man qtmutil-cli does not open"
desktop-file-validate /usr/share/applications/qtmutil.desktop || fail "the menu entry is not valid"
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' /usr/share/applications/qtmutil.desktop)
[ "$(command -v "$program")" = /usr/bin/QTMUtil ] || fail "the menu entry starts '$program', not the program"

trap - EXIT
remove
left=$(while read -r f; do if [ -e "$f" ] && [ ! -d "$f" ]; then echo "$f"; fi; done <<<"$files")
[ -z "$left" ] || fail "removing left files behind: $left"
for p in "${packages[@]}"; do
  [ "$(status "$p")" = not-installed ] || fail "$p is still on the system ($(status "$p"))"
done
echo "system install complete"
