#!/usr/bin/env bash
# JobFilter's document handling against peer tools on the same inputs, side by side in one run:
# each case runs JobFilter and its peer in turn (paired runs) and prints medians, the pair-by-pair
# ratios, peak memory and output sizes. Not part of ctest.
#
#   bench/pdf/run.sh [BUILD_DIR]
#
# BUILD_DIR is a Release build holding filter/JobFilter and tests/pdf/make-test-pdf (default:
# build-release next to the sources). Environment: WORK (scratch folder, default
# ${TMPDIR:-/tmp}/vqbench-pdf), BIG_MB (size of the large document, default 400), MANUAL_COPIES
# (copies of ghostscript-doc's colour management manual joined into one large real document,
# default 30: about 190 MB and 1260 pages), RUNS (timed runs per command, default 5), KEEP=1
# keeps the generated inputs.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$src/build-release}" && pwd)
export VQBENCH_FILTER=$build/filter/JobFilter
gen=$build/tests/pdf/make-test-pdf
for tool in "$VQBENCH_FILTER" "$gen"; do
  [ -x "$tool" ] || { echo "missing $tool: build JobFilter and make-test-pdf first" >&2; exit 2; }
done
for tool in qpdf gs pdftotext /usr/bin/time python3; do
  command -v "$tool" > /dev/null || { echo "missing $tool" >&2; exit 2; }
done

work=${WORK:-${TMPDIR:-/tmp}/vqbench-pdf}
big_mb=${BIG_MB:-400}
manual_copies=${MANUAL_COPIES:-30}
runs=${RUNS:-5}
export VQBENCH_WORK=$work
mkdir -p "$work/tmp" "$work/conv" "$work/out"
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

# The filter runs as the scheduler runs it; its converter does the least a converter can do.
install -m 755 "$here/passthrough" "$work/conv/passthrough"
cat > "$work/printer.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*LanguageEncoding: ISOLatin1
*ModelName: "Benchmark Printer"
*NickName: "Benchmark Printer"
*cupsFilter: "application/pdf 0 JobFilter"
*VQPrinterLanguageEncoding: "SJIS"
PPD
echo "application/pdf application/vnd.apple-pdf 0 passthrough" > "$work/velmora.convs"
cat > "$work/pdfdriver.conf" <<CONF
conversion_tables = $work/velmora.convs
converter_dir = $work/conv/
job_copy_flag_path = $work/no-job-copies
CONF

jf=$here/jobfilter.sh
results=$work/results.tsv
: > "$results"

# pair NAME COMMAND PEER [--pipe]: both in turn, RUNS times each after a warm-up.
pair() {
  python3 "$here/paired.py" --runs "$runs" ${4:-} "$1" "$2" "$3" >> "$results"
}

size() { stat -c %s "$1"; }
extract() { python3 "$here/extract_pdf.py" "$1" "$2"; }

echo "== inputs" >&2
pages=$(( big_mb / 4 ))
"$gen" "$work/big.pdf" "$pages" 4000000 1
"$gen" "$work/quarter.pdf" $(( pages / 4 )) 4000000 1
"$gen" "$work/p1000.pdf" 1000 0 40
"$gen" "$work/mixed20.pdf" 20 200000 30 mixed
real_docs=()
for doc in /usr/share/doc/ghostscript/GS9_Color_Management.pdf \
           /usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf \
           /usr/share/cups/data/default-testpage.pdf; do
  [ -r "$doc" ] && real_docs+=("$doc")
done
# A large real document: copies of a shipped manual joined with qpdf. Each copy goes in under a
# name of its own, or qpdf would share one copy's objects between all of them.
manual=/usr/share/doc/ghostscript/GS9_Color_Management.pdf
has_manual=0
if [ -r "$manual" ]; then
  mkdir -p "$work/manual"
  parts=()
  for i in $(seq "$manual_copies"); do
    ln -sf "$manual" "$work/manual/part$i.pdf"
    parts+=("$work/manual/part$i.pdf")
  done
  qpdf --empty --pages "${parts[@]}" -- "$work/manual.pdf"
  rm -rf "$work/manual"
  has_manual=1
fi
# One-page jobs, the common office case: the first page of each real document.
one_page=()
for doc in "${real_docs[@]}"; do
  name=$(basename "$doc" .pdf)
  qpdf --empty --pages "$doc" 1 -- "$work/one-$name.pdf"
  one_page+=("$work/one-$name.pdf")
done

echo "== sending unedited" >&2
# Into a file, and through a pipe as the scheduler hands the stream to the backend.
unedited_docs=(quarter big)
[ "$has_manual" = 1 ] && unedited_docs+=(manual)
for doc in "${unedited_docs[@]}"; do
  pair "unedited-$doc" "$jf '' $work/$doc.pdf $work/out/jf.bin" \
    "cat $work/$doc.pdf | cat > $work/out/tmp && cat $work/out/tmp > $work/out/sh.bin"
done
[ "$has_manual" = 1 ] && pair unedited-manual-pipe "$jf '' $work/manual.pdf /dev/stdout" \
  "cat $work/manual.pdf | cat > $work/out/tmp && cat $work/out/tmp" --pipe

