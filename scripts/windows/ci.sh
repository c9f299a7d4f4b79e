#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CI's Windows part: the cross-build, its tests under Wine, the zip and the installer tried under
# Wine. Building the Windows libraries from their sources takes most of an hour on two cores, so
# without their cache a machine of fewer than four cores leaves the Windows part out, and says so.
set -euo pipefail
cd "$(dirname "$0")/../.."
cores=$(nproc)
if cache=$(bash scripts/windows/build-deps.sh --check); then
  echo "Windows: the libraries' cache $cache is there: building and testing the Windows version"
elif [ "$cores" -ge 4 ]; then
  echo "Windows: no cache of the Windows libraries, $cores cores: building them, then the Windows version"
else
  echo "Windows: LEFT OUT: no cache of the Windows libraries and only $cores cores (building them takes" \
    "most of an hour here); run scripts/build-windows.sh once on this machine to make the cache"
  exit 0
fi
bash scripts/run-tests.sh --windows
# The signing path with a throw-away self-signed certificate (a publisher's own is never on a CI
# machine): the package is signed with it and each signature checked against it.
bash scripts/install-missing.sh openssl osslsigncode
signer=$(mktemp -d)
trap 'rm -rf "$signer"' EXIT
openssl req -x509 -newkey rsa:3072 -nodes -days 2 -subj "/CN=Vortak CI (throw-away)" \
  -addext extendedKeyUsage=codeSigning -keyout "$signer/key.pem" -out "$signer/cert.pem" 2>/dev/null
export VORTAK_SIGN_CERT=$signer/cert.pem VORTAK_SIGN_KEY=$signer/key.pem
bash scripts/windows/package.sh build-win64
bash scripts/windows/test-package.sh build-win64
