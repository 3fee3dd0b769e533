#!/usr/bin/env bash
# The figures that docs/input.md, docs/reports.md and the README quote from runs, run again
# through the host program: each check runs its input (a file of examples/ or
# tests/run/fixtures/, or one of them with a value changed), compares the value read from
# the run's files with the figure to the digits quoted, and, where the value is worked out
# independently (a hand calculation, a closed form, equilibrium), with that too; and it
# checks that the document still quotes the figure, so that a document and its run cannot
# drift apart unseen.
# Arguments: the source folder and the host program trelk.
set -u
src="$1"
trelk="$2"
input="$src/docs/input.md"
reports="$src/docs/reports.md"
readme="$src/README.md"
fx="$src/tests/run/fixtures"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/trelk_figures.XXXXXX")" || exit 1
trap 'rm -rf "$tmp"' EXIT
fail=0

bad() {
  echo "$*"
  fail=1
}

# run NAME INPUT: runs INPUT in the run folder $tmp/NAME (as NAME.inp); the exit status is
# left in $st. A second run of the same NAME runs in the same folder.
run() {
  mkdir -p "$tmp/$1"
  [ "$2" = "$tmp/$1/$1.inp" ] || cp "$2" "$tmp/$1/$1.inp"
  "$trelk" -d "$tmp/$1" "$tmp/$1/$1.inp" >"$tmp/$1.out" 2>&1
  st=$?
}

# quotes DOC TEXT: the document holds TEXT (its lines joined, so that a figure and its
# words may run over a line end).
quotes() {
  local needle
  needle="$(printf '%s' "$2" | tr -s ' ')"
  tr '\n' ' ' <"$1" | tr -s ' ' | grep -qF -- "$needle" || bad "$(basename "$1") does not quote \"$2\""
}

# same LABEL GOT WANT: the strings are equal.
same() {
  [ "$2" = "$3" ] || bad "$1: the run gives $2, the documents quote $3"
}

# near LABEL A B REL: |A - B| <= REL * |B|.
near() {
  awk -v a="$2" -v b="$3" -v r="$4" 'BEGIN { d = a - b; if (d < 0) d = -d; m = b < 0 ? -b : b; exit !(d <= r * m) }' ||
    bad "$1: $2 is not within $4 (relative) of $3"
}

# numbers FILE KEY [N]: field N (all fields when N is 0 or absent) of the first line of
# numbers after the first line that holds KEY.
numbers() {
  awk -v key="$2" -v n="${3:-0}" '
    found && $1 ~ /^[-+]?[0-9.]/ { if (n > 0) print $n; else print; exit }
    index($0, key) { found = 1 }' "$1"
}

# ---------------------------------------------------------------------------------------
# docs/input.md, section 2: the embedded cap given as springs. The group of
# embedded_member_group4.dat, and the same input with control value 3 = 0 (its
# embedded-cap record removed): the cap moves less along Y with the cap's soil resistance.
run member "$fx/embedded_member_group4.dat"
y1="$(numbers "$tmp/member/member.res" "DISPLACEMENT OF GROUPED PILE FOUNDATION AT ORIGIN" 2)"
same "embedded cap as springs, cap Y" "$y1" "0.0169210"
sed -e '4s/^1 3 2 /1 3 0 /' -e '7d' "$fx/embedded_member_group4.dat" >"$tmp/free.dat"
run free "$tmp/free.dat"
y0="$(numbers "$tmp/free/free.res" "DISPLACEMENT OF GROUPED PILE FOUNDATION AT ORIGIN" 2)"
same "the same without the embedment, cap Y" "$y0" "0.0180151"
quotes "$input" "moves 0.0169210 in along Y, against 0.0180151 in"

# docs/input.md, "Further examples": the solving run of the cap slab alone (no model
# written before) ends with the file-error status and a log line naming the option 2.
run slab_alone "$fx/cap_slab.dat"
same "cap slab solved without its model, status" "$st" "102"
grep -qF "RUN THIS INPUT WITH THE CAP-SLAB OPTION 2" "$tmp/slab_alone/slab_alone.log" ||
  bad "cap slab solved without its model: the log does not name the option 2"
quotes "$input" "Run alone, the second ends with the file-error status 102"

