#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lets apt fetch Debian's source packages: a deb-src entry for bookworm main with the same address
# as apt's own Debian entry (so it goes through whatever mirror this machine already uses).
set -euo pipefail
entry=/etc/apt/sources.list.d/vortak-deb-src.sources
[ -f "$entry" ] && exit 0
uri=""
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # The first entry whose suites include plain bookworm is Debian's own (not the security one).
  uri=$(awk '/^URIs:/{u=$2} /^Suites:/{for(i=2;i<=NF;i++) if($i=="bookworm") {print u; exit}}' "$f")
  [ -n "$uri" ] && break
done
if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
  uri=$(awk '$1=="deb" && $3=="bookworm" {print $2; exit}' /etc/apt/sources.list)
fi
if [ -z "$uri" ]; then
  echo "No Debian bookworm entry found in apt's sources: add a deb-src entry for bookworm main by hand." >&2
  exit 1
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
  "$uri" | $SUDO tee "$entry" >/dev/null
$SUDO apt-get update -qq
