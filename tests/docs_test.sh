#!/usr/bin/env bash
# The user documentation keeps up with the code: docs/input.md has a heading
# "## Section N: NAME" for the control record and for every section that the input reader
# reads (the section readers' declarations name them), and docs/reports.md names every
# file of the file set that the host program trelk names (its table of extensions).
# Argument: the source folder.
set -u
src="$1"
fail=0
doc="$src/docs/input.md"
reports="$src/docs/reports.md"
decl="$(grep -rl --include='*.hpp' 'void READSEC2(' "$src/src" | head -1)"
[ -n "$decl" ] || { echo "the declarations of the section readers were not found under $src/src"; exit 1; }
sections="$(sed -n 's|^void READSEC\([0-9]*\)(.*// *\(.*[^ ]\) *$|\1:\2|p' "$decl")"
[ "$(printf '%s\n' "$sections" | grep -c .)" -ge 21 ] ||
  { echo "fewer than 21 section readers declared in $decl:"; printf '%s\n' "$sections"; exit 1; }
while IFS=: read -r n name; do
  if ! grep -qix "## Section $n: $name" "$doc"; then
    echo "docs/input.md has no heading \"## Section $n: $name\""
    fail=1
  fi
done <<<"1:control record
$sections"

exts="$(sed -n 's|^ *{[0-9]*, "\(\.[a-z]*\)", ".*|\1|p' "$src/cli/runfiles.hpp")"
[ "$(printf '%s\n' "$exts" | grep -c .)" -ge 23 ] || { echo "the file kinds of cli/runfiles.hpp were not found"; exit 1; }
for e in $exts; do
  if ! grep -qF "NAME$e" "$reports"; then
    echo "docs/reports.md does not name NAME$e"
    fail=1
  fi
done
exit $fail
