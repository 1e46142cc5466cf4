#!/bin/bash
# Installs the Debian packages built by dpkg-buildpackage, checks that CUPS finds the PPDs and makes
# a queue with one, then purges them and checks that no file of theirs is left.
# Needs root and a full package build (not run by CI); see README.md, "Packages":
#   sudo bash tests/packaging/check_packages.sh [FOLDER_WITH_THE_DEBS]   (default /tmp/velmora-debs)
set -euo pipefail

debs=${1:-/tmp/velmora-debs}
queue=VQTEST
# cups-driverd names the PPDs under /usr/share/ppd "lsb/usr/<path below it>".
model=lsb/usr/velmora/velmora-sample.ppd
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root"
driver=$(ls -t "$debs"/velmora-pdfdriver_*.deb 2>/dev/null | head -n 1)
dialog=$(ls -t "$debs"/velmora-print_*.deb 2>/dev/null | head -n 1)
app=$(ls -t "$debs"/velmora-printer-app_*.deb 2>/dev/null | head -n 1)
[ -n "$driver" ] && [ -n "$dialog" ] && [ -n "$app" ] ||
  fail "no velmora-pdfdriver/velmora-print/velmora-printer-app .deb in $debs"
for pkg in velmora-pdfdriver velmora-print velmora-printer-app; do
  if dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null | grep -qv '^not-installed$'; then
    fail "$pkg is installed already: purge it first (its files would not tell this run's)"
  fi
done

# Every path the packages ship, and the folders made after installation, to look for after purging.
paths=$( { dpkg-deb -c "$driver"; dpkg-deb -c "$dialog"; dpkg-deb -c "$app"; } | awk '{print substr($6, 2)}' |
         grep -v '^/$' | sed 's,/$,,')
own_dirs="/etc/velmora /var/lib/velmora /usr/share/velmora /usr/lib/$multiarch/velmora
  /usr/share/ppd/velmora /usr/share/doc/velmora-pdfdriver /usr/share/doc/velmora-print
  /usr/share/doc/velmora-printer-app /etc/default/velmora-printer-app"

# A scheduler for lpinfo and lpadmin: the system's when it runs, else one started (and stopped) here.
cupsd_pid=
cleanup() {
  lpadmin -x "$queue" 2>/dev/null || true
  [ -z "${group:-}" ] || groupdel "$group" 2>/dev/null || true
  if [ -n "$cupsd_pid" ]; then kill "$cupsd_pid" 2>/dev/null || true; wait "$cupsd_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
  cupsd -f &
  cupsd_pid=$!
  for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q 'is running' && break; sleep 0.2; done
  lpstat -r | grep -q 'is running' || fail "cupsd did not start"
fi

echo "== install"
dpkg -i "$driver" "$dialog" "$app"

echo "== installed files"
filter=/usr/lib/cups/filter/JobFilter
[ "$(stat -c '%a %U' "$filter")" = "755 root" ] || fail "$filter is not 0755 root"
for f in /etc/velmora/pdfdriver.conf /etc/velmora/velmora.convs; do
  dpkg-query -W -f='${Conffiles}\n' velmora-pdfdriver | grep -q " $f " || fail "$f is no conffile"
done
grep -q '^job_copy_flag_path = /etc/velmora/vqjobcopy' /etc/velmora/pdfdriver.conf ||
  fail "the job-copy switch is not a Linux path"
for f in /usr/bin/secblob /usr/bin/jobstream-inspect /usr/bin/xppd-cache /usr/bin/velmora-print \
         /usr/bin/velmora-printer-app \
         /usr/lib/"$multiarch"/velmora/pde/FeaturesPlugin.so /usr/lib/"$multiarch"/velmora/pde/AccountPlugin.so; do
  [ -e "$f" ] || fail "$f missing"
  ! ldd "$f" | grep -q 'not found' || fail "$f: libraries not found"
done
for p in secblob jobstream-inspect xppd-cache velmora-print velmora-printer-app; do
  man -w "$p" >/dev/null || fail "no man page for $p"
done
# The printer application's service is installed but left for the administrator to enable.
[ -e /lib/systemd/system/velmora-printer-app.service ] || fail "no velmora-printer-app.service"
velmora-printer-app --help | grep -q server || fail "velmora-printer-app does not run"
[ $(( 0$(stat -c '%a' /var/lib/velmora) & 02 )) -eq 0 ] || fail "/var/lib/velmora is writable by others"
# The post-install step gives the preference folder the configured admin_group when it exists.
group=vqtestadm$$
groupadd "$group"
echo "admin_group = $group" >> /etc/velmora/pdfdriver.conf
dpkg-reconfigure -fnoninteractive velmora-pdfdriver
[ "$(stat -c '%a %G' /var/lib/velmora)" = "2775 $group" ] || fail "/var/lib/velmora has not the group $group"
groupdel "$group"; group=
printf 'secret\n' | secblob storage-encrypt | secblob storage-decrypt | grep -qx secret ||
  fail "secblob does not round-trip with the installed configuration"

echo "== lpinfo -m"
lpinfo -m | grep velmora
for ppd in velmora-sample velmora-features velmora-account; do
  lpinfo -m | grep -q "^lsb/usr/velmora/$ppd.ppd " || fail "lpinfo -m does not list $ppd.ppd"
done

echo "== lpadmin"
lpadmin -p "$queue" -E -v socket://127.0.0.1:9100 -m "$model"
lpstat -p "$queue" | grep -q enabled || fail "queue $queue not enabled"
grep -q 'JobFilter' "/etc/cups/ppd/$queue.ppd" || fail "queue $queue has not the driver's PPD"
lpadmin -x "$queue"

echo "== purge"
# What an administrator leaves after installation: the job-copy switch and remembered values.
touch /etc/velmora/vqjobcopy /var/lib/velmora/any-user.prefs
dpkg --purge velmora-printer-app velmora-print velmora-pdfdriver
left=$(for p in $paths $own_dirs; do [ -e "$p" ] || [ -L "$p" ] && echo "$p"; done |
       grep -v -x -e /usr -e /usr/bin -e /usr/lib -e "/usr/lib/$multiarch" -e /usr/lib/cups \
         -e /usr/lib/cups/filter -e /usr/share -e /usr/share/doc -e /usr/share/man \
         -e /usr/share/man/man1 -e /usr/share/applications -e /usr/share/ppd -e /etc -e /var \
         -e /var/lib -e /usr/lib/debug -e /usr/lib/debug/.build-id -e /lib -e /lib/systemd \
         -e /lib/systemd/system -e /etc/default || true)
[ -z "$left" ] || fail "left after purge: $left"
echo "OK: installed, listed by lpinfo, queue made, purged without leftovers"
