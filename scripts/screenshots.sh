#!/usr/bin/env bash
# Renders every tab of velmora-print, with both plug-ins, on each sample PPD to PNG files under
# Xvfb (the real X11 platform of Qt, not the offscreen one), for the README and for review.
#   scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]     (default: build, BUILD_DIR/screenshots)
# Set LC_ALL=ja_JP.UTF-8 for the Japanese dialog.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Absolute paths: the bundles are linked into a scratch folder, where a relative link would dangle.
build=$(realpath "${1:-$root/build}")
out=$(realpath -m "${2:-$build/screenshots}")
command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run is missing (apt-get install xvfb xauth)" >&2; exit 1; }

targets=(velmora-print-screenshots velmora-ui-check)
known=$(cmake --build "$build" --target help)
for t in vq_features_plugin vq_account_plugin; do
  grep -qw "$t" <<<"$known" && targets+=("$t")
done
cmake --build "$build" -j2 --target "${targets[@]}"

# The plug-ins as the dialog finds them, from a folder of their own; the bundles from the sources.
plugins=$(mktemp -d)
trap 'rm -rf "$plugins"' EXIT
find "$build/pde" -maxdepth 2 -name '*Plugin.so' -exec cp {} "$plugins/" \;
bundles=$plugins/bundles
mkdir -p "$bundles"
for b in "$root"/pde/features/bundle/* "$build"/pde/account/bundles/* "$root"/dialog/bundle/*; do [ -d "$b" ] && ln -s "$b" "$bundles/"; done

for ppd in "$root"/samples/*.ppd; do
  name=$(basename "$ppd" .ppd)
  VELMORA_PDE_PATH=$plugins VELMORA_PDFDRIVER_BUNDLES=$bundles \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/dialog/velmora-print-screenshots" --ppd "$ppd" "$out/$name"
done

# Every tab, Features page, setup window and alert at a 14 pt font, in English and Japanese,
# on a real X server with a window manager (so windows open over the dialog as users see them);
# the clipping check runs on the same set and lists what it finds. Each distinct tooltip met (the
# reason a control is disabled) is rendered once as tooltip-NNN.png.
check_args=()
for so in "$plugins"/*Plugin.so; do check_args+=(--pde "$so"); done
for lang in en_US ja_JP; do
  LC_ALL=$lang.UTF-8 LANG=$lang.UTF-8 VELMORA_PDFDRIVER_BUNDLES=$bundles \
    xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'openbox >/dev/null 2>&1 & sleep 0.5; exec "$@"' sh \
    "$build/tests/ui/velmora-ui-check" --points 14 --shots "$out/windows-$lang" \
    "${check_args[@]}" "$root"/samples/*.ppd || true
done