# docs/reports.md, slab listing: a pile whose head lies outside the slab (pile 4 of
# cap_slab_model.dat moved to Y = Z = 2.5 m, beyond the 4 m slab) makes the slab solution
# fail, with the line of the listing that names its pile point.
sed 's/^0.0 1.5 1.5 0.0 90.0 0.0 0.0$/0.0 2.5 2.5 0.0 90.0 0.0 0.0/' "$fx/cap_slab_model.dat" >"$tmp/outside_model.dat"
run outside "$tmp/outside_model.dat"
same "pile outside the slab, the model run" "$st" "0"
sed '4s/^2 3 0 2 /2 3 0 1 /' "$tmp/outside_model.dat" >"$tmp/outside/outside.inp"
run outside "$tmp/outside/outside.inp"
same "pile outside the slab, the solving run" "$st" "106"
grep -qF "*** PILE POINT RECORD    4: NO ELEMENT CONTAINS THE POINT" "$tmp/outside/outside.slt" ||
  bad "pile outside the slab: the listing does not name pile point 4"
quotes "$reports" "PILE POINT RECORD    4: NO ELEMENT CONTAINS THE POINT"
quotes "$reports" "the run ends with status 106"

# docs/input.md, axes and signs: with the axial switch (settings C value 7) the axial
# part of a distributed load in global axes is carried to the pile heads and added to the
# load at the cap origin (TABLE L of the results; the echo's TABLE C keeps the load given):
# two rows of three piles battered 15 degrees, 5 kN/m along global Y over their 18 m: along
# Y the heads carry 100 + 6 x 5 x 18 x sin^2(15 deg) = 136.173 kN.
run dload "$fx/dload_axial_planar.dat"
same "distributed load, status" "$st" "0"
same "distributed load, TABLE C" "$(numbers "$tmp/dload/dload.ech" "EQUIVALENT CONCENTRATED LOAD AT ORIGIN" 2)" "100.000"
fy="$(numbers "$tmp/dload/dload.res" "EQUIVALENT CONCENTRATED LOAD AT ORIGIN" 2)"
same "distributed load, TABLE L" "$fy" "136.173"
hand="$(awk 'BEGIN { s = sin(15 * atan2(1, 1) / 45); printf "%.6f", 100 + 6 * 5 * 18 * s * s }')"
near "distributed load, TABLE L against the hand calculation" "$fy" "$hand" 1e-5
heads="$(awk '/PILE TOP DISP. AND REACT. GLOBAL/ { getline; s += 3 * $5 } END { printf "%.6f", s }' "$tmp/dload/dload.tab")"
near "distributed load, the head forces along Y" "$heads" "$hand" 1e-4
quotes "$input" "carry 136.173 kN along Y at their heads"

# docs/reports.md, stiffness: the matrix of a flexibility estimation (the inverse of the
# secant flexibility columns) is not symmetric; examples/flexibility.inp at factor 1.0.
run flex "$src/examples/flexibility.inp"
kmat="$(awk '/N:    2  FACTOR :    1.0000/ { on = 1; getline; next } on && NF == 7 { print; if (++n == 6) exit }' "$tmp/flex/flex.res")"
k26="$(echo "$kmat" | awk 'NR == 2 { print $7 }')"
k62="$(echo "$kmat" | awk 'NR == 6 { print $3 }')"
k16="$(echo "$kmat" | awk 'NR == 1 { print $7 }')"
k61="$(echo "$kmat" | awk 'NR == 6 { print $2 }')"
same "flexibility estimation, K(Y, about Z)" "$k26" "35244.0"
same "flexibility estimation, K(about Z, Y)" "$k62" "37159.2"
same "flexibility estimation, K(X, about Z)" "$k16" "34179.7"
awk -v v="$k61" 'BEGIN { exit !(v < 1e-6 && v > -1e-6) }' || bad "flexibility estimation: K(about Z, X) = $k61, not 0"
quotes "$reports" "35244.0 kip/rad"
quotes "$reports" "37159.2 kip-in/in"
quotes "$reports" "34179.7 kip/rad"

