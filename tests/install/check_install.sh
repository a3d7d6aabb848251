#!/usr/bin/env bash
# check_install.sh BUILD_DIR VERSION [SANITIZERS]: installs the build into a scratch root as a
# package would (prefix /usr under DESTDIR) and checks the tree (check_tree.sh).
set -euo pipefail
build=$1 version=$2 sanitize=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
"$here/check_tree.sh" "$root/usr" "$version" "$sanitize"
echo "install tree complete"
