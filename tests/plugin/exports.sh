#!/usr/bin/env bash
# exports.sh OBJDUMP MODULE: the module exports its six entry points and nothing else, and needs only system libraries.
set -euo pipefail
objdump=$1 module=$2
entry_points=(QLB2RegisterPlugin QLB2RegisterComponent QLB2GetClassFactory QLB2CanUnloadNow QLB2Startup QLB2Shutdown)
headers=$("$objdump" -p "$module")

if grep -q 'file format pei-' <<<"$headers"; then
    # The name table gives each export's ordinal less the base.
    grep -qE '^Ordinal Base\s+1$' <<<"$headers"
    exported=$(sed -nE '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s+\[ *([0-9]+)\] (.*)/\1 \2/p' <<<"$headers" | sort -n)
    expected=$(printf '%s\n' "${entry_points[@]}" | nl -v0 -w1 -s' ')
    foreign=$(sed -n 's/.*DLL Name: //p' <<<"$headers" | grep -viE '^(kernel32|msvcrt)\.dll$' || true)
else
    exported=$("$objdump" -T "$module" | awk '/^[0-9a-f]+ / && !/\*UND\*/ { print $NF }' | sort)
    expected=$(printf '%s\n' "${entry_points[@]}" | sort)
    foreign=$(awk '$1 == "NEEDED" { print $2 }' <<<"$headers" | grep -vE '^(libstdc\+\+|libgcc_s|libm|libc|ld-linux.*|lib[a-z]+san)\.so' || true)
fi

diff <(echo "$expected") <(echo "$exported")
[[ -z $foreign ]] || { echo "needs $foreign"; exit 1; }