# docs/input.md and docs/reports.md, the stiffness at rest (load level 0): the axial
# spring of a pile at rest is the slope of its load-settlement curve's segment that ends
# at the origin from the pull side: K(X, X) of the four vertical piles is four times it.
run rest "$fx/stiffness_at_rest_group4.dat"
same "at rest, status" "$st" "0"
kxx="$(awk '/EQV. STIFFNESS MATRIX AT ORIGIN/ { getline; print $1; exit }' "$tmp/rest/rest.eqm")"
slopes="$(awk '/AXIAL LOAD-DISPLACEMENT CURVES/ { on = 1; next } on && NF == 3 && $1 != 1 { p[$1] = $2; d[$1] = $3 }
               on && /TORQUE/ { exit }
               END { for (i = 2; i in p; i++) if (d[i] == 0) { printf "%.5E %.5E", p[i - 1] / d[i - 1], p[i + 1] / d[i + 1]; exit } }' \
            "$tmp/rest/rest.plt")"
pull="${slopes% *}"
push="${slopes#* }"
same "at rest, K(X, X) of the group" "$kxx" "5.93400E+06"
same "at rest, the pull-side slope" "$pull" "1.48350E+06"
same "at rest, the push-side slope" "$push" "2.02637E+06"
near "at rest, K(X, X) against four pull-side slopes" "$kxx" "$(awk -v s="$pull" 'BEGIN { print 4 * s }')" 1e-5
quotes "$input" "1.48350E+06 lb/in"
quotes "$input" "2.02637E+06 lb/in"
quotes "$input" "5.93400E+06 lb/in"

# docs/input.md, settings B: the lateral stiffness at rest in soft clay follows the pile
# tolerance, the stiffness at a load level hardly. The soft-clay group at the tolerances
# 1e-4 to 1e-7 in: K(Y, Y) at level 0 and at level 1.
for tol in 0.0001 0.00001 0.000001 0.0000001; do
  sed "10s/^0.0001 0.00001 0.25 0.01$/0.0001 $tol 0.25 0.01/" "$fx/stiffness_at_rest_softclay.dat" >"$tmp/clay.dat"
  run "clay$tol" "$tmp/clay.dat"
  same "soft clay at tolerance $tol, status" "$st" "0"
  row="$(awk '/EQV. STIFFNESS MATRIX AT ORIGIN/ { getline; getline; printf "%s%s", sep, $2; sep = " " }' "$tmp/clay$tol/clay$tol.eqm")"
  case "$tol" in
    0.0001) label=1e-4 want="7.62957E+06 2.09586E+06" ;;
    0.00001) label=1e-5 want="2.14971E+07 2.13126E+06" ;;
    0.000001) label=1e-6 want="5.84584E+07 2.14050E+06" ;;
    *) label=1e-7 want="1.47334E+08 2.14155E+06" ;;
  esac
  same "soft clay at tolerance $tol, K(Y, Y) at levels 0 and 1" "$row" "$want"
  quotes "$input" "| $label | ${want% *} | ${want#* } |"
done

# docs/input.md, section 10: soft clay (code 1) takes J = 0.5: example 2 with its clay
# layer as code 13 (J given: the file's 0.5) gives the same results, with J = 0.25 others.
sec10() { sed '/^SECTION 10/,/^SECTION 13/'"$1" "$src/examples/rows3_si.inp"; }
run j_code1 "$src/examples/rows3_si.inp"
sec10 's/^1 1$/1 13/' >"$tmp/j13.dat"
run j_code13 "$tmp/j13.dat"
sec10 's/^1 1$/1 13/; s/ 0\.02 0\.5 / 0.02 0.25 /' >"$tmp/j25.dat"
run j_quarter "$tmp/j25.dat"
grep -q "^1 13$" "$tmp/j13.dat" || bad "soft clay J: the layer code was not changed"
tables() { awk '/COMPUTATION RESULTS/ { on = 1 } on' "$tmp/$1/$1.tab"; }  # the tables after the banner and date
[ "$(tables j_code1)" = "$(tables j_code13)" ] ||
  bad "soft clay J: code 1 and code 13 with J = 0.5 give different result tables"
[ "$(tables j_code1)" = "$(tables j_quarter)" ] &&
  bad "soft clay J: J = 0.25 gives the results of J = 0.5"
quotes "$input" "Soft clay (code 1) takes J = 0.5"

