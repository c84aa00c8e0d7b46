#!/usr/bin/env bash
# One version everywhere: both programs print the build's project version,
# debian/changelog and the AppStream release carry it. The desktop entry
# and the AppStream data pass Debian 12's validators.
#   metadata.sh SOURCE_DIR VERSION CORVANE CORVANE_CLI METAINFO
set -euo pipefail
src=$1 version=$2 gui=$3 cli=$4 metainfo=$5
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
expect() { # what, expected, actual
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

expect "corvane --version" "Corvane $version" "$("$gui" --version)"
expect "corvane-cli --version" "corvane-cli $version" "$("$cli" --version)"
expect "debian/changelog" "$version" "$(sed -n '1s/^corvane (\([^)]*\)).*/\1/p' "$src/debian/changelog")"
expect "AppStream release" "$version" "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo")"

desktop-file-validate "$src/src/app/desktop/corvane.desktop" || fail "desktop-file-validate refuses corvane.desktop"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli refuses $(basename "$metainfo")"

if ((failures)); then
  exit 1
fi
echo "versions agree; desktop entry and AppStream data valid"
