#!/usr/bin/env bash
# Fails when a Windows executable lacks ASLR or DEP, has a section that is both writable and executable,
# or (when it has symbols) lacks the stack protector or fortified calls.
# Usage: check-pe.sh OBJDUMP FILE.exe...
set -u
objdump=$1
shift
status=0
for exe in "$@"; do
  header=$("$objdump" -p "$exe") || { echo "$exe: cannot read the PE header"; status=1; continue; }
  dll=$(printf '%s\n' "$header" | awk '/^DllCharacteristics/ {print $2}')
  flags=$((16#${dll:-0}))
  (( flags & 0x40 )) || { echo "$exe: no DYNAMIC_BASE (ASLR)"; status=1; }
  (( flags & 0x100 )) || { echo "$exe: no NX_COMPAT (DEP)"; status=1; }
  # objdump -h prints each section's flags on the line after it.
  wx=$("$objdump" -h "$exe" | awk 'prev && /CODE/ && !/READONLY/ {print name} {prev = ($1 ~ /^[0-9]+$/); name = $2}')
  if [ -n "$wx" ]; then
    echo "$exe: writable and executable section(s): $wx"
    status=1
  fi
  # The compiler's checks leave their run-time helpers behind: the stack protector's guard and the
  # fortified copies. A stripped file has no symbols to tell, and is not judged on them.
  symbols=$("${objdump%objdump}nm" "$exe" 2>/dev/null || true)
  checked="no symbols to check the compiler's protections"
  if [ -n "$symbols" ]; then
    checked="stack protector and fortified calls"
    printf '%s\n' "$symbols" | grep -q '__stack_chk_guard$' || { echo "$exe: no stack protector"; status=1; }
    printf '%s\n' "$symbols" | grep -qE '__(memcpy|memmove|memset|strcpy|strcat)_chk$' ||
      { echo "$exe: no fortified calls (_FORTIFY_SOURCE)"; status=1; }
  fi
  [ $status -eq 0 ] && echo "$exe: DllCharacteristics 0x$dll, no W+X section, $checked"
done
exit $status
