#!/usr/bin/env bash
# The driver's install rules, run into a staging folder as `cmake --install` runs them: programs
# stripped (unless VQ_INSTALL_STRIP is off), the defaults shipped beside the configuration, an
# administrator's edited configuration kept over a reinstall, an unedited earlier one upgraded.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR}
strip=$(sed -n 's/^VQ_INSTALL_STRIP:BOOL=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/root
log=$work/install.log

install_driver() {
  DESTDIR="$stage" cmake -DCMAKE_INSTALL_PREFIX=/usr -P "$build/packaging/cmake_install.cmake" \
    > "$log" 2>&1 || { cat "$log" >&2; exit 1; }
}
fail() {
  echo "install_test: $*" >&2
  exit 1
}

install_driver
conf=$stage/etc/velmora/pdfdriver.conf
table=$stage/etc/velmora/velmora.convs
filter=$stage/usr/lib/cups/filter/JobFilter
for f in "$conf" "$table" "$stage/usr/share/velmora/pdfdriver.conf.default" \
  "$stage/usr/share/velmora/velmora.convs.default" "$filter"; do
  [ -f "$f" ] || fail "${f#"$stage"} is not installed"
done
cmp -s "$conf" "$stage/usr/share/velmora/pdfdriver.conf.default" ||
  fail "the first install does not write the default configuration"
grep -q '^job_copy_flag_path = /etc/velmora/vqjobcopy$' "$conf" ||
  fail "the packaged configuration does not name the Linux job-copy flag"
if [ "$strip" != OFF ]; then
  if readelf -S "$filter" | grep -q -e '\.symtab' -e '\.debug_info'; then
    fail "JobFilter is installed with its symbols"
  fi
fi

# Edited by the administrator: kept over a reinstall.
printf 'printer_public_key_file = /etc/velmora/printer-public.pem\n' >> "$conf"
edited=$(cat "$conf")
install_driver
[ "$(cat "$conf")" = "$edited" ] || fail "a reinstall replaced the edited configuration"
grep -q '^Keeping: .*pdfdriver.conf' <(sed 's/^-- //' "$log") ||
  fail "a reinstall does not say that it kept the edited configuration"

# Still the default of an earlier version: upgraded to this version's default.
printf '# an earlier default\n' | tee -a "$table" >> "$stage/usr/share/velmora/velmora.convs.default"
install_driver
cmp -s "$table" "$stage/usr/share/velmora/velmora.convs.default" ||
  fail "an unedited earlier conversion table was not upgraded"
if grep -q 'an earlier default' "$table"; then fail "the earlier conversion table was kept"; fi
echo "install_test: ok"
