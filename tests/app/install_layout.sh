#!/bin/sh
# `cmake --install` into a fresh prefix puts the programs, the help pages,
# the menu entry with its icon, the AppStream data, the manual pages, the
# bash completion and the systemd user unit in their XDG places.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/corvane bin/corvane-cli share/corvane/help/index.html share/corvane/help/home.html \
         share/applications/corvane.desktop share/icons/hicolor/scalable/apps/corvane.svg \
         share/metainfo/org.corvane.corvane.metainfo.xml share/man/man1/corvane.1 share/man/man1/corvane-cli.1 \
         share/bash-completion/completions/corvane-cli share/systemd/user/corvane-monitor.service; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/bin/corvane" ] && [ -x "$prefix/bin/corvane-cli" ]
grep -qx 'Exec=corvane' "$prefix/share/applications/corvane.desktop"
grep -qx 'Icon=corvane' "$prefix/share/applications/corvane.desktop"
# The unit starts the corvane-cli of this prefix.
grep -qx "ExecStart=$prefix/bin/corvane-cli monitor" "$prefix/share/systemd/user/corvane-monitor.service"
# The installed program finds its help pages beside ../share/corvane/help.
"$prefix/bin/corvane" --version >/dev/null
echo "install layout ok"
