#!/usr/bin/env bash
# check_install.sh BUILD_DIR VERSION [SANITIZERS]: installs the build into a scratch root as a package would
# (prefix /usr under DESTDIR) and checks the tree: programs, the library with its SONAME found
# through the programs' RUNPATH, headers and CMake package (a small program builds against it),
# the menu entry, the icon, and manual pages that render and name every option of --help.
set -euo pipefail
build=$1 version=$2 sanitize=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "check_install: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
usr=$root/usr
lib=$(cd "$usr" && find lib* -name 'libDVDlgCtrl.so.*' -type f | head -n1)
[ -n "$lib" ] || fail "libDVDlgCtrl.so.* not installed"
libdir=$(dirname "$usr/$lib")

for program in QTMUtil qtmutil-cli qtm-sim; do
  [ -x "$usr/bin/$program" ] || fail "bin/$program missing"
done
readelf -d "$usr/$lib" | grep -q 'SONAME.*\[libDVDlgCtrl\.so\.[0-9]*\]' || fail "no SONAME on $lib"
[ -L "$libdir/libDVDlgCtrl.so" ] || fail "no development link libDVDlgCtrl.so"
readelf -d "$usr/bin/QTMUtil" | grep -q 'RUNPATH.*\$ORIGIN/\.\./' || fail "QTMUtil has no RUNPATH to ../lib"
found=$(env -u LD_LIBRARY_PATH ldd "$usr/bin/QTMUtil" | sed -n 's/.*libDVDlgCtrl\.so[.0-9]* => \([^ ]*\).*/\1/p')
[ -n "$found" ] && [ "$(realpath "$(dirname "$found")")" = "$(realpath "$libdir")" ] ||
  fail "QTMUtil does not find libDVDlgCtrl in $libdir (found '$found')"

# The installed programs run and tell the project's version (QTMUtil without a display).
for program in QTMUtil qtmutil-cli qtm-sim; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LD_LIBRARY_PATH "$usr/bin/$program" --version)
  [ "$out" = "$program $version" ] || fail "$program --version says '$out'"
done

for header in zr_list.h zr_masked_edit.h zr_message_dlg.h zr_progress_dlg.h dvdlgctrl_export.h; do
  [ -f "$usr/include/dlgctrl/$header" ] || fail "include/dlgctrl/$header missing"
done
consumer=$root/consumer
# A library built with sanitizers needs its users built with them too.
flags=${sanitize:+-fsanitize=$sanitize}
cmake -S "$here/consumer" -B "$consumer" -DCMAKE_PREFIX_PATH="$usr" -DCMAKE_CXX_FLAGS="$flags" >/dev/null ||
  fail "find_package(DVDlgCtrl) failed"
cmake --build "$consumer" >/dev/null || fail "a program using DVDlgCtrl does not build"

desktop-file-validate "$usr/share/applications/qtmutil.desktop" || fail "the desktop entry is not valid"
[ -f "$usr/share/icons/hicolor/scalable/apps/qtmutil.svg" ] || fail "icon missing"

# Each manual page renders, and names every option its program's --help names.
for program in QTMUtil qtmutil-cli qtm-sim; do
  page=$usr/share/man/man1/$program.1
  text=$(MANWIDTH=100 man -l "$page" 2>/dev/null) || fail "man -l $program.1 fails"
  grep -q "$version" <<<"$text" || fail "$program.1 does not name version $version"
  for option in $("$usr/bin/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$text" || fail "$program.1 does not name $option"
  done
done
echo "install tree complete"
