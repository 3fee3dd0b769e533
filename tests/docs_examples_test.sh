#!/usr/bin/env bash
# The inputs shown in docs/input.md run as they stand: every fenced block marked `trelk`
# is cut out of the document verbatim and run through the host program, which must end
# with status 0 and every analysis of the status file completed (a cap-slab example whose
# model-writing run examples/NAME_model.inp exists after that run, in the same folder). A block headed by the
# marker <!-- examples/NAME.inp --> is that example file with notes: without its notes
# (everything from a `!` on) it must equal the file, and every file of examples/ must
# be named in the document. The table of load types must give the names the engine prints: each
# code is run through the echo (the case marked not to be analysed) and its name looked
# up in TABLE C.
# Arguments: the source folder and the host program trelk.
set -u
src="$1"
trelk="$2"
doc="$src/docs/input.md"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/trelk_docs.XXXXXX")" || exit 1
trap 'rm -rf "$tmp"' EXIT
fail=0

# Cut the blocks: block k into $tmp/block_k.inp, its marker (or nothing) into
# $tmp/block_k.name.
awk -v dir="$tmp" '
  /^<!-- examples\/[^ ]*\.inp -->$/ { mark = $2; next }
  /^```trelk$/ { k++; out = dir "/block_" k ".inp"; printf "%s", "" > out;
                 print mark > (dir "/block_" k ".name"); mark = ""; inblock = 1; next }
  /^```$/ && inblock { inblock = 0; close(out); next }
  inblock { print > out; next }
  NF { mark = "" }
' "$doc"

blocks=("$tmp"/block_*.inp)
[ -e "${blocks[0]}" ] || { echo "docs/input.md shows no input block (\`\`\`trelk)"; exit 1; }

# Every analysis of a status file completed: its status lines (a code right-aligned in
# five columns) all read "    1 ANALYSIS COMPLETED".
all_completed() {
  awk '/^ *[0-9]+ / { if ($0 !~ /^    1 ANALYSIS COMPLETED/) bad = 1; n++ }
       END { exit (bad || n == 0) }' "$1"
}

# The model-writing run of a cap-slab example: examples/NAME_model.inp is examples/NAME.inp
# with control value 4 = 2 (and its own second title line). It runs first, under the
# block's name in the block's run folder, as a user runs the same input twice, and must
# write the slab model (status 0, the runtime log saying so, NAME.sfe and NAME.skw there).
model_first() {  # block file, its example (examples/NAME.inp), run folder
  local model="$src/${2%.inp}_model.inp"
  [ -f "$model" ] || return 0
  local want
  want="$(sed '4s/^\([^ ]* [^ ]* [^ ]*\) [^ ]* /\1 2 /' "$src/$2" | sed 2d)"
  if [ "$(sed 2d "$model")" != "$want" ]; then
    echo "${model#$src/} is not ${2} with control value 4 = 2 (its second title line aside)"
    fail=1
  fi
  local k pre
  k="$(basename "$1" .inp)"
  pre="$tmp/pre_$k"
  mkdir -p "$pre"
  cp "$model" "$pre/$k.inp"
  "$trelk" -d "$3" "$pre/$k.inp" >"$tmp/$k.model.out" 2>&1
  local st=$?
  if [ "$st" -ne 0 ] || ! grep -q "CAP SLAB MODEL WRITTEN: " "$3/$k.log" || [ ! -s "$3/$k.sfe" ] || [ ! -s "$3/$k.skw" ]; then
    echo "docs/input.md, ${model#$src/}: the model-writing run (status $st) did not write the slab model"
    tail -5 "$tmp/$k.model.out"
    fail=1
  fi
}

for b in "${blocks[@]}"; do
  k="$(basename "$b" .inp)"
  name="$(cat "$tmp/$k.name")"
  label="${name:-input block ${k#block_}}"
  [ -n "$name" ] && model_first "$b" "$name" "$tmp/run_$k"
  "$trelk" -d "$tmp/run_$k" "$b" >"$tmp/$k.out" 2>&1
  st=$?
  if [ "$st" -ne 0 ]; then
    echo "docs/input.md, $label: trelk ends with status $st"
    tail -5 "$tmp/$k.out"
    fail=1
  elif ! all_completed "$tmp/run_$k/$k.sta"; then
    echo "docs/input.md, $label: not every analysis completed:"
    cat "$tmp/run_$k/$k.sta"
    fail=1
  fi
  if [ -n "$name" ]; then
    if [ ! -f "$src/$name" ]; then
      echo "docs/input.md shows $name, which does not exist"
      fail=1
    elif ! sed 's/ *!.*$//' "$b" | cmp -s - "$src/$name"; then
      echo "docs/input.md: the block of $name without its notes differs from the file:"
      sed 's/ *!.*$//' "$b" | diff - "$src/$name" | head -10
      fail=1
    fi
  fi
done

for f in "$src"/examples/*.inp; do
  rel="examples/$(basename "$f")"
  if ! grep -qF -e "\`$rel\`" -e "<!-- $rel -->" "$doc"; then
    echo "docs/input.md does not name $rel"
    fail=1
  fi
done

# The load types: the rows "| code | name |" of the table after the line "**Load types**".
table="$(awk '/^\*\*Load types\*\*/ { on = 1; next }
              on && /^\| *-?[0-9]+ *\|/ { print; seen = 1; next }
              on && seen && !/^\|/ { exit }' "$doc")"
[ "$(printf '%s\n' "$table" | grep -c .)" -ge 13 ] || { echo "docs/input.md: no table of load types"; exit 1; }
base="$src/examples/group4.inp"
# group4.inp: line 12 is settings C of its case (load type first), line 13 settings D
# (value 8: the case is not analysed).
[ "$(sed -n 12p "$base")" = "1 0 0 0 0 0 0 0" ] && [ "$(sed -n 13p "$base")" = "2 5 1.0 0 0.0 0.0 0 0 0 0 0" ] ||
  { echo "examples/group4.inp: settings C and D are not on lines 12 and 13"; exit 1; }
check_type() {  # code, name
  local in="$tmp/type_$1.inp"
  sed -e "12s/^1 /$1 /" -e '13s/.*/2 5 1.0 0 0.0 0.0 0 1 0 0 0/' "$base" >"$in"
  "$trelk" -d "$tmp/type_$1" "$in" >/dev/null 2>&1
  if ! grep -qF "LOAD TYPE    : $2" "$tmp/type_$1/type_$1.ech"; then
    echo "load type $1: docs/input.md says \"$2\", the echo prints \"$(grep -o 'LOAD TYPE    : .*' "$tmp/type_$1/type_$1.ech")\""
    fail=1
  fi
}
while IFS='|' read -r _ code name _; do
  code="$(echo "$code" | tr -d ' ')"
  name="$(echo "$name" | sed 's/^ *//; s/ *$//')"
  check_type "$code" "$name"
done <<<"$table"
# Codes beyond the table.
check_type 13 "Special, Sp"
check_type -1 "Special, Sp"
exit $fail
