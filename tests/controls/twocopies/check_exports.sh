#!/bin/sh
# check_exports.sh NM ENTRY PLUGIN...
#
# Fails unless every PLUGIN exports ENTRY and nothing else from its dynamic symbol table, apart
# from the symbols the linker itself adds to every shared object. A plug-in that exports more
# would let two plug-ins in one dialog bind to each other's copy of the shared code.
set -u
set -f  # symbol names are split on white space but never globbed

if [ "$#" -lt 3 ]; then
  echo "usage: $0 NM ENTRY PLUGIN..." >&2
  exit 2
fi
nm=$1
entry=$2
shift 2

# Added by the linker, not by our code: section start/end markers and the init/fini stubs.
allowed="$entry _init _fini __bss_start _edata _end"

status=0
for plugin in "$@"; do
  ok=yes
  if [ ! -f "$plugin" ]; then
    echo "FAIL $plugin: no such file" >&2
    status=1
    continue
  fi
  # A failing nm must not read as "no symbols".
  if ! symbols=$("$nm" -D --defined-only "$plugin"); then
    echo "FAIL $plugin: $nm could not read it" >&2
    status=1
    continue
  fi
  # Lines are "address type name"; the name is the last field.
  names=$(printf '%s\n' "$symbols" | awk 'NF >= 2 { print $NF }')
  found_entry=no
  for name in $names; do
    case " $allowed " in
      *" $name "*) [ "$name" = "$entry" ] && found_entry=yes ;;
      *)
        echo "FAIL $plugin exports $name" >&2
        ok=no
        ;;
    esac
  done
  if [ "$found_entry" = no ]; then
    echo "FAIL $plugin does not export $entry" >&2
    ok=no
  fi
  if [ "$ok" = yes ]; then
    echo "ok $plugin: exports only $entry"
  else
    status=1
  fi
done
exit "$status"
