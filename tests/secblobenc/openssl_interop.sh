#!/usr/bin/env bash
# The printer's side is played by the openssl command-line tool: it must open what we encrypt.
set -euo pipefail
secblob=$1
keys=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hex() { od -An -v -tx1 | tr -d ' \n'; }

# A configured key pair that is not the built-in one, and seeds of our own.
seed1=$(openssl rand -hex 32) seed2=$(openssl rand -hex 32) seed3=$(openssl rand -hex 16)
cat > "$work/pdfdriver.conf" <<CONF
printer_public_key_file = $keys/printer-test-public.pem
storage_seed1 = $seed1
storage_seed2 = $seed2
storage_seed3 = $seed3
CONF
export VELMORA_PDFDRIVER_CONF=$work/pdfdriver.conf

# Key transport: K by RSA-OAEP-SHA-256, AES key = HMAC-SHA-256(K, S), AES-256-CBC.
secret='pässwörd with spaces'
printf '%s\n' "$secret" | "$secblob" kt-encrypt > "$work/blob.b64"
base64 -d "$work/blob.b64" > "$work/blob"
size=$(stat -c %s "$work/blob")
[ "$size" -eq $((352 + 32)) ] || { echo "unexpected blob size $size"; exit 1; }
dd if="$work/blob" of="$work/salt" bs=1 skip=48 count=32 status=none
dd if="$work/blob" of="$work/sealed" bs=1 skip=80 count=256 status=none
iv=$(dd if="$work/blob" bs=1 skip=336 count=16 status=none | hex)
dd if="$work/blob" of="$work/cipher" bs=1 skip=352 status=none
openssl pkeyutl -decrypt -inkey "$keys/printer-test-private.pem" -in "$work/sealed" -out "$work/k" \
  -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha256 -pkeyopt rsa_mgf1_md:sha256
aeskey=$(openssl dgst -sha256 -mac HMAC -macopt "hexkey:$(hex < "$work/k")" -binary "$work/salt" | hex)
plain=$(openssl enc -d -aes-256-cbc -K "$aeskey" -iv "$iv" -in "$work/cipher")
[ "$plain" = "$secret" ] || { echo "openssl opened '$plain'"; exit 1; }

# Our own receiving side agrees, and a wrong key is refused with exit 1.
[ "$("$secblob" kt-decrypt --key "$keys/printer-test-private.pem" < "$work/blob.b64")" = "$secret" ]
if "$secblob" kt-decrypt --key "$keys/builtin-printer-private.pem" < "$work/blob.b64" > "$work/out" 2>/dev/null; then
  echo "wrong private key accepted"; exit 1
fi
[ ! -s "$work/out" ] || { echo "partial output on failure"; exit 1; }

# Storage: the same bytes as openssl enc with key HMAC(seed1, seed2) and IV seed3.
key=$(printf '%s' "$seed2" | xxd -r -p | openssl dgst -sha256 -mac HMAC -macopt "hexkey:$seed1" -binary | hex)
for value in 'abc' '0123456789abcdef' 'user/name,with\odd chars'; do
  ours=$(printf '%s\n' "$value" | "$secblob" storage-encrypt)
  theirs=$(printf '%s' "$value" | openssl enc -aes-256-cbc -K "$key" -iv "$seed3" | base64 -w0)
  [ "$ours" = "$theirs" ] || { echo "storage ciphertext differs for '$value'"; exit 1; }
  [ "$(printf '%s\n' "$ours" | "$secblob" storage-decrypt)" = "$value" ]
done
if echo 'not base64!' | "$secblob" storage-decrypt > "$work/out" 2>/dev/null; then
  echo "bad Base64 accepted"; exit 1
fi
[ ! -s "$work/out" ] || { echo "partial output on failure"; exit 1; }

# A broken setting is an error, never a silent fallback to built-in key material.
echo "storage_seed1 = 12" > "$work/bad.conf"
if VELMORA_PDFDRIVER_CONF=$work/bad.conf "$secblob" storage-encrypt <<< x >/dev/null 2>"$work/err"; then
  echo "bad seed accepted"; exit 1
fi
grep -q storage_seed1 "$work/err"
echo "openssl interop: ok"
