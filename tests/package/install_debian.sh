#!/usr/bin/env bash
# The Debian package as a new user meets it: built by scripts/package,
# installed with `apt install ./corvane_*.deb` into a fresh Debian 12 root
# (debootstrap, kept under the build folder and copied for each run), used
# by an ordinary user there, and purged, after which no file of ours is
# left outside the user's home.
#   install_debian.sh SOURCE_DIR BUILD_DIR
# Needs root (debootstrap, chroot, mount) and Debian's mirror as apt
# reaches it; without root it is skipped (77).
set -euo pipefail
src=$1 build=$2
work=$build/package
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: the package test needs root (debootstrap, chroot, mount)"
  exit 77
fi
for tool in debootstrap dpkg-buildpackage lintian; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done
mkdir -p "$work"
began=$SECONDS
say() { echo "[$((SECONDS - began)) s] $*"; }
fail() {
  echo "FAIL: $*"
  exit 1
}

# --- The package, built from this tree.
say "building the package"
if ! CORVANE_BUILD_DIR=$build CORVANE_PACKAGE_SETUP=0 "$src/scripts/package" >"$work/package.log" 2>&1; then
  tail -n 60 "$work/package.log"
  fail "scripts/package failed (whole log: $work/package.log)"
fi
sed -n '/^package: /,$p' "$work/package.log"
version=$(sed -n 's/^project(corvane VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
deb=$work/corvane_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
[ -f "$deb" ] || fail "no $deb"

# --- A minimal Debian 12, made once from the mirror this machine's apt uses.
mirror() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      { uris = ""; suites = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^URIs:/) { sub(/^URIs:[ \t]*/, "", $i); uris = $i }
          if ($i ~ /^Suites:/) { sub(/^Suites:[ \t]*/, "", $i); suites = " " $i " " }
        }
        if (suites ~ / bookworm / && uris != "") { split(uris, u, " "); print u[1]; exit } }' "$f"
  done
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                       if ($(i + 1) == "bookworm") print $i }'
}
cache=$work/bookworm-minbase
if [ ! -e "$cache/.complete" ]; then
  # (A missing sources file or an early head must not end the script unseen.)
  url=$(mirror 2>/dev/null | head -n 1 || true)
  [ -n "$url" ] || fail "no bookworm mirror in /etc/apt/sources.list*"
  say "debootstrap --variant=minbase bookworm from $url (once; kept in $cache)"
  rm -rf --one-file-system "$cache"
  # The mirror is across the network: a dropped connection gets two more tries.
  for try in 1 2 3; do
    rm -rf --one-file-system "$cache"
    debootstrap --variant=minbase bookworm "$cache" "$url" >"$work/debootstrap.log" 2>&1 && break
    tail -n 30 "$work/debootstrap.log"
    [ "$try" = 3 ] && fail "debootstrap failed three times"
    say "debootstrap failed (try $try); again in 10 s"
    sleep 10
  done
  touch "$cache/.complete"
fi

# --- A fresh copy of it for this run; /proc and a package cache that
# outlives the run mounted, and unmounted whatever happens.
root=$work/root
archives=$work/apt-archives
unmount_all() {
  local m
  for m in $(findmnt -rn -o TARGET | grep -F "$root/" | sort -r); do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
}
clean_up() {
  unmount_all
  rm -rf --one-file-system "$root"
}
trap clean_up EXIT
clean_up
say "copying the Debian 12 root"
cp -a "$cache" "$root"
mkdir -p "$archives/partial" "$root/var/cache/apt/archives"
mount -t proc proc "$root/proc"
mount --bind "$archives" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The root is thrown away after the run: dpkg need not sync every file.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
grep -q localhost "$root/etc/hosts" 2>/dev/null || echo "127.0.0.1 localhost" >>"$root/etc/hosts"

# A clean environment, but a proxy that reaches the mirror stays.
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 \
    ${http_proxy:+http_proxy=$http_proxy} ${https_proxy:+https_proxy=$https_proxy} "$@"
}
in_root_quiet() { # command...; its output only when it fails
  local log=$work/step.log
  if ! in_root "$@" >"$log" 2>&1; then
    tail -n 40 "$log"
    fail "in the Debian root: $*"
  fi
}
# Steps that fetch from the mirror: a dropped connection gets two more tries.
in_root_fetching() {
  local log=$work/step.log try
  for try in 1 2 3; do
    in_root "$@" >"$log" 2>&1 && return 0
    tail -n 40 "$log"
    say "failed (try $try): $*"
    sleep 10
  done
  fail "in the Debian root, three times: $*"
}

