#!/usr/bin/env bash
# Makes what the updater tests need, in the folder given: a CA and a certificate for 127.0.0.1
# signed by it, two minisign key pairs, and update packages of versions 0.15.0 and 0.16.0 signed
# in the ways the tests need.
set -euo pipefail
cd "$1"
quiet() { "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; }

ec=(-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes)
quiet openssl req -x509 "${ec[@]}" -keyout ca.key -out ca.pem -days 2 -subj /CN=oskra-test-ca
quiet openssl req "${ec[@]}" -keyout server.key -out server.csr -subj /CN=127.0.0.1
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >server.ext
quiet openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile server.ext

quiet minisign -G -W -p key.pub -s key.sec
quiet minisign -G -W -p other.pub -s other.sec

mkdir -p www
# A package is an installation tree: bin/oskra and its lib/ folder. Its program says which
# version ran and with which arguments, and stays up a moment so that a caller can see it.
package() { # version
  local tree="tree-$1"
  mkdir -p "$tree/bin" "$tree/lib/oskra/resources"
  printf '#!/bin/sh\nprintf "%%s %%s\\n" "%s" "$*" >>"${OSKRA_UPDATE_MARK:-/dev/null}"\n' "$1" >"$tree/bin/oskra"
  chmod 0755 "$tree/bin/oskra"
  printf 'resources of %s\n' "$1" >"$tree/lib/oskra/resources/README"
  tar -czf "www/oskra-$1.tar.gz" -C "$tree" bin lib
}
package 0.15.0
package 0.16.0
sign() { # key file version out
  quiet minisign -S -s "$1.sec" -m "www/$2" -x "$4" -t "timestamp:1700000000	file:$2	version:$3"
}
sign key oskra-0.15.0.tar.gz 0.15.0 good.minisig
sign key oskra-0.16.0.tar.gz 0.16.0 good-0.16.0.minisig
sign other oskra-0.15.0.tar.gz 0.15.0 other-key.minisig
quiet minisign -S -l -s key.sec -m www/oskra-0.15.0.tar.gz -x legacy.minisig -t "version:0.15.0"

# The signed package with one byte changed.
cp www/oskra-0.15.0.tar.gz www/altered.tar.gz
printf '\x00' | dd of=www/altered.tar.gz bs=1 seek=100 conv=notrunc status=none

# Not a gzip archive at all, but signed.
printf 'not an archive\n' >www/garbage.tar.gz
sign key garbage.tar.gz 0.15.0 garbage.minisig
# A signed archive with no program in it.
mkdir -p empty/lib && tar -czf www/empty.tar.gz -C empty lib
sign key empty.tar.gz 0.15.0 empty.minisig
