#!/bin/sh
# Runs JobFilter as the scheduler does, on the benchmark configuration in $VQBENCH_WORK:
#   jobfilter.sh OPTIONS INPUT OUTPUT
work=${VQBENCH_WORK:?}
exec env -i PATH=/usr/bin:/bin PPD="$work/printer.ppd" TMPDIR="$work/tmp" \
  CONTENT_TYPE=application/pdf VELMORA_PDFDRIVER_CONF="$work/pdfdriver.conf" \
  bash -c 'exec -a bench "$0" 1 user title 1 "$1" "$2" > "$3"' "$VQBENCH_FILTER" "$1" "$2" "$3"