say "apt install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root_fetching apt-get update
# apt (unlike apt-get) throws the downloaded packages away; the next run
# wants them.
in_root_fetching env DEBIAN_FRONTEND=noninteractive apt install -y -o APT::Keep-Downloaded-Packages=true \
  "./tmp/$(basename "$deb")"
in_root dpkg-query -W -f='${Status} ${Version}\n' corvane | grep -qx "install ok installed $version" ||
  fail "corvane $version is not installed"

say "checking what it installed"
for f in /usr/bin/corvane /usr/bin/corvane-cli /usr/share/corvane/help/index.html \
         /usr/share/applications/corvane.desktop /usr/share/icons/hicolor/scalable/apps/corvane.svg \
         /usr/share/metainfo/org.corvane.corvane.metainfo.xml \
         /usr/share/man/man1/corvane.1.gz /usr/share/man/man1/corvane-cli.1.gz \
         /usr/share/bash-completion/completions/corvane-cli \
         /usr/lib/systemd/user/corvane-monitor.service; do
  [ -e "$root$f" ] || fail "not installed: $f"
done
grep -qx 'ExecStart=/usr/bin/corvane-cli monitor' "$root/usr/lib/systemd/user/corvane-monitor.service" ||
  fail "the user unit does not start /usr/bin/corvane-cli"
caps=$(in_root getcap /usr/bin/corvane-cli /usr/bin/corvane)
echo "$caps"
[ "$(grep -c 'cap_net_raw=ep' <<<"$caps")" = 2 ] || fail "the programs lack cap_net_raw"

# --- Used by an ordinary user, whom the kernel may keep from ICMP
# datagram sockets: the echo works through the capability.
say "corvane-cli as an ordinary user"
in_root_quiet useradd --create-home --shell /bin/bash tester
uid=$(in_root id -u tester)
as_user() {
  chroot --userspec="$uid:$uid" "$root" /usr/bin/env -i HOME=/home/tester USER=tester \
    PATH=/usr/bin:/bin LC_ALL=C.UTF-8 sh -c 'cd "$HOME" && "$@"' sh "$@"
}
out=$(as_user corvane-cli --version)
[ "$out" = "corvane-cli $version" ] || fail "corvane-cli --version printed '$out'"
out=$(as_user corvane --version)
[ "$out" = "Corvane $version" ] || fail "corvane --version printed '$out'"
as_user corvane-cli hosts add 127.0.0.1 || fail "corvane-cli hosts add 127.0.0.1"
out=$(as_user corvane-cli monitor --passes 1) || fail "corvane-cli monitor --passes 1 exited with $?"
echo "$out"
grep -Eq "^ .* 127\.0\.0\.1 [0-9]+Bytes " <<<"$out" || fail "the monitor's check of 127.0.0.1 did not get a reply"
[ -s "$root/home/tester/ping.log" ] || fail "no ping.log in the user's home"
# The window starts (on Qt's offscreen platform) and keeps running.
set +e
as_user env QT_QPA_PLATFORM=offscreen timeout 5 corvane >"$work/step.log" 2>&1
status=$?
set -e
[ "$status" = 124 ] || { cat "$work/step.log"; fail "corvane ended with $status within 5 s"; }

# Without setcap (or a file system that keeps no capabilities) the
# maintainer script says so and the package still configures.
say "the maintainer script without setcap"
in_root_quiet env DEBIAN_FRONTEND=noninteractive apt-get purge -y libcap2-bin
out=$(in_root /var/lib/dpkg/info/corvane.postinst configure "$version" 2>&1) ||
  fail "the maintainer script fails without setcap: $out"
grep -q "cap_net_raw not granted to /usr/bin/corvane-cli" <<<"$out" || fail "the maintainer script did not say so: $out"

# --- Purged: nothing of ours outside the user's home.
say "apt purge corvane"
in_root dpkg-query -L corvane >"$work/files.txt"
in_root_quiet env DEBIAN_FRONTEND=noninteractive apt purge -y corvane
if in_root dpkg-query -W corvane >/dev/null 2>&1; then
  fail "dpkg still knows corvane after the purge"
fi
while read -r f; do
  [ -d "$root$f" ] && continue
  [ -e "$root$f" ] && fail "left after purge: $f"
done <"$work/files.txt"
left=$(find "$root" -xdev \( -path "$root/home" -o -path "$root/tmp" -o -path "$root/proc" \
  -o -path "$root/var/cache/apt/archives" \) -prune -o -iname '*corvane*' -print)
[ -z "$left" ] || fail "left after purge: $left"

say "installed, used and purged cleanly"