echo "== turning and copy reduction" >&2
reduce="com.apple.print.PrintSettings.PMCopies..n.=2 com.apple.print.PrintSettings.PMTotalSidesImaged..n.=1000 Collate=true"
qpdf_p1000="qpdf --rotate=+180 $work/p1000.pdf $work/out/qpdf.pdf"
pair turn-p1000 "$jf VQTurnPage=true $work/p1000.pdf $work/out/turn.bin" "$qpdf_p1000"
pair turn-reduce-p1000 "$jf 'VQTurnPage=true $reduce' $work/p1000.pdf $work/out/turnreduce.bin" \
  "$qpdf_p1000"
extract "$work/out/turn.bin" "$work/out/turn.pdf"
text_pages=$(pdftotext "$work/out/turn.pdf" - | grep -o 'Page [0-9]*' | sort -u | wc -l)
i=0
for doc in "${real_docs[@]}"; do
  i=$((i + 1))
  pair "turn-real$i" "$jf VQTurnPage=true $doc $work/out/turn$i.bin" \
    "qpdf --rotate=+180 $doc $work/out/qpdf$i.pdf"
done
# A document that must be parsed although it is large: read through the file, not mapped.
if [ "$has_manual" = 1 ]; then
  pair turn-manual "$jf VQTurnPage=true $work/manual.pdf $work/out/turnmanual.bin" \
    "qpdf --rotate=+180 $work/manual.pdf $work/out/qpdfmanual.pdf"
fi

echo "== rasterizing at 300 dpi" >&2
raster() {
  local name=$1 doc=$2
  pair "raster-$name" "$jf VQPDFRasterizedMode=true $doc $work/out/r-$name.bin" \
    "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfimage24 -r300 -sOutputFile=$work/out/gs-$name.pdf $doc"
  extract "$work/out/r-$name.bin" "$work/out/r-$name.pdf"
  printf 'size-%s\t%s\t%s\n' "$name" "$(size "$work/out/r-$name.pdf")" \
    "$(size "$work/out/gs-$name.pdf")" >> "$results"
}
raster mixed20 "$work/mixed20.pdf"
i=0
for doc in "${real_docs[@]}"; do
  i=$((i + 1))
  raster "real$i" "$doc"
done
i=0
for doc in "${one_page[@]}"; do
  i=$((i + 1))
  raster "one$i" "$doc"
done

python3 - "$results" "$text_pages" "${#one_page[@]}" "${real_docs[@]}" <<'PY'
import sys
rows = {}
sizes = {}
for line in open(sys.argv[1]):
    fields = line.rstrip("\n").split("\t")
    if fields[0].startswith("size-"):
        sizes[fields[0][5:]] = (int(fields[1]), int(fields[2]))
    else:
        rows[fields[0]] = [float(f) for f in fields[1:7]] + [int(f) for f in fields[7:9]]
text_pages = sys.argv[2]
one_pages = int(sys.argv[3])
real = sys.argv[4:]

def line(label, key):
    if key not in rows:
        return
    w1, c1, w2, c2, wr, cr, m1, m2 = rows[key]
    print(f"{label:40s} {w1*1000:7.0f} {w2*1000:7.0f} {wr:6.2f}   {c1*1000:7.0f} {c2*1000:7.0f} "
          f"{cr:6.2f}   {m1/1024:6.1f} {m2/1024:6.1f} {m1/m2:5.2f}")

print("Paired runs, JobFilter then its peer. Wall: median ms of each, median of the pair ratios;")
print("CPU: the same for user+system ms; peak resident memory of the largest process, MB, ratio.")
print(f"{'':40s} {'wall':>7s} {'peer':>7s} {'ratio':>6s}   {'CPU':>7s} {'peer':>7s} {'ratio':>6s}   "
      f"{'peak':>6s} {'peer':>6s} {'ratio':>5s}")
print("Sending unedited (peer: cat doc | cat > tmp && cat tmp > out)")
line("  quarter-size document", "unedited-quarter")
line("  full-size document", "unedited-big")
line("  joined manual (GS9_Color_Management.pdf)", "unedited-manual")
line("  joined manual, stream through a pipe", "unedited-manual-pipe")
print("Turning, 1000 pages (peer: qpdf --rotate=+180)")
line("  turn", "turn-p1000")
line("  turn + copy reduction to 500 pages", "turn-reduce-p1000")
for i, doc in enumerate(real, 1):
    line(f"  turn {doc.split('/')[-1]}", f"turn-real{i}")
line("  turn joined manual", "turn-manual")
print(f"  pages still text after turning: {text_pages} of 1000")
print("Rasterizing at 300 dpi (peer: gs -sDEVICE=pdfimage24 -r300)")
names = [("mixed20", "20-page mixed document")] + [(f"real{i}", d.split('/')[-1]) for i, d in enumerate(real, 1)]
names += [(f"one{i}", "page 1 of " + d.split('/')[-1]) for i, d in enumerate(real[:one_pages], 1)]
for key, label in names:
    line(f"  {label}", f"raster-{key}")
    if key in sizes:
        ours, gs = sizes[key]
        print(f"    output {ours/1e6:.2f} MB vs {gs/1e6:.2f} MB, ratio {ours/gs:.2f}")
PY