# docs/input.md, axes and signs: the pile axes of a battered pile. examples/battered_group.inp:
# the cap turns by -4.5765E-05 rad about Z; in pile axes piles 1 (ALPHA 180) and 2
# (ALPHA 0) turn by +4.5765E-05 and -4.5765E-05 about z; the along-pile moment at the
# head is the negative of the pile-axes head moment about z.
run battered "$src/examples/battered_group.inp"
res="$tmp/battered/battered.res"
pile_block() { awk -v p="$1" '/\* PILE GROUP \*/ { on = ($5 == p) } on' "$res"; }
for p in 1 2; do
  blk="$(pile_block "$p")"
  grz="$(echo "$blk" | awk '/THE GLOBAL STRUCTURAL/ { on = 1 } on && /^ *-?[0-9]/ { print $6; exit }')"
  lrz="$(echo "$blk" | awk '/THE PILE COORDINATE SYSTEM/ { on = 1 } on && /^ *-?[0-9]/ { print $6; exit }')"
  lmz="$(echo "$blk" | awk '/THE PILE COORDINATE SYSTEM/ { on = 1 } on && /^ *-?[0-9]/ { if (++n == 2) { print $6; exit } }')"
  m0="$(echo "$blk" | awk '/\*\*\*\*\*\*\*\*\*\*/ { getline; print $3; exit }')"
  same "battered pile $p, global rotation about Z" "$grz" "-4.5765E-05"
  case "$p" in
    1) same "battered pile 1 (ALPHA 180), rotation about z" "$lrz" "4.5765E-05"
       same "battered pile 1, head moment about z" "$lmz" "-297.84"
       same "battered pile 1, along-pile moment at the head" "$m0" "297.84" ;;
    2) same "battered pile 2 (ALPHA 0), rotation about z" "$lrz" "-4.5765E-05"
       same "battered pile 2, head moment about z" "$lmz" "54.140"
       same "battered pile 2, along-pile moment at the head" "$m0" "-54.140" ;;
  esac
done
# ALPHA turns the pile axes of a vertical pile too, and no global result: example 1 with
# ALPHA 180 for pile 1.
sed 's/^0.0 -3.0 -3.0 0.0 90.0 0.0 0.0$/0.0 -3.0 -3.0 180.0 90.0 0.0 0.0/' "$src/examples/group4.inp" >"$tmp/alpha.dat"
grep -q "^0.0 -3.0 -3.0 180.0 90.0" "$tmp/alpha.dat" || bad "ALPHA 180: pile 1 was not changed"
run alpha "$tmp/alpha.dat"
run group4 "$src/examples/group4.inp"
local_y() { awk '/LOCAL AXES/ { on = 1 } on && /^ *-?[0-9]/ { print $2; exit }' "$tmp/$1/$1.res"; }
same "vertical pile 1 with ALPHA 180, pile-axes y" "$(local_y alpha)" "-0.031678"
same "vertical pile 1 with ALPHA 0, pile-axes y" "$(local_y group4)" "0.031678"
# The global results: the cap and the global head rows, to round-off (1e-9 of the largest
# value of their row).
globals() { awk '/COMPUTATION RESULTS/ { on = 1 } on && (/GLOBAL/ || /DISPLACEMENT OF PILE CAP/) { getline; print }' "$tmp/$1/$1.tab"; }
paste -d '|' <(globals alpha) <(globals group4) | awk -F'|' '
  { n = split($1, a, " "); split($2, b, " "); m = 0
    for (i = 1; i <= n; i++) { v = b[i] < 0 ? -b[i] : b[i]; if (v > m) m = v }
    for (i = 1; i <= n; i++) { d = a[i] - b[i]; if (d < 0) d = -d; if (d > 1e-9 * m) bad = 1 } rows++ }
  END { exit bad || rows < 5 }' || bad "vertical pile 1 with ALPHA 180: the global results differ from example 1's"
quotes "$input" "−0.031678 in against 0.031678 in"
quotes "$input" "+4.5765E-05 rad about z for piles 1 and 4 (ALPHA 180) and -4.5765E-05 for piles 2 and 3"
quotes "$input" "+297.84 kip-in for pile 1 and -54.140 for pile 2"

# docs/reports.md, envelopes: taken value by value; the minimum envelope's load row of
# envelope_group4.dat (case 1: 400 kips, 20 kips, 10 kip-in; case 2: 300, -10, 50) mixes
# the cases.
run envelope "$fx/envelope_group4.dat"
env="$(awk '/^LOAD CASE ENV : 1/ { on = 1 } on && /EQUIVALENT CONCENTRATED LOAD AT ORIGIN/ { getline; print $1, $2, $6; exit }' \
         "$tmp/envelope/envelope.tab")"
