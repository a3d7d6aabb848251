#!/usr/bin/env bash
# check_tree.sh USR VERSION [SANITIZERS]: checks an installed /usr tree (a DESTDIR install or the
# unpacked Debian packages): programs, the library with its SONAME (found through the programs'
# RUNPATH, or without one in the multiarch directory the system searches), headers and CMake
# package (a small program builds against it), the menu entry, the icon, the software centres'
# description, and manual pages that render and name every option of --help.
set -euo pipefail
usr=$1 version=$2 sanitize=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check_tree: $*" >&2; exit 1; }

lib=$(cd "$usr" && find lib* -name 'libDVDlgCtrl.so.*' -type f | head -n1)
[ -n "$lib" ] || fail "libDVDlgCtrl.so.* not installed"
libdir=$(dirname "$usr/$lib")

for program in QTMUtil qtmutil-cli qtm-sim; do
  [ -x "$usr/bin/$program" ] || fail "bin/$program missing"
done
readelf -d "$usr/$lib" | grep -q 'SONAME.*\[libDVDlgCtrl\.so\.[0-9]*\]' || fail "no SONAME on $lib"
[ -L "$libdir/libDVDlgCtrl.so" ] || fail "no development link libDVDlgCtrl.so"
# A tree for any prefix finds the library through the programs' RUNPATH; a system one, which
# carries none, keeps it where the loader looks (here it stands in for it with LD_LIBRARY_PATH).
loader=(env -u LD_LIBRARY_PATH)
if readelf -d "$usr/bin/QTMUtil" | grep -q RUNPATH; then
  readelf -d "$usr/bin/QTMUtil" | grep -q 'RUNPATH.*\$ORIGIN/\.\./' || fail "QTMUtil's RUNPATH is not ../lib"
else
  [ "$lib" = "lib/$(gcc -print-multiarch)/$(basename "$lib")" ] || fail "$lib is not in the multiarch directory"
  loader=(env LD_LIBRARY_PATH="$libdir")
fi
found=$("${loader[@]}" ldd "$usr/bin/QTMUtil" | sed -n 's/.*libDVDlgCtrl\.so[.0-9]* => \([^ ]*\).*/\1/p')
[ -n "$found" ] && [ "$(realpath "$(dirname "$found")")" = "$(realpath "$libdir")" ] ||
  fail "QTMUtil does not find libDVDlgCtrl in $libdir (found '$found')"

# The installed programs run and tell the project's version (QTMUtil without a display).
for program in QTMUtil qtmutil-cli qtm-sim; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${loader[@]}" "$usr/bin/$program" --version)
  [ "$out" = "$program $version" ] || fail "$program --version says '$out'"
done

for header in zr_list.h zr_masked_edit.h zr_message_dlg.h zr_progress_dlg.h dvdlgctrl_export.h; do
  [ -f "$usr/include/dlgctrl/$header" ] || fail "include/dlgctrl/$header missing"
done
# A library built with sanitizers needs its users built with them too.
flags=${sanitize:+-fsanitize=$sanitize}
cmake -S "$here/consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$usr" -DCMAKE_CXX_FLAGS="$flags" >/dev/null ||
  fail "find_package(DVDlgCtrl) failed"
cmake --build "$scratch/consumer" >/dev/null || fail "a program using DVDlgCtrl does not build"

desktop-file-validate "$usr/share/applications/qtmutil.desktop" || fail "the desktop entry is not valid"
[ -f "$usr/share/icons/hicolor/scalable/apps/qtmutil.svg" ] || fail "icon missing"
metainfo=$usr/share/metainfo/qtmutil.metainfo.xml
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "$(appstreamcli validate --no-net "$metainfo")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo does not name release $version"

# The shell's completion of each command-line program, where bash-completion looks for it.
for program in qtmutil-cli qtm-sim; do
  completion=$usr/share/bash-completion/completions/$program
  [ -f "$completion" ] || fail "no bash completion for $program"
  bash -n "$completion" || fail "the bash completion of $program does not parse"
done

# The schemas of the JSON the command line prints, one per command, each itself JSON.
[ -f "$usr/share/qtmutil/json/read-config.schema.json" ] || fail "the JSON schemas are not installed"
for schema in "$usr"/share/qtmutil/json/*.schema.json; do
  python3 -m json.tool "$schema" >/dev/null || fail "$schema is not JSON"
done

# Each manual page renders, and names every option its program's --help names.
for program in QTMUtil qtmutil-cli qtm-sim; do
  page=$(find "$usr/share/man/man1" -name "$program.1*" | head -n1)
  [ -n "$page" ] || fail "no manual page $program.1"
  text=$(MANWIDTH=100 man -l "$page" 2>/dev/null) || fail "man -l $page fails"
  grep -q "$version" <<<"$text" || fail "$program.1 does not name version $version"
  for option in $("${loader[@]}" "$usr/bin/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$text" || fail "$program.1 does not name $option"
  done
done
