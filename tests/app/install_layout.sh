#!/bin/sh
# `cmake --install` into a fresh prefix puts the programs, the help pages
# and the menu entry with its icon in their XDG places.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/corvane bin/corvane-cli share/corvane/help/index.html share/corvane/help/home.html \
         share/applications/corvane.desktop share/icons/hicolor/scalable/apps/corvane.svg; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/bin/corvane" ] && [ -x "$prefix/bin/corvane-cli" ]
grep -qx 'Exec=corvane' "$prefix/share/applications/corvane.desktop"
grep -qx 'Icon=corvane' "$prefix/share/applications/corvane.desktop"
# The installed program finds its help pages beside ../share/corvane/help.
"$prefix/bin/corvane" --version >/dev/null
echo "install layout ok"