same "minimum envelope, the load row (X, Y, about Z)" "$env" "300000.000 -10000.0000 10000.0000"
quotes "$reports" "300 kips down and -10 kips along Y of case 2 with the 10 kip-in about Z of case 1"

# docs/input.md, the single fixed-head pile: the lateral solution includes the pile's axial
# force. The same pile under 200 kips of compression as well: the head deflection grows by
# beta / lambda, lambda^2 = beta^2 - P / (4 EI), the closed form of a long beam-column on
# an elastic foundation with its head held against rotation.
sed 's/^0.0 0.0 0.0 10000.0 0.0 0.0$/0.0 200000.0 0.0 10000.0 0.0 0.0/' "$src/examples/single_fixed_head.inp" >"$tmp/pdelta.dat"
grep -q "^0.0 200000.0 0.0 10000.0" "$tmp/pdelta.dat" || bad "P-delta: the axial load was not added"
run fixed "$src/examples/single_fixed_head.inp"
run pdelta "$tmp/pdelta.dat"
d0="$(numbers "$tmp/fixed/fixed.res" "DISPLACEMENT OF GROUPED PILE FOUNDATION AT ORIGIN" 2)"
d1="$(numbers "$tmp/pdelta/pdelta.res" "DISPLACEMENT OF GROUPED PILE FOUNDATION AT ORIGIN" 2)"
same "fixed head under 200 kips, head deflection" "$d1" "0.0739965"
ratio="$(awk 'BEGIN { EI = 29.0e6 * 731.9; k = 100.0 * 16.0; b2 = sqrt(k / EI) / 2;
                      printf "%.6f", sqrt(b2 / (b2 - 200000.0 / (4 * EI))) }')"
near "fixed head under 200 kips, deflection ratio against the closed form" \
  "$(awk -v a="$d1" -v b="$d0" 'BEGIN { print a / b }')" "$ratio" 2e-5
quotes "$input" "0.0739965 in"
quotes "$input" "$ratio"

# docs/input.md, target deflection: a run of a point that reaches only part of its load
# ends the point (status 2), no smaller factor tried; stiffness_group4.dat with a target
# of 0.5 in per unit level.
sed '25s/^0.02$/0.5/' "$fx/stiffness_group4.dat" >"$tmp/target.dat"
run target "$tmp/target.dat"
sta="$(awk '/POINT :    1\/   2/ { on = 1 } on' "$tmp/target/target.sta" | sed -n '6,8p')"
same "target point 1 ending at part of its load" "$(echo "$sta" | tr -s ' ' | tr '\n' '|')" \
  " STIFFNESS ESTIMATION, ITER : 2 FACTOR : 16.62427| 2 SOLUTION AT 32.81 % OF THE TOTAL LOAD| STIFFNESS ESTIMATION, POINT : 2/ 2 FACTOR : 1.00000|"
grep -q "^ *-1   N:    1  FACTOR :    0.5000" "$tmp/target/target.tab" || bad "target point 1: no failed-point row in the result tables"
quotes "$input" "FACTOR : 16.62427"
quotes "$input" "2 SOLUTION AT 32.81 % OF THE TOTAL LOAD"

# README: the two arguments of ITRELK are the header's.
for key in KEY1 KEY2; do
  v="$(sed -n "s/^#define TRELK_HOST_$key \([0-9]*\)$/\1/p" "$src/include/trelk.h")"
  [ -n "$v" ] || bad "include/trelk.h defines no TRELK_HOST_$key"
  quotes "$readme" "TRELK_HOST_$key ($v)"
done

# README, the console's warnings: the example with its vertical load written "6,000" (two
# values, 6 and 0) completes, and trelk prints its one warning, the value left over.
sed 's/^400000.0 20000.0 /6,000 20000.0 /' "$src/examples/group4.inp" >"$tmp/w.inp"
run w "$tmp/w.inp"
same "the 6,000 input, status" "$st" "0"
said="$(grep -A1 '^the run wrote 1 warning into the runtime log ' "$tmp/w.out" | sed -n 2p)"
same "the 6,000 input, the warning on the console" "$said" \
  "     WARNING: LINE 17 OF THE INPUT DATA FILE HOLDS VALUES AFTER THE END OF ITS RECORD, IGNORED: 0.0"
quotes "$readme" "the run wrote 1 warning into the runtime log ./w/w.log: $said"
exit $fail
