#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Signs Windows programs in place with Authenticode, with the publisher's certificate and key:
#   VORTAK_SIGN_CERT=cert.pem VORTAK_SIGN_KEY=key.pem scripts/windows/sign.sh FILE.exe...
# (PEM or DER files; a key with a password takes it from VORTAK_SIGN_PASS.) No time stamp: it
# needs a time-stamping server on the network, and a build machine may have none; the signature
# then holds as long as the certificate does. Only what Debian 12's osslsigncode 2.5 offers.
set -euo pipefail
: "${VORTAK_SIGN_CERT:?no certificate: set VORTAK_SIGN_CERT and VORTAK_SIGN_KEY}"
: "${VORTAK_SIGN_KEY:?no key: set VORTAK_SIGN_KEY}"
for file in "$@"; do
  signed=$(mktemp "$file.signing-XXXXXX")
  args=(sign -certs "$VORTAK_SIGN_CERT" -key "$VORTAK_SIGN_KEY" -h sha256 -n Vortak
    -i https://github.com/ostrel/vortak -in "$file" -out "$signed")
  [ -n "${VORTAK_SIGN_PASS:-}" ] && args+=(-pass "$VORTAK_SIGN_PASS")
  # osslsigncode refuses to write over an existing file.
  rm -f "$signed"
  if ! osslsigncode "${args[@]}" >/dev/null; then
    rm -f "$signed"
    echo "signing $file failed" >&2
    exit 1
  fi
  mv "$signed" "$file"
done
