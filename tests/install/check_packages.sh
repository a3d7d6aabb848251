#!/usr/bin/env bash
# check_packages.sh DIR VERSION: the Debian packages in DIR hold what each should and nothing of
# another's, and unpacked together they make a complete tree (check_tree.sh).
set -euo pipefail
dir=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "check_packages: $*" >&2; exit 1; }
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

# package NAME: its .deb's file list, one path a line, without the documentation every package has.
package() {
  local deb=$dir/${1}_${version}_$arch.deb
  [ -f "$deb" ] || fail "$deb missing"
  dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v -e '/$' -e '^/usr/share/doc/'
  dpkg-deb -x "$deb" "$root"
}

# expect NAME PATTERN...: the package holds exactly files matching the patterns, each at least once.
expect() {
  local name=$1 files pattern
  shift
  files=$(package "$name")
  for pattern in "$@"; do
    grep -q -x -e "$pattern" <<<"$files" || fail "$name has no $pattern"
  done
  local others
  others=$(grep -v -x "${@/#/-e}" <<<"$files" || true)
  [ -z "$others" ] || fail "$name holds files not its own: $others"
}

expect qtmutil /usr/bin/QTMUtil /usr/bin/qtmutil-cli /usr/bin/qtm-sim \
  /usr/share/applications/qtmutil.desktop /usr/share/icons/hicolor/scalable/apps/qtmutil.svg \
  /usr/share/metainfo/qtmutil.metainfo.xml '/usr/share/man/man1/QTMUtil\.1\.gz' \
  /usr/share/bash-completion/completions/qtmutil-cli /usr/share/bash-completion/completions/qtm-sim \
  '/usr/share/man/man1/qtmutil-cli\.1\.gz' '/usr/share/man/man1/qtm-sim\.1\.gz' \
  '/usr/share/qtmutil/json/[a-z-]*\.schema\.json'
expect libdvdlgctrl1 "/usr/lib/$multiarch/libDVDlgCtrl\.so\.1" "/usr/lib/$multiarch/libDVDlgCtrl\.so\.1\..*"
expect libdvdlgctrl-dev "/usr/lib/$multiarch/libDVDlgCtrl\.so" '/usr/include/dlgctrl/.*\.h' \
  "/usr/lib/$multiarch/cmake/DVDlgCtrl/DVDlgCtrl.*\.cmake"

"$here/check_tree.sh" "$root/usr" "$version"
echo "packages complete"
