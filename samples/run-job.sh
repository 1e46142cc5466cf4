#!/usr/bin/env bash
# Runs a sample secure-print job through the built JobFilter, as the CUPS scheduler would: the
# sample PPD, the sample PDF converted by the real pdftopdf through the packaged conversion table,
# a JBA user with a stored (encrypted) password. Writes the job stream to BUILD/sample-job.prn and
# prints what the printer's side (jobstream-inspect) finds in it.
# Usage: samples/run-job.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: run-job.sh BUILD_DIR}" && pwd)
filter="$build/filter/JobFilter"
inspect="$build/tools/jobstream-inspect/jobstream-inspect"
secblob="$build/tools/secblob/secblob"
for tool in "$filter" "$inspect" "$secblob"; do
  [ -x "$tool" ] || { echo "run-job: $tool is not built" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The packaged settings, with the test printer key so that the report can open the passwords.
cat > "$work/pdfdriver.conf" <<CONF
converter_dir = /usr/lib/cups/filter/
conversion_tables = $root/packaging/velmora.convs
printer_public_key_file = $root/tests/fixtures/keys/printer-test-public.pem
CONF

# What the account plug-in stores: the JBA password as its storage ciphertext.
password='Sample-Pass-2024'
stored=$(printf '%s' "$password" | "$secblob" storage-encrypt)

k=com.velmora.rk.jt.printsettings.pdf.ww.
options="$k""PrintTypeTicketKey=2 $k""PrintTypeUserNameTicketKey=alice"
options+=" $k""PrintTypePasswordTicketKey=4711 $k""DocumentNameTypeTicketKey=1"
options+=" $k""PrintTypeProductTypeTicketKey=0"
options+=" $k""JBAMacHostNameStringTicket=alice-workstation"
options+=" $k""JBAManageTypeListTicketKey=2 $k""JBAUserIDListCtrlTicket=2"
options+=" $k""JBAUserIDTextEditTicket=alice $k""JBAUserPasswordTextEditTicket=$stored"
options+=" $k""JBAAccountIDTextEditTicket=SALES-42"
options+=" media=A4 InputSlot=1stTray MediaType=RecyclePaper sides=two-sided-long-edge"
options+=" Collate=true VQStaple=UpperLeftSinglePort VQColorMode=Color"

out="$build/sample-job.prn"
(
  export PPD="$root/samples/velmora-sample.ppd" TMPDIR="$work" CONTENT_TYPE=application/pdf
  export VELMORA_PDFDRIVER_CONF="$work/pdfdriver.conf"
  exec -a velmora-sample "$filter" 101 alice "Quarterly report" 2 "$options" \
    "$root/samples/sample.pdf"
) > "$out" 2> "$work/filter.log" || {
  echo "run-job: JobFilter failed:" >&2
  cat "$work/filter.log" >&2
  exit 1
}

echo "Job stream written to $out ($(stat -c %s "$out") bytes)."
"$inspect" --key "$root/tests/fixtures/keys/printer-test-private.pem" "$out"
opened=$("$inspect" --json --key "$root/tests/fixtures/keys/printer-test-private.pem" "$out")
if [[ "$opened" == *"\"JOEP\":\"$password\""* ]]; then
  echo "The printer opens JOEP to the password the account panel stored."
else
  echo "run-job: JOEP does not open to the stored password" >&2
  exit 1
fi
