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

# docs/input.md, "A cap slab": the solving run of the cap slab alone (no model written
# before) ends with the file-error status and a log line naming the option 2.
run slab_alone "$src/examples/cap_slab.inp"
same "cap slab solved without its model, status" "$st" "102"
grep -qF "RUN THIS INPUT WITH THE CAP-SLAB OPTION 2" "$tmp/slab_alone/slab_alone.log" ||
  bad "cap slab solved without its model: the log does not name the option 2"
grep -qF "CAP SLAB: THE SLAB MODEL slab_alone.sfe DOES NOT EXIST OR CANNOT BE READ IN THE RUN FOLDER $(cd "$tmp/slab_alone" && pwd -P)" \
  "$tmp/slab_alone/slab_alone.log" || bad "cap slab solved without its model: the log does not name the run folder"
grep -qF "A SOLVING RUN READS THE SLAB MODEL NAMED AFTER ITS OWN INPUT (slab_alone.inp: slab_alone.sfe) IN ITS OWN RUN FOLDER" \
  "$tmp/slab_alone/slab_alone.log" || bad "cap slab solved without its model: the log does not name the input's name"
quotes "$input" "Run alone, or after the model-writing input was run under its own name"
quotes "$readme" "CAP SLAB: THE SLAB MODEL cap_slab.sfe DOES NOT EXIST OR CANNOT BE READ IN THE RUN FOLDER"

# README and docs/input.md, the cap-slab example run by hand: the model-writing input under
# the solving input's name in its run folder, then the solving input, completes.
mkdir -p "$tmp/byhand/w"
cp "$src/examples/cap_slab_model.inp" "$tmp/byhand/w/cap_slab.inp"
(cd "$tmp/byhand" && "$trelk" -d run/cap_slab w/cap_slab.inp >/dev/null 2>&1)
same "the cap-slab example by hand, the model-writing run" "$?" "0"
(cd "$tmp/byhand" && "$trelk" -d run/cap_slab "$src/examples/cap_slab.inp" >/dev/null 2>&1)
same "the cap-slab example by hand, the solving run" "$?" "0"
grep -qF "    1 ANALYSIS COMPLETED" "$tmp/byhand/run/cap_slab/cap_slab.sta" || bad "the cap-slab example by hand: not completed"
quotes "$readme" "\`mkdir w && cp examples/cap_slab_model.inp w/cap_slab.inp && build/trelk -d run/cap_slab w/cap_slab.inp\`"
quotes "$input" "\`trelk -d run/cap_slab w/cap_slab.inp\`, then \`trelk -d run/cap_slab examples/cap_slab.inp\`"

# docs/reports.md, the slab listing: the example solved with SLABE 3.0E2 and a first step of
# 0.0625 against its model written from the example: both values are said, with the
# model's and the input's, and the model's are solved (its modulus in the listing, its
# first step in the slab log).
run edited "$src/examples/cap_slab_model.inp"
sed -e '7s/^0.0 0.0 4 4 3.0E7 0.2$/0.0 0.0 4 4 3.0E2 0.2/' -e 's/^0.0001 0.00001 0.25 0.01$/0.0001 0.00001 0.0625 0.01/' \
  "$src/examples/cap_slab.inp" >"$tmp/edited/edited.inp"
[ "$(grep -c -e '^0.0 0.0 4 4 3.0E2 0.2$' -e '^0.0001 0.00001 0.0625 0.01$' "$tmp/edited/edited.inp")" = 2 ] ||
  bad "edited example: the input was not changed"
run edited "$tmp/edited/edited.inp"
same "edited example, status" "$st" "0"
said="** WARNING **  CAP SLAB: THE SLAB MODEL edited.sfe WAS WRITTEN FROM OTHER VALUES THAN THE INPUT'S: SLABE (THE SLAB'S YOUNG MODULUS) 3E+07 IN THE MODEL, 300 IN THE INPUT; THE FIRST LOAD STEP (SETTINGS B OF THE CASE, VALUE 3) 0.25 IN THE MODEL, 0.0625 IN THE INPUT"
for f in edited.slt edited.log edited.res edited.sum; do
  grep -qxF "     $said" "$tmp/edited/$f" || bad "edited example: $f does not say \"$said\""
done
quotes "$reports" "${said/edited.sfe/NAME.sfe}"
grep -qF "     1         0.300000E+08  0.200000E+00  0.120000E+01" "$tmp/edited/edited.slt" ||
  bad "edited example: the listing does not show the model's modulus"
grep -q "^STEP     1   TCUR   =    0.2500" "$tmp/edited/edited.slg" || bad "edited example: the first step is not the model's"
quotes "$reports" "\`YOUNG MODULUS 0.300000E+08\`, the slab log's"

# docs/input.md, "A cap slab": the example's two runs under one name; the pile heads at
# the end of the listing: piles 1 and 2 (Y = -1.5 m) and 3 and 4 (Y = +1.5 m) in pairs,
# their axial forces adding up to the 2000 kN of the load (the SUM row against LOAD).
run slabex "$src/examples/cap_slab_model.inp"
same "the cap-slab example, the model-writing run" "$st" "0"
run slabex "$src/examples/cap_slab.inp"
same "the cap-slab example, the solving run" "$st" "0"
heads="$(awk '/PILE HEADS AT THE FINAL DISPLACEMENT/ { on = 1 } on && /X-FORCE/ { f = 1; next }
              f && NF == 7 && $1 ~ /^[1-4]$/ { printf "%.3f ", $2 } f && $1 == "SUM" { print $2, $3; exit }' \
         "$tmp/slabex/slabex.slt")"
same "the cap-slab example, the axial forces of piles 1 to 4 and the SUM row" "$heads" \
  "457.121 457.121 542.879 542.879 0.200000E+04 0.200000E+03"
awk -v h="$heads" 'BEGIN { split(h, v, " "); d = v[1] + v[2] + v[3] + v[4] - 2000; exit !(d < 1e-2 && d > -1e-2) }' ||
  bad "the cap-slab example: the axial forces do not add up to the 2000 kN of the load"
quotes "$input" "piles 1 and 2 (Y = -1.5 m) carry 457.121 kN each, piles 3 and 4 (Y = +1.5 m) 542.879 kN"

# README, the slab solution: a slab of E = 1 kPa (examples/cap_slab.inp with SLABE 1.0) settles
# ever so far away; every such attempt fails as running away, and the run ends with the
# slab-failure status. The first attempt, a quarter of the load, has moved the slab 1225.0 m
# against ten times the 4 m side of the slab; each halving of the step halves the
# movement (a linear slab), in the steps on the pile tolerance and again in those that go
# on from the start on pile solutions closed finer.
soft() { sed '7s/^0.0 0.0 4 4 3.0E7 0.2$/0.0 0.0 4 4 1.0 0.2/' "$1"; }
soft "$src/examples/cap_slab_model.inp" >"$tmp/soft_model.dat"
grep -q "^0.0 0.0 4 4 1.0 0.2$" "$tmp/soft_model.dat" || bad "soft slab: SLABE was not changed"
run soft "$tmp/soft_model.dat"
soft "$src/examples/cap_slab.inp" >"$tmp/soft/soft.inp"
run soft "$tmp/soft/soft.inp"
same "soft slab, status" "$st" "106"
grep -q "^THE STEPS STOPPED BELOW THE SMALLEST INCREMENT: THEY GO ON FROM TIME    0.0000 " "$tmp/soft/soft.slg" ||
  bad "soft slab: the steps did not go on from the start on pile solutions closed finer"
for try in 1 2; do
  moves="$(awk -v try=$try '/^THE STEPS STOPPED BELOW/ { n++ } n + 1 == try && /^LARGEST TRANSLATION/ { gsub(",", " "); print $3, $8 }' \
    "$tmp/soft/soft.slg")"
  first="$(echo "$moves" | awk 'NR == 1 { printf "%.1f", $1 }')"
  same "soft slab, the first attempt's largest translation (m), try $try" "$first" "1225.0"
  same "soft slab, ten times the extent (m), try $try" "$(echo "$moves" | awk 'NR == 1 { printf "%.1f", $2 }')" "40.0"
  echo "$moves" | awk 'NR > 1 && (r = p / $1) && (r < 1.999 || r > 2.001) { bad = 1 } { p = $1 } END { exit bad || NR < 2 }' ||
    bad "soft slab: the movement does not halve with the step, try $try"
done
quotes "$readme" "while it has moved 1225.0 m, against 40 m, ten times its 4 m side"

# README and docs/reports.md, the slab solution: a model written for 2000 kN (examples/cap_slab_model.inp)
# solved for a case of 2400 kN is solved under its own load and said in the log, the
# listing, the results and the summary with both values; the piles carry the model's 2000 kN (SUM), LOAD is the case's.
run stale "$src/examples/cap_slab_model.inp"
sed 's/^2000.0 200.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0$/2400.0 200.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0/' "$src/examples/cap_slab.inp" >"$tmp/stale/stale.inp"
grep -q "^2400.0 200.0 " "$tmp/stale/stale.inp" || bad "stale slab model: the load was not changed"
run stale "$tmp/stale/stale.inp"
same "stale slab model, status" "$st" "0"
said="     ** WARNING **  CAP SLAB: THE LOAD OF THE SLAB MODEL stale.sfe IS NOT THE LOAD OF THE CASE: FX 2000 IN THE MODEL, 2400 IN THE INPUT"
grep -qxF "$said" "$tmp/stale/stale.log" || bad "stale slab model: the log does not say \"$said\""
grep -qxF "$said" "$tmp/stale/stale.slt" || bad "stale slab model: the listing does not say \"$said\""
grep -qxF "$said" "$tmp/stale/stale.res" || bad "stale slab model: the results do not say \"$said\""
grep -qxF "$said" "$tmp/stale/stale.sum" || bad "stale slab model: the summary does not say \"$said\""
sum="$(awk '$1 == "SUM" { print $2 }' "$tmp/stale/stale.slt")"
load="$(awk '$1 == "LOAD" { print $2 }' "$tmp/stale/stale.slt")"
near "stale slab model, SUM of the pile forces against the model's load" "$sum" 2000 0.005
near "stale slab model, LOAD of the case" "$load" 2400 1e-6
quotes "$readme" "FX 2000 IN THE MODEL, 2400 IN THE INPUT"
quotes "$reports" "FX 2000 IN THE MODEL, 2400 IN THE INPUT"

# README and docs/reports.md, the slab solution: the slab of examples/cap_slab.inp made 0.3 m
# thick and meshed 16 x 16, under 0.93 of FX 2000 kN, FY 200 kN and MX 300 kN m in one step
# at the pile tolerance 1e-2 m, comes to rest at a jump of a pile's force and completes with
# its pile heads carrying FY 176.99 kN of 186.0: the listing (under SUM and LOAD) and the
# log say which components miss by more than 1e-3 of the largest force, 1860 kN (the moments
# over the 4 m side), each miss that of the rows SUM and LOAD. The example itself (pile
# tolerance 1e-5 m) says nothing.
jump() {
  sed -e '6s/^4.0 4.0 1.2 0.0 0.0 0$/4.0 4.0 0.3 0.0 0.0 0/' -e '7s/^0.0 0.0 4 4 3.0E7 0.2$/0.0 0.0 16 16 3.0E7 0.2/' \
    -e 's/^0.0001 0.00001 0.25 0.01$/0.0001 0.01 1.0 0.01/' \
    -e 's/^2000.0 200.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0$/1860.0 186.0 0.0 0.0 0.0 279.0 0.0 0.0 0.0/' "$1"
}
jump "$src/examples/cap_slab_model.inp" >"$tmp/jump_model.dat"
[ "$(grep -c -e '^4.0 4.0 0.3 ' -e '^0.0 0.0 16 16 ' -e '^0.0001 0.01 1.0 ' -e '^1860.0 186.0 ' "$tmp/jump_model.dat")" = 4 ] ||
  bad "slab at a jump: the input was not changed"
run jump "$tmp/jump_model.dat"
jump "$src/examples/cap_slab.inp" >"$tmp/jump/jump.inp"
run jump "$tmp/jump/jump.inp"
same "slab at a jump, status" "$st" "0"
grep -qF "    1 ANALYSIS COMPLETED" "$tmp/jump/jump.sta" || bad "slab at a jump: the status line is not 1"
said="$(awk '$1 == "SUM" || ($1 == "LOAD" && NF == 7) { for (i = 2; i <= 7; ++i) v[$1, i] = $i }
  END { n = split("FX FY FZ MX MY MZ", c, " "); s = ""
        for (i = 2; i <= 7; ++i) { m = v["SUM", i] - v["LOAD", i]; a = m < 0 ? -m : m
          if (a > 1e-3 * 1860 * (i > 4 ? 4 : 1)) s = s sprintf("%s %s", c[i - 1], m) " " }
        print s }' "$tmp/jump/jump.slt")"
same "slab at a jump, the components beyond 1e-3 by the rows SUM and LOAD" "$said" \
  "FY -9.01 FZ -8.04587 MY 11.4279 MZ -12.4622 "
line="     ** WARNING **  CAP SLAB: THE PILE FORCES MISS THE LOAD OF THE LEVEL REACHED BY MORE THAN 1E-3 OF ITS LARGEST FORCE: FY 176.99 AGAINST 186 (MISS -9.01); FZ -8.04587 AGAINST 0 (MISS -8.05); MY 11.4279 AGAINST 0 (MISS 11.4); MZ -12.4622 AGAINST 0 (MISS -12.5)"
grep -qxF "$line" "$tmp/jump/jump.log" || bad "slab at a jump: the log does not say \"$line\""
grep -qxF "$line" "$tmp/jump/jump.slt" || bad "slab at a jump: the listing does not say \"$line\""
quotes "$reports" "${line#     }"
quotes "$readme" "carrying FY 176.99 kN of 186.0"
for f in "$tmp/slabex/slabex.slt" "$tmp/slabex/slabex.log"; do
  ! grep -qF "THE PILE FORCES MISS" "$f" || bad "the cap-slab example: $(basename "$f") says that its pile forces miss the load"
done

# docs/reports.md and README, the slab solution: what removes a miss of the pile forces,
# and the advice that says so. The slab at a jump above, in a first step of 0.25, comes to
# rest at a jump all the same and misses FY by 4.02 kN; at the pile tolerance 1e-3 m it
# misses nothing: the advice is the finer tolerance.
jump "$src/examples/cap_slab_model.inp" | sed 's/^0.0001 0.01 1.0 0.01$/0.0001 0.01 0.25 0.01/' >"$tmp/jump25_model.dat"
grep -q "^0.0001 0.01 0.25 0.01$" "$tmp/jump25_model.dat" || bad "slab at a jump in steps of 0.25: the input was not changed"
run jump25 "$tmp/jump25_model.dat"
jump "$src/examples/cap_slab.inp" | sed 's/^0.0001 0.01 1.0 0.01$/0.0001 0.01 0.25 0.01/' >"$tmp/jump25/jump25.inp"
run jump25 "$tmp/jump25/jump25.inp"
same "slab at a jump in steps of 0.25, status" "$st" "0"
grep -qF "FY 190.016 AGAINST 186 (MISS 4.02)" "$tmp/jump25/jump25.slt" ||
  bad "slab at a jump in steps of 0.25: the listing does not say FY 190.016 AGAINST 186 (MISS 4.02)"
quotes "$reports" "misses FY by 4.02 kN (\`FY 190.016 AGAINST 186\`)"
quotes "$readme" "in a first step of 0.25 still misses FY by 4.02 kN"
jump "$src/examples/cap_slab_model.inp" | sed 's/^0.0001 0.01 1.0 0.01$/0.0001 0.001 1.0 0.01/' >"$tmp/jumpfine_model.dat"
grep -q "^0.0001 0.001 1.0 0.01$" "$tmp/jumpfine_model.dat" || bad "slab at a jump at 1e-3 m: the input was not changed"
run jumpfine "$tmp/jumpfine_model.dat"
jump "$src/examples/cap_slab.inp" | sed 's/^0.0001 0.01 1.0 0.01$/0.0001 0.001 1.0 0.01/' >"$tmp/jumpfine/jumpfine.inp"
run jumpfine "$tmp/jumpfine/jumpfine.inp"
same "slab at a jump at the pile tolerance 1e-3 m, status" "$st" "0"
! grep -qF "THE PILE FORCES MISS" "$tmp/jumpfine/jumpfine.slt" || bad "slab at a jump at 1e-3 m: the listing says a miss"
advice="                    TIGHTEN THE PILE TOLERANCE (SETTINGS B OF THE CASE, VALUE 2) TENFOLD, FROM 0.01 TO 0.001 OR FINER, WHICH MAKES THE JUMPS SMALLER; THE PILE TOLERANCE IS THE INPUT'S, NOT THE SLAB MODEL'S, AND TAKES EFFECT AS IT STANDS"
for f in "$tmp/jump/jump.slt" "$tmp/jump/jump.log"; do
  grep -qxF "$advice" "$f" || bad "slab at a jump: $(basename "$f") does not advise \"${advice#                    }\""
done
quotes "$reports" "${advice#                    }"
quotes "$readme" "at 1e-3 m it misses nothing"

# The same, a pile plunged: the example's slab 0.2 m thick of E = 2e4 kPa, meshed 8 x 8, with
# a fifth pile at its centre, under FX 3200 kN in a first step of 1.0. The centre pile
# plunges; the slab solved in increments of 0.5 passes a state that misses FX by 3.28 kN
# (3.25 at the pile tolerance 1e-8 m), and in a first step of 0.25 nothing: the advice is
# the smaller step.
plunge() {  # tolerance first input
  awk -v tol="$1" -v first="$2" '
    NR == 6 && $0 == "4.0 4.0 1.2 0.0 0.0 0" { $0 = "4.0 4.0 0.2 0.0 0.0 0" }
    NR == 7 && $0 == "0.0 0.0 4 4 3.0E7 0.2" { $0 = "0.0 0.0 8 8 2.0E4 0.2" }
    $0 == "0.0001 0.00001 0.25 0.01" { $0 = "0.0001 " tol " " first " 0.01" }
    $0 == "2000.0 200.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0" { $0 = "3200.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0" }
    rows && $0 == "4" { print "5"; print "2 2 1 0 0 0 0 0 1 1"; print "0.0 0.0 1.0 1.0 1.0 1.0 1.0"
                        print "0.0 0.0 0.0 0.0 90.0 0.0 0.0"; rows = 0; next }
    /^SECTION 7:/ { rows = 1 }
    { print }' "$3"
}
for p in "base 0.00001 1.0" "fine 0.00000001 1.0" "small 0.00001 0.25" "advised 0.00001 0.0488"; do
  read -r name tol first <<<"$p"
  smallest=0.01
  plunge "$tol" "$first" "$src/examples/cap_slab_model.inp" | sed "s/^0.0001 $tol $first 0.01\$/0.0001 $tol $first $smallest/" >"$tmp/plunge_$name.dat"
  [ "$(grep -c -e '^4.0 4.0 0.2 ' -e '^0.0 0.0 8 8 2.0E4 ' -e "^0.0001 $tol $first $smallest\$" -e '^3200.0 0.0 ' -e '^5$' "$tmp/plunge_$name.dat")" = 5 ] ||
    bad "plunged pile ($name): the input was not changed"
  run "plunge_$name" "$tmp/plunge_$name.dat"
  plunge "$tol" "$first" "$src/examples/cap_slab.inp" | sed "s/^0.0001 $tol $first 0.01\$/0.0001 $tol $first $smallest/" >"$tmp/plunge_$name/plunge_$name.inp"
  run "plunge_$name" "$tmp/plunge_$name/plunge_$name.inp"
  same "plunged pile ($name), status" "$st" "0"
  grep -qF "APPARENT FAILURE IN BEARING    ,  PILE GROUP    1" "$tmp/plunge_$name/plunge_$name.log" ||
    bad "plunged pile ($name): the log does not name pile 1 beyond its curve"
done
line="     ** WARNING **  CAP SLAB: THE PILE FORCES MISS THE LOAD OF THE LEVEL REACHED BY MORE THAN 1E-3 OF ITS LARGEST FORCE: FX 3203.28 AGAINST 3200 (MISS 3.28)"
cause="                    (SUM AGAINST LOAD, THE MOMENTS AS FORCES AT THE MESH'S LARGEST EXTENT): A PILE BEYOND THE END OF ITS CURVE MOVED THE SLAB SO FAR THAT ITS CONVERGENCE TEST, RELATIVE TO THAT MOVEMENT, PASSED A STATE OUT OF BALANCE BEYOND ANY JUMP OF A PILE'S FORCE"
advice="                    TAKE SMALLER LOAD STEPS: A FIRST LOAD STEP (SETTINGS B OF THE CASE, VALUE 3) OF 0.0488 (THE STATE'S INCREMENT WAS 0.5000) AND A SMALLEST ONE (VALUE 4) OF 0.0100, IN A SLAB MODEL WRITTEN AGAIN WITH THE CAP-SLAB OPTION 2 (CONTROL VALUE 4) BEFORE IT IS SOLVED (THE STEPS ARE THE MODEL'S); NEVER BELOW 0.0001, THE SMALLEST STEP THE MODEL HOLDS. IT COSTS SOME 21 STEPS TO THE LEVEL NOW REACHED (100.00 %), AND THE PLUNGING PILE MAY STOP THE SMALLER STEPS BELOW THAT LEVEL: THEN A STIFFER SLAB IS THE OTHER WAY"
for l in "$line" "$cause" "$advice"; do
  for f in "$tmp/plunge_base/plunge_base.slt" "$tmp/plunge_base/plunge_base.log"; do
    grep -qxF "$l" "$f" || bad "plunged pile: $(basename "$f") does not say \"$l\""
  done
  quotes "$reports" "${l#     }"
done
same "plunged pile, the increment of the last step" "$(awk '/^STEP / { dt = $NF } END { print dt }' "$tmp/plunge_base/plunge_base.slg")" "0.5000"
grep -qF "FX 3203.25 AGAINST 3200 (MISS 3.25)" "$tmp/plunge_fine/plunge_fine.slt" ||
  bad "plunged pile at 1e-8 m: the listing does not say FX 3203.25 AGAINST 3200 (MISS 3.25)"
quotes "$reports" "At the pile tolerance 1e-8 m it misses FX by 3.25 kN"
! grep -qF "THE PILE FORCES MISS" "$tmp/plunge_small/plunge_small.slt" || bad "plunged pile in steps of 0.25: the listing says a miss"
! grep -qF "THE PILE FORCES MISS" "$tmp/plunge_advised/plunge_advised.slt" || bad "plunged pile in the steps advised: the listing says a miss"
quotes "$reports" "in a first step of 0.0488 and a smallest of 0.01, in a model written again, it misses nothing"

# docs/reports.md, a slab none of whose increments converged: the listing and the log end
# with what to do, which trelk prints; the example's slab of E = 1 kPa converges no
# increment, at 1,000 kPa it reaches 46.88 % of the load, at 1e4 kPa the whole load, and at
# 1 kPa in a first step of 0.005 (smallest step 0.001) 0.50 %.
remedy="THE SLAB IS TOO SOFT FOR ITS LOAD, OR THE LOAD IS BEYOND WHAT ITS PILES CARRY: SOLVE THE CASE WITH THE RIGID"
for f in "$tmp/soft/soft.slt" "$tmp/soft/soft.log" "$tmp/soft.out"; do
  grep -qF "$remedy" "$f" || bad "soft slab: $(basename "$f") does not say \"$remedy\""
done
quotes "$reports" "$remedy"
stiffer() {  # E first smallest input: the example's slab with that modulus and those steps
  sed -e "7s/^0.0 0.0 4 4 3.0E7 0.2\$/0.0 0.0 4 4 $1 0.2/" -e "s/^0.0001 0.00001 0.25 0.01\$/0.0001 0.00001 $2 $3/" "$4"
}
for p in "e1000 1000.0 0.25 0.01" "e1e4 1.0E4 0.25 0.01" "e1small 1.0 0.005 0.001"; do
  read -r name e first smallest <<<"$p"
  stiffer "$e" "$first" "$smallest" "$src/examples/cap_slab_model.inp" >"$tmp/$name.dat"
  [ "$(grep -c -e "^0.0 0.0 4 4 $e 0.2\$" -e "^0.0001 0.00001 $first $smallest\$" "$tmp/$name.dat")" = 2 ] ||
    bad "slab of E = $e: the input was not changed"
  run "$name" "$tmp/$name.dat"
  stiffer "$e" "$first" "$smallest" "$src/examples/cap_slab.inp" >"$tmp/$name/$name.inp"
  run "$name" "$tmp/$name/$name.inp"
  same "slab of E = $e, first step $first, status" "$st" "0"
done
grep -qF "    2 SOLUTION AT    46.88 % OF THE TOTAL LOAD" "$tmp/e1000/e1000.sta" || bad "slab of E = 1000 kPa: not 46.88 %"
grep -qF "    1 ANALYSIS COMPLETED" "$tmp/e1e4/e1e4.sta" || bad "slab of E = 1e4 kPa: not completed"
grep -qF "    2 SOLUTION AT     0.50 % OF THE TOTAL LOAD" "$tmp/e1small/e1small.sta" || bad "slab of E = 1 kPa in steps of 0.005: not 0.50 %"
quotes "$reports" "at 1,000 kPa it reaches 46.88 % of the load and at 1e4 kPa the whole load"
quotes "$reports" "(0.50 % at 1 kPa in a first step of 0.005 with a smallest step of 0.001)"

# docs/reports.md, a pile tolerance of 0 under the example's slab: no pile solution closes,
# the slab solution fails, and the listing and the log name that cause in place of the
# remedy of a slab too soft; the example's own 1e-5 m completes (slabex above).
sed 's/^0.0001 0.00001 0.25 0.01$/0.0001 0 0.25 0.01/' "$src/examples/cap_slab_model.inp" >"$tmp/slabtol0_model.dat"
grep -q "^0.0001 0 0.25 0.01$" "$tmp/slabtol0_model.dat" || bad "slab at the pile tolerance 0: the input was not changed"
run slabtol0 "$tmp/slabtol0_model.dat"
sed 's/^0.0001 0.00001 0.25 0.01$/0.0001 0 0.25 0.01/' "$src/examples/cap_slab.inp" >"$tmp/slabtol0/slabtol0.inp"
run slabtol0 "$tmp/slabtol0/slabtol0.inp"
same "slab at the pile tolerance 0, status" "$st" "106"
for l in "THE PILE TOLERANCE (SETTINGS B OF THE CASE, VALUE 2) IS 0 OR LESS, WHICH CLOSES NO PILE SOLUTION: EACH ENDS AT ITS" \
         "ITERATION LIMIT (NO CLOSURE OF A LLP), AND THE SLAB CONVERGES ON NONE OF THEIR FORCES, WHATEVER ITS STIFFNESS, LOAD" \
         "OR STEPS; GIVE THE PILE TOLERANCE A LENGTH ABOVE 0 (1E-5 M IN THE EXAMPLES)"; do
  grep -qxF "      $l" "$tmp/slabtol0/slabtol0.slt" || bad "slab at the pile tolerance 0: the listing does not say \"$l\""
  grep -qxF "     $l" "$tmp/slabtol0/slabtol0.log" || bad "slab at the pile tolerance 0: the log does not say \"$l\""
  quotes "$reports" "$l"
done
! grep -qF "TOO SOFT" "$tmp/slabtol0/slabtol0.slt" || bad "slab at the pile tolerance 0: the listing calls the slab too soft"
quotes "$input" "the slab solution of \`examples/cap_slab.inp\` with 0 fails, status 106"

# docs/reports.md and README, a miss on pile solutions closed finer: the example made a slab
# 0.3 m thick of E = 100 kPa on five piles in soft clay (one at Y, Z = 0.3, 0.2 m, four at
# +-1.3 m) under 3750 kN down, 375 kN along Y and 750 kN m about X stops at 1.56 % on the
# finer closure, missing FY by 0.538 kN (the load at the level: 375 / 64 = 5.859 kN); no
# setting of the case is sure to remove the miss (at 1e-7 m no increment converges, in a
# first step of 0.0625 it misses the same), a far stiffer slab (E = 1e4 kPa) misses nothing.
softclay() {  # E tolerance first input
  awk -v e="$1" -v tol="$2" -v first="$3" '
    NR == 6 && $0 == "4.0 4.0 1.2 0.0 0.0 0" { $0 = "4.0 4.0 0.3 0.0 0.0 0" }
    NR == 7 && $0 == "0.0 0.0 4 4 3.0E7 0.2" { $0 = "0.0 0.0 4 4 " e " 0.2" }
    $0 == "0.0001 0.00001 0.25 0.01" { $0 = "0.0001 " tol " " first " 0.01" }
    $0 == "2000.0 200.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0" { $0 = "3750.0 375.0 0.0 0.0 0.0 750.0 0.0 0.0 0.0" }
    rows && $0 == "4" { print "5"; print "2 2 1 0 0 0 0 0 1 1"; print "0.0 0.0 1.0 1.0 1.0 1.0 1.0"
                        print "0.0 0.3 0.2 0.0 90.0 0.0 0.0"; rows = 0; next }
    /^SECTION 7:/ { rows = 1 }
    /^0.0 -?1.5 -?1.5 0.0 90.0 0.0 0.0$/ { gsub("1\\.5", "1.3") }
    $0 == "1 4" { $0 = "1 1" }
    $0 == "8.6 0.0 35.0 0.0 0.0 0.0 0.0 76.6 7180.0" { $0 = "8.0 40.0 0.0 0.0 0.0 0.02 0.0 0.0 0.0" }
    { print }' "$4"
}
for p in "finemiss 100 0.00001 0.25" "finer 100 0.0000001 0.25" "finesmall 100 0.00001 0.0625" "finestiff 1.0E4 0.00001 0.25"; do
  read -r name e tol first <<<"$p"
  softclay "$e" "$tol" "$first" "$src/examples/cap_slab_model.inp" >"$tmp/$name.dat"
  [ "$(grep -c -e '^4.0 4.0 0.3 ' -e "^0.0 0.0 4 4 $e 0.2\$" -e "^0.0001 $tol $first 0.01\$" -e '^3750.0 375.0 ' -e '^5$' \
       -e '^0.0 0.3 0.2 0.0 90.0 ' -e '^0.0 -1.3 -1.3 0.0 90.0 ' -e '^8.0 40.0 ' "$tmp/$name.dat")" = 9 ] ||
    bad "soft slab in soft clay ($name): the input was not changed"
  run "$name" "$tmp/$name.dat"
  softclay "$e" "$tol" "$first" "$src/examples/cap_slab.inp" >"$tmp/$name/$name.inp"
  run "$name" "$tmp/$name/$name.inp"
  want=0
  [ "$name" = finer ] && want=106
  same "soft slab in soft clay ($name), status" "$st" "$want"
done
grep -qF "    2 SOLUTION AT     1.56 % OF THE TOTAL LOAD" "$tmp/finemiss/finemiss.sta" || bad "soft slab in soft clay: not 1.56 %"
grep -q "^THE STEPS STOPPED BELOW THE SMALLEST INCREMENT: " "$tmp/finemiss/finemiss.slg" ||
  bad "soft slab in soft clay: the steps did not go on on pile solutions closed finer"
fy="$(awk '$1 == "SUM" { print $3 }' "$tmp/finemiss/finemiss.slt")"
near "soft slab in soft clay, SUM FY" "$fy" 6.39742 1e-5
line="     ** WARNING **  CAP SLAB: THE PILE FORCES MISS THE LOAD OF THE LEVEL REACHED BY MORE THAN 1E-3 OF ITS LARGEST FORCE: FY 6.39742 AGAINST 5.85937 (MISS 0.538); FZ -0.110149 AGAINST 0 (MISS -0.11); MZ 0.272765 AGAINST 0 (MISS 0.273)"
cause="                    (SUM AGAINST LOAD, THE MOMENTS AS FORCES AT THE MESH'S LARGEST EXTENT): ON PILE SOLUTIONS CLOSED AT A THOUSANDTH OF THE PILE TOLERANCE, WHOSE FORCES HARDLY JUMP, THE SLAB'S CONVERGENCE TEST, RELATIVE TO THE MOVEMENT OF A SLAB FAR SOFTER THAN ITS PILES (IT MOVES 1.51E+04 TIMES AS FAR AS THEIR HEADS), PASSED A STATE OUT OF BALANCE"
advice="                    NO SETTING OF THE CASE IS SURE TO REMOVE SUCH A MISS (A FINER PILE TOLERANCE OR OTHER LOAD STEPS ONLY MOVE WHERE THE SLAB COMES TO REST, OR LOSE THE SOLUTION); A FAR STIFFER SLAB MAKES IT SMALLER IN PROPORTION: ITS MODULUS SLABE 2000 TIMES HIGHER (200000 IN PLACE OF 100: THE SLAB MOVES 1.51E+04 TIMES AS FAR AS ITS PILE HEADS, SO STIFFER ABOUT TEN TIMES AT MOST), IN A SLAB MODEL WRITTEN AGAIN WITH THE CAP-SLAB OPTION 2 (CONTROL VALUE 4) BEFORE IT IS SOLVED (THE MODULUS IS THE MODEL'S); IT MAY REACH ANOTHER LEVEL, WHERE A MISS MAY REMAIN: ITS OWN WARNING THEN GIVES THE FIGURE OF A SECOND ROUND"
for l in "$line" "$cause" "$advice"; do
  for f in "$tmp/finemiss/finemiss.slt" "$tmp/finemiss/finemiss.log"; do
    grep -qxF "$l" "$f" || bad "soft slab in soft clay: $(basename "$f") does not say \"$l\""
  done
  quotes "$reports" "${l#     }"
done
grep -qF "NO INCREMENT CONVERGED" "$tmp/finer/finer.slt" || bad "soft slab in soft clay at 1e-7 m: the listing does not say NO INCREMENT CONVERGED"
quotes "$reports" "At the pile tolerance 1e-7 m the same slab converges no increment (status 106)"
grep -qF "FY 6.39742 AGAINST 5.85937 (MISS 0.538)" "$tmp/finesmall/finesmall.slt" ||
  bad "soft slab in soft clay in a first step of 0.0625: the listing does not say FY 6.39742 AGAINST 5.85937 (MISS 0.538)"
quotes "$reports" "in a first step of 0.0625 it misses FY by 0.538 kN again"
grep -qF "    2 SOLUTION AT    25.00 % OF THE TOTAL LOAD" "$tmp/finestiff/finestiff.sta" || bad "soft slab in soft clay of E = 1e4 kPa: not 25.00 %"
! grep -qF "THE PILE FORCES MISS" "$tmp/finestiff/finestiff.slt" || bad "soft slab in soft clay of E = 1e4 kPa: the listing says a miss"
quotes "$reports" "of E = 1e4 kPa it reaches 25.00 % and misses nothing"
quotes "$readme" "missed nothing with E = 1e4 kPa"
# The partial stop of E = 1e4 kPa says what to do: the rigid cap (87.50 % of this load), then
# a modulus ten times higher (the slab moves 1.1 times as far as its heads); each round of the
# advice followed gains, up to the rigid cap's level: 1e5 kPa 42.19 %, 1e6 kPa 65.62 %; the
# miss of 100 kPa advised 2e5 kPa: 42.19 %, then 2e6 kPa: 83.89 %.
flat() { tr '\n' ' ' <"$1" | tr -s ' '; }
for l in "THE STEPS STOPPED AT 25.00 % OF THE LOAD WITH THE PILE FORCES BALANCING IT: SOLVE THE CASE WITH THE RIGID CAP" \
         "(IT MOVES 1.1 TIMES AS FAR AS ITS PILE HEADS): MAKE IT STIFFER, ITS MODULUS SLABE 10 TIMES HIGHER (100000 IN PLACE OF 10000)" \
         "SMALLER LOAD STEPS (SETTINGS B OF THE CASE) DO NOT RAISE THE LEVEL"; do
  flat "$tmp/finestiff/finestiff.log" | grep -qF "$l" || bad "soft slab in soft clay of E = 1e4 kPa: the log does not say \"$l\""
  quotes "$reports" "$l"
done
softclay 0 0.00001 0.25 "$src/examples/cap_slab_model.inp" | sed -e '4s/^2 3 0 2 /2 3 0 0 /' -e '7d' >"$tmp/finerigid.dat"
run finerigid "$tmp/finerigid.dat"
same "soft slab in soft clay under the rigid cap, status" "$st" "0"
grep -qF "    2 SOLUTION AT    87.50 % OF THE TOTAL LOAD" "$tmp/finerigid/finerigid.sta" || bad "soft slab in soft clay: the rigid cap does not carry 87.50 %"
quotes "$reports" "The rigid cap carries 87.50 % of that load"
for p in "round1 1.0E5 42.19" "round2 1.0E6 65.62" "miss1 2.0E5 42.19" "miss2 2.0E6 83.89"; do
  read -r name e pct <<<"$p"
  softclay "$e" 0.00001 0.25 "$src/examples/cap_slab_model.inp" >"$tmp/$name.dat"
  run "$name" "$tmp/$name.dat"
  softclay "$e" 0.00001 0.25 "$src/examples/cap_slab.inp" >"$tmp/$name/$name.inp"
  run "$name" "$tmp/$name/$name.inp"
  same "soft slab in soft clay of E = $e, status" "$st" "0"
  grep -qF "    2 SOLUTION AT    $pct % OF THE TOTAL LOAD" "$tmp/$name/$name.sta" || bad "soft slab in soft clay of E = $e: not $pct %"
  ! grep -qF "THE PILE FORCES MISS" "$tmp/$name/$name.slt" || bad "soft slab in soft clay of E = $e: the listing says a miss"
done
flat "$tmp/round1/round1.log" | grep -qF "SLABE 10 TIMES HIGHER (1E+06 IN PLACE OF 100000)" || bad "soft slab of 1e5 kPa: the second round is not 1e6"
flat "$tmp/miss1/miss1.log" | grep -qF "SLABE 10 TIMES HIGHER (2E+06 IN PLACE OF 200000)" || bad "soft slab of 2e5 kPa: the second round is not 2e6"
quotes "$reports" "of 1e5 kPa, as advised, the slab reaches 42.19 %, and of 1e6 kPa, the figure of that run's ending, 65.62 %"
quotes "$reports" "of 2e5 kPa as its warning advised, 42.19 %, and of 2e6 kPa, the figure of that run's ending, 83.89 %"

# docs/input.md, settings B: the pile tolerance has no default; 0 closes no lateral
# solution, and examples/group4.inp with 0 ends at status line 3.
sed 's/^0.0001 0.00001 0.25 0.01$/0.0001 0.0 0.25 0.01/' "$src/examples/group4.inp" >"$tmp/tol0.dat"
grep -q "^0.0001 0.0 0.25 0.01$" "$tmp/tol0.dat" || bad "pile tolerance 0: the input was not changed"
run tol0 "$tmp/tol0.dat"
same "pile tolerance 0, status" "$st" "0"
grep -qF "    3 NO CONVERGENCE ON PILE CAP" "$tmp/tol0/tol0.sta" || bad "pile tolerance 0: the status line is not 3"
grep -qF "NO CLOSURE OF A LLP" "$tmp/tol0/tol0.log" || bad "pile tolerance 0: the log has no NO CLOSURE OF A LLP"
quotes "$input" "so that \`examples/group4.inp\` with 0 ends at status line 3"

# docs/reports.md, slab listing: a pile whose head lies outside the slab (pile 4 of
# examples/cap_slab_model.inp moved to Y = Z = 2.5 m, beyond the 4 m slab) makes the slab solution
# fail, with the line of the listing that names its pile point.
sed 's/^0.0 1.5 1.5 0.0 90.0 0.0 0.0$/0.0 2.5 2.5 0.0 90.0 0.0 0.0/' "$src/examples/cap_slab_model.inp" >"$tmp/outside_model.dat"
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

# docs/input.md, target deflection: a run of a point that reaches only part of its load is
# a run of the point at the level it reached, and its step that failed bounds the loads;
# stiffness_group4.dat with a target of 0.5 in per unit level and 19 runs. Point 1 runs 0,
# 1, 2 and 4 (twice the largest factor run each time), asks 6.15248, stops at 89.06 % (the
# factor 5.47955, its step to 5.57568 failing) and reaches its target at 4.77138; point 2
# runs 1 and 2, asks 4 and stops at 68.75 % (the factor 2.75, 0.37071 in, as an ordinary
# run under 2.75 times the case's load gives), 2.78125, 2.76562 and 2.75781 stop short too,
# 2.75391 and 2.75586 complete: the gap above 2.75586 is narrower than 1/1000 of it, no load
# carried gives 0.5 in, and it ends in its eighth run on 2.75586 (0.37195 in, as an
# ordinary run under that load gives), naming both factors, and no run of it says "MAX.
# ITER.".
sed -e '25s/^0.02$/0.5/' -e '31s/^6$/19/' "$fx/stiffness_group4.dat" >"$tmp/target.dat"
run target "$tmp/target.dat"
sta="$(tr -s ' ' <"$tmp/target/target.sta" | tr '\n' '|')"
for want in " STIFFNESS ESTIMATION, ITER : 4 FACTOR : 6.15248| 10 SOLUTION AT 89.06 % OF THE TOTAL LOAD|" \
  " STIFFNESS ESTIMATION, ITER : 7 FACTOR : 4.77138| 1 ANALYSIS COMPLETED| STIFFNESS ESTIMATION, POINT : 2/ 2" \
  " STIFFNESS ESTIMATION, ITER : 3 FACTOR : 4.00000| 10 SOLUTION AT 68.75 % OF THE TOTAL LOAD|" \
  " STIFFNESS ESTIMATION, ITER : 8 FACTOR : 2.75586| 11 TARGET NOT REACHED|"; do
  case "$sta" in *"$want"*) ;; *) bad "target: the status file has no \"$want\"" ;; esac
done
same "target, the factors of point 1" \
  "$(awk '/POINT :    2/ { exit } /ITER :/ { printf "%s ", $NF }' "$tmp/target/target.sta")" \
  "0.00000 1.00000 2.00000 4.00000 6.15248 4.72259 4.85069 4.77138 "
grep -q "^ *1   N:    1  FACTOR :    0.5000" "$tmp/target/target.tab" || bad "target point 1: no stiffness row in the result tables"
for want in "THE RUN STOPPED AT  89.06 % OF ITS LOAD: A RUN OF THE POINT AT THE LOAD FACTOR      5.47955; ITS STEP TO THE LOAD FACTOR      5.57568 FAILED" \
  "THE GROUP CARRIED THE LOAD OF THE POINT UP TO THE LOAD FACTOR     2.75586, WHERE DISPLACEMENT Y IS      0.37195 IN, AND A RUN ASKED THE LOAD FACTOR     2.75781 STOPPED SHORT OF ITS LOAD" \
  "THE POINT REPORTS ITS RUN NEAREST THE TARGET, ITER 8 AT LOAD FACTOR     2.75586"; do
  grep -qF -- "$want" "$tmp/target/target.log" || bad "target: the log has no \"$want\""
  quotes "$input" "$want"
done
grep -q "MAX. ITER. REACHED" "$tmp/target/target.log" && bad "target: a run says MAX. ITER. REACHED before the runs are used up"
for q in "FACTOR : 6.15248" "10 SOLUTION AT 89.06 % OF THE TOTAL LOAD" "4.77138 in 8 runs" "at 68.75 %, the factor 2.75000" \
  "its step to 2.81250 failing"; do
  quotes "$input" "$q"
done
# the settlement of an ordinary run under 2.75 times the case's load, the state point 2 carried
sed '17s/^400000.0 20000.0 10000.0 /1100000.0 55000.0 27500.0 /' "$src/examples/group4.inp" >"$tmp/g4x275.dat"
run g4x275 "$tmp/g4x275.dat"
same "example 1 under 2.75 times its load, displacement Y" \
  "$(awk '/DISPLACEMENT OF PILE CAP AT ORIGIN/ { getline; printf "%.5f", $2; exit }' "$tmp/g4x275/g4x275.tab")" "0.37071"
# and under 2.75586 times it, the largest load point 2 carried
sed '17s/^400000.0 20000.0 10000.0 /1102344.0 55117.2 27558.6 /' "$src/examples/group4.inp" >"$tmp/g4x2756.dat"
run g4x2756 "$tmp/g4x2756.dat"
same "example 1 under 2.75586 times its load, displacement Y" \
  "$(awk '/DISPLACEMENT OF PILE CAP AT ORIGIN/ { getline; printf "%.5f", $2; exit }' "$tmp/g4x2756/g4x2756.tab")" "0.37195"

# docs/input.md, the best estimate of the last allowed run: stiffness_group4.dat with its
# case's loads scaled by 1.5, 0.05 in per unit level along X, 4 runs. Point 2 runs 1,
# 0.29526 and 0.39388, and its last run takes 0.43172 (the parabola through the runs at
# 0.39388 and 1, which hold the target, and the run at 0.29526), where the cap moves
# 0.0497522 in along X: reached. The plain interpolation between the runs at 0.39388 and
# 1, 0.42088, is worked out from their deflections as the log gives them; an ordinary run under 0.43172 times the scaled load moves the cap as the
# point says.
sed -e '17s/^400000.0 20000.0 10000.0 /600000.0 30000.0 15000.0 /' -e '23s/^2$/1/' -e '24s/^0$/0.05/' \
  -e '25s/^0.02$/0/' -e '31s/^6$/4/' "$fx/stiffness_group4.dat" >"$tmp/curvature.dat"
grep -q "^600000.0 30000.0 15000.0 " "$tmp/curvature.dat" || bad "the best estimate: the load was not changed"
run curvature "$tmp/curvature.dat"
same "the best estimate, the factors of point 2" \
  "$(awk '/POINT :    2/ { on = 1 } on && /ITER :/ { printf "%s ", $NF }' "$tmp/curvature/curvature.sta")" \
  "1.00000 0.29526 0.39388 0.43172 "
same "the best estimate, point 2's ending" \
  "$(awk '/POINT :    2/ { on = 1 } on && /ANALYSIS DUE TO TOTAL LOAD/ { exit } on && /^ *[0-9]+ [A-Z]/ { l = $0 } END { print l }' \
    "$tmp/curvature/curvature.sta" | tr -s ' ')" " 1 ANALYSIS COMPLETED"
cdefl="$(awk '/POINT :    2/ { on = 1 } on && /COMPUTED DEF/ { split($0, p, "COMPUTED DEF.:"); split(p[2], w, " "); d[++n] = w[1] } END { print d[1], d[2], d[3], d[4] }' "$tmp/curvature/curvature.log")"
same "the best estimate, point 2's deflections" "$cdefl" "0.16934 0.0305817 0.0444365 0.0497522"
same "the best estimate, the plain interpolation" \
  "$(awk -v d="$cdefl" 'BEGIN { split(d, x, " "); printf "%.5f", 0.39388 + (0.05 - x[3]) * (1 - 0.39388) / (x[1] - x[3]) }')" "0.42088"
sed '17s/^400000.0 20000.0 10000.0 /259032.0 12951.6 6475.8 /' "$src/examples/group4.inp" >"$tmp/g4best.dat"
run g4best "$tmp/g4best.dat"
near "example 1 under 0.43172 times 1.5 times its load, displacement X" \
  "$(awk '/DISPLACEMENT OF PILE CAP AT ORIGIN/ { getline; print $1; exit }' "$tmp/g4best/g4best.tab")" 0.0497522 1e-3
quotes "$input" "runs 1, 0.29526 and 0.39388, and its last run takes 0.43172 (0.0497522 in, 0.50 % off) where the plain interpolation between the runs at 0.39388 and 1 gives 0.42088 (3.5 % short)"

# docs/input.md, a run that converges on no load step: stiffness_group4.dat at the levels
# 0.5 and 12, 0.02 in per unit level, 8 runs, a smallest load step of 0.25: point 2's run at
# 1 converges on no step (the factor 0.25 not carried), the next asks 0.125, and the point
# reaches 0.24 in at 0.19797 in its eighth run.
sed -e '10s/^0.0001 0.00001 0.25 0.01$/0.0001 0.00001 0.25 0.25/' -e '21s/^1.0$/12.0/' -e '31s/^6$/8/' \
  "$fx/stiffness_group4.dat" >"$tmp/nostep.dat"
grep -q "^0.0001 0.00001 0.25 0.25$" "$tmp/nostep.dat" || bad "no load step: the smallest step was not changed"
run nostep "$tmp/nostep.dat"
same "no load step, the factors of point 2" \
  "$(awk '/POINT :    2/ { on = 1 } on && /ITER :/ { printf "%s ", $NF }' "$tmp/nostep/nostep.sta")" \
  "1.00000 0.12500 0.18750 0.24583 0.21875 0.20071 0.19679 0.19797 "
same "no load step, the numbers of point 2's runs" \
  "$(awk '/POINT :    2/ { on = 1 } on && /ITER :/ { printf "%s ", $5 }' "$tmp/nostep/nostep.sta")" "1 2 3 4 5 6 7 8 "
grep -qF "THE RUN CONVERGED ON NO LOAD STEP: THE GROUP DOES NOT CARRY THE LOAD FACTOR      0.25000" "$tmp/nostep/nostep.log" ||
  bad "no load step: the log does not say so"
quotes "$input" "the group not carrying the factor 0.25; the next asks 0.125, and the point reaches 0.24 in at the factor 0.19797 in its eighth run"

# docs/input.md, target deflection of the other sign: stiffness_group4.dat with its force
# along Y and moment about Z reversed, a tolerance of 0.05 % and ten runs reaches +0.01 in
# at point 1 at a negative factor, which reverses the whole load of the point: the record
# of the point says so, and its load is the level times the factor times the case's load
# (400 kips down, -20 kips along Y).
sed -e '17s/^400000.0 20000.0 10000.0 /400000.0 -20000.0 -10000.0 /' -e '30s/^1.0$/0.05/' -e '31s/^6$/10/' \
  "$fx/stiffness_group4.dat" >"$tmp/reversed.dat"
grep -q "^400000.0 -20000.0 -10000.0 " "$tmp/reversed.dat" || bad "the reversed target: the load was not changed"
run reversed "$tmp/reversed.dat"
same "the reversed target, status" "$st" "0"
rf="$(awk '/LOAD REVERSED: LOAD FACTOR =/ { print $9; exit }' "$tmp/reversed/reversed.res")"
same "the reversed target, factor of point 1" "$rf" "-0.66763"
rload="$(awk '/LOAD REVERSED: LOAD FACTOR =/ { getline; print $2, $3; exit }' "$tmp/reversed/reversed.res")"
same "the reversed target, load of point 1" "$rload" "-133.527 6.67633"
near "the reversed target, uplift against level x factor x 400 kips" "${rload% *}" \
  "$(awk -v f="$rf" 'BEGIN { print 0.5 * f * 400.0 }')" 2e-5
grep -q "LOAD REVERSED: LOAD FACTOR =" "$tmp/reversed/reversed.log" || bad "the reversed target: no warning in the log"
quotes "$input" "LOAD REVERSED: LOAD FACTOR = -0.66763 , THE LOAD OF THE POINT ACTS IN THE OPPOSITE SENSE"
quotes "$input" "at the factor -0.66763 (133.5 kips of uplift and 6.7 kips along +Y)"

# docs/input.md, a target reached by the controlled load component alone: the group of
# tests/drivers/fixtures/target_z_group4.dat with a force Z of 2e-6 lb as the controlled
# component, a target of 1e-3 in per unit level on Z and the switch on. The run at point
# 1's factor 1 moves Z by 1.6e-12 in (the trace), the accepted run reaches the target at a
# factor of some 3e8, and an ordinary run under the load of that run (its load row) reaches
# the same Z; nothing says the component does not move Z.
sed -e '17s/^400000.0 20000.0 0.0 0.0 /400000.0 20000.0 0.0 2e-6 /' -e '26s/^0.02$/1e-3/' -e '33s/^0$/1/' \
  "$src/tests/drivers/fixtures/target_z_group4.dat" >"$tmp/component.dat"
grep -q "^400000.0 20000.0 0.0 2e-6 " "$tmp/component.dat" || bad "the controlled component: the load was not changed"
run component "$tmp/component.dat"
same "the controlled component, status" "$st" "0"
grep -q "DOES NOT MOVE" "$tmp/component/component.log" && bad "the controlled component: said not to move Z"
cz1="$(awk '/ITER :     1 FACTOR/ { on = 1; next } /ITER :     2 FACTOR/ { exit } on && /^DV/ { z = $4 } END { print z }' \
  "$tmp/component/component.itr")"
same "the controlled component, Z at point 1's factor 1" "$cz1" "0.16358E-11"
cf="$(awk '/^    1 ANALYSIS COMPLETED/ { print f; exit } /ITER :/ { f = $NF }' "$tmp/component/component.sta")"
same "the controlled component, factor of point 1" "$cf" "0.30566E+09"
cz="$(awk '/DISPLACEMENT Z,  TARGET =/ { print $10; exit }' "$tmp/component/component.res")"
same "the controlled component, Z of point 1" "$cz" "5.00010E-04"
cload="$(awk '/DISPLACEMENT Z,  TARGET =/ { getline; print $4; exit }' "$tmp/component/component.res")"
near "the controlled component, FZ of point 1 against level x factor x 2e-6 lb" "$(awk -v l="$cload" 'BEGIN { print l * 1000 }')" \
  "$(awk -v f="$cf" 'BEGIN { print 0.5 * f * 2e-6 }')" 2e-5
csettle="$(awk '/DISPLACEMENT Z,  TARGET =/ { getline; getline; printf "%.3f", $2; exit }' "$tmp/component/component.res")"
same "the controlled component, settlement of point 1" "$csettle" "0.083"
sed -e "17s/^400000.0 20000.0 0.0 2e-6 /400000.0 20000.0 0.0 $(awk -v l="$cload" 'BEGIN { print l * 1000 }') /" \
  -e '12s/^1 11 /1 0 /' -e '19i 0' -e '19,33d' "$tmp/component.dat" >"$tmp/component_plain.dat"
run component_plain "$tmp/component_plain.dat"
same "the controlled component, ordinary run status" "$st" "0"
pz="$(numbers "$tmp/component_plain/component_plain.res" "DISPLACEMENT OF GROUPED PILE FOUNDATION AT ORIGIN" 3)"
near "the controlled component, the ordinary run's Z against the point's" "$pz" "$cz" 1e-4
quotes "$input" "moves Z by 0.16358E-11 in at point 1's factor 1"
quotes "$input" "where the cap settles 0.083 in; the factor 0.30566E+09 (306 lb along Z) reaches 5.00010E-04 in"

# target_rows FILE "VALUES": example 2 (examples/rows3_si.inp) as a stiffness estimation at
# load levels (analysis kind 11) with the level list VALUES (the levels, then the twelve
# parameters of the control).
target_rows() {
  awk -v list="$2" 'NR == 12 { $0 = "1 11 0 0 0 0 0 0" }
    NR == 19 { n = split(list, v, " "); print n; for (i = 1; i <= n; i++) print v[i]; next } { print }' \
    "$src/examples/rows3_si.inp" >"$1"
}
# cap_rotation NAME LOADS: the cap's rotation of example 2 under the load record LOADS
# (vertical, along Y, about Z), an ordinary run, in five significant digits.
cap_rotation() {
  sed "17s/^4500.0 900.0 1350.0 /$2 /" "$src/examples/rows3_si.inp" >"$tmp/$1.dat"
  run "$1" "$tmp/$1.dat"
  awk '/DISPLACEMENT OF PILE CAP AT ORIGIN/ { getline; printf "%.4E", $3; exit }' "$tmp/$1/$1.tab"
}

# docs/input.md, no factor run twice: example 2 steered at the level 0.5 to a rotation of
# -3.96e-5 rad per unit level (degree of freedom 6), the whole load scaled, 1 % tolerance,
# 19 runs. The load turns the cap the other way at factor 1 (the ordinary run under half
# the load); the extrapolation of the first two runs is T / (the rotation at 1), which the
# runs approach by doubling the largest factor run (-2, -4), under which the reversed load
# turns the cap further the same way; from those the extrapolation asks that factor again,
# and the search for two runs that hold the target runs -1/4 and +1/2 of it, past the turn
# of the rotation, from where the interpolation, the far end weighed by half once, reaches the target
# in the eleventh run. An ordinary run under the load that the point reports gives its
# rotation.
target_rows "$tmp/turning.dat" "0.5 1 6 0 0 0 0 0 -3.96e-5 1 19 0 0"
run turning "$tmp/turning.dat"
same "the rotation that turns back, status" "$st" "0"
same "the rotation that turns back, factors" \
  "$(awk '/ITER :/ { printf "%s ", $NF }' "$tmp/turning/turning.sta")" \
  "0.00000 1.00000 -2.00000 -4.00000 -4.35241 -1.08810 2.17621 1.72797 1.83925 1.85550 1.84831 "
same "the rotation that turns back, status lines" \
  "$(awk '/^ +[0-9]+ [A-Z]/ { printf "%s ", $1 }' "$tmp/turning/turning.sta")" "10 10 10 10 10 10 10 10 10 10 1 1 "
same "the rotation that turns back, rotation reached" \
  "$(awk '/ROTATION Z,  TARGET =/ { print $9; exit }' "$tmp/turning/turning.res")" "-1.97994E-05"
same "the rotation that turns back, the load of the point" \
  "$(awk '/ROTATION Z,  TARGET =/ { getline; print $2, $3, $4; exit }' "$tmp/turning/turning.res")" \
  "4158.69 831.739 1247.61"
r1="$(cap_rotation turn1 "2250.0 450.0 675.0")"
same "example 2 under half its load, cap rotation" "$r1" "4.5492E-06"
near "the rotation that turns back, the extrapolation against T / (rotation at 1)" "-4.35241" \
  "$(awk -v r="$r1" 'BEGIN { print -1.98e-5 / r }')" 2e-5
same "example 2 under the load the point reports, cap rotation" \
  "$(cap_rotation turnpoint "4158.69 831.739 1247.61")" "-1.9799E-05"
quotes "$input" "the extrapolation asks the factor -4.35241, and the runs ask -2 and -4 on the way"
quotes "$input" "then -4.35241, under which the reversed load turns the cap by +5.36992E-04 rad"
quotes "$input" "+4.5492e-6 rad at factor 1"
quotes "$input" "The search runs -1.08810 (a quarter of 4.35241: +1.08810 lies near the run at 1) and 2.17621"
quotes "$input" "reaches -1.97994E-05 rad at the factor 1.84831 in the eleventh run"
quotes "$input" "\`LOAD 4158.69 831.739 1247.61\`) turns the cap by -1.9799e-5 rad"

# The same steered to +1e-5 rad: reached under the reversed load.
target_rows "$tmp/turnup.dat" "0.5 1 6 0 0 0 0 0 2e-5 1 19 0 0"
run turnup "$tmp/turnup.dat"
same "the rotation reached under the reversed load, status" "$st" "0"
same "the rotation reached under the reversed load, runs and last factor" \
  "$(awk '/ITER :/ { n++; f = $NF } END { print n, f }' "$tmp/turnup/turnup.sta")" "12 -1.63304"
quotes "$input" "reaches it under the reversed load, at the factor -1.63304 in twelve runs"

# A target no factor reaches: example 2 under its load along Y alone steered to a
# settlement of 2e-6 m at the level 0.5: 18 runs find no factor, the 19th repeats the run
# at factor 0 (the nearest the target), status line 11, the factors and the displacements
# they gave, the run reported.
awk 'NR == 17 { sub(/^4500.0 900.0 1350.0 /, "0.0 900.0 0.0 ") } { print }' "$src/examples/rows3_si.inp" \
  >"$tmp/lift_src.inp"
awk -v list="0.5 1 1 4e-6 0 0 0 0 0 1 19 0 0" 'NR == 12 { $0 = "1 11 0 0 0 0 0 0" }
  NR == 19 { n = split(list, v, " "); print n; for (i = 1; i <= n; i++) print v[i]; next } { print }' \
  "$tmp/lift_src.inp" >"$tmp/lift.dat"
run lift "$tmp/lift.dat"
same "the settlement no factor reaches, status" "$st" "0"
same "the settlement no factor reaches, runs" "$(grep -c 'ITER :' "$tmp/lift/lift.sta")" "19"
same "the settlement no factor reaches, last factor" "$(awk '/ITER :/ { f = $NF } END { print f }' "$tmp/lift/lift.sta")" "0.00000"
same "the settlement no factor reaches, first factors" \
  "$(awk '/ITER :/ && n < 6 { printf "%s ", $NF; n++ }' "$tmp/lift/lift.sta")" \
  "0.00000 1.00000 -0.96556 0.94873 0.25000 -0.25000 "
same "the settlement no factor reaches, status lines" \
  "$(awk '/^ +[0-9]+ [A-Z]/ { printf "%s ", $1 }' "$tmp/lift/lift.sta" | awk '{ print $(NF - 1), $NF }')" "11 1"
warn="** WARNING **  TARGET NOT REACHED: THE RUNS AT LOAD FACTORS FROM    -0.96556 TO     1.00000 GAVE DISPLACEMENT X FROM -2.07134E-06  M TO      0.00000  M, ALL ON ONE SIDE OF THE TARGET (DEGREE OF FREEDOM 1)"
for f in lift.log lift.res lift.sum; do
  grep -qF "$warn" "$tmp/lift/$f" || bad "the settlement no factor reaches: no warning in $f"
done
quotes "$input" "$warn"
quotes "$reports" "$warn"
quotes "$input" "runs 0, 1, -0.96556 and 0.94873 and then the grids (0.25, -0.25, 0.5, ...), finds no factor after 18 runs"
reported="** WARNING **  THE POINT REPORTS ITS RUN NEAREST THE TARGET: ITER 18 REPEATS ITER 0 AT LOAD FACTOR     0.00000"
for f in lift.log lift.res lift.sum; do
  grep -qF "$reported" "$tmp/lift/$f" || bad "the settlement no factor reaches: no run reported in $f"
done
quotes "$input" "$reported"

# docs/input.md, what the level and the factor scale: example 2 steered on X (1e-3 m per
# unit level) at the level 0.5 with the controlled-component switch on: X is the level
# times the factor times 4500 kN, Y and the moment about Z stay the case's at every run.
target_rows "$tmp/only.dat" "0.5 1 1 1e-3 0 0 0 0 0 1 8 0 1"
run only "$tmp/only.dat"
same "the controlled component alone, status" "$st" "0"
same "the controlled component alone, loads at factors 0 and 1" \
  "$(awk '/^ +LOAD :/ && n < 2 { printf "%s %s %s|", $3, $4, $5; n++ }' "$tmp/only/only.log")" \
  "0.00000E+00 0.90000E+03 0.13500E+04|0.22500E+04 0.90000E+03 0.13500E+04|"
quotes "$input" "runs \`0.00000E+00 0.90000E+03 0.13500E+04 ...\` at factor 0 and \`0.22500E+04 0.90000E+03 0.13500E+04 ...\` at factor 1"

# docs/input.md, the axial-force switch: example 2 steered to 5 mm along Y per unit level at
# the levels 0.5 and 1.0, the switch 0 and 1: the same runs, and K(Y, Y) of point 1 lower
# with the axial force of its compressed piles.
kyy() { awk '/N:    1  FACTOR/ { on = 1 } on && /EQUIVALENT STIFFNESS MATRIX AT ORIGIN/ { m = 1 } m && $1 == "2" { print $3; exit }' "$1"; }
target_rows "$tmp/axial0.dat" "0.5 1.0 1 2 0 0.005 0 0 0 0 1 8 0 0"
target_rows "$tmp/axial1.dat" "0.5 1.0 1 2 0 0.005 0 0 0 0 1 8 1 0"
run axial0 "$tmp/axial0.dat"
run axial1 "$tmp/axial1.dat"
same "the axial-force switch, the same runs" "$(cat "$tmp/axial0/axial0.sta")" "$(cat "$tmp/axial1/axial1.sta")"
same "the axial-force switch off, K(Y, Y) of point 1" "$(kyy "$tmp/axial0/axial0.res")" "3.48993E+05"
same "the axial-force switch on, K(Y, Y) of point 1" "$(kyy "$tmp/axial1/axial1.res")" "3.48233E+05"
quotes "$input" "reports K(Y, Y) 3.48993E+05 kN/m at point 1 with the switch 0 and 3.48233E+05 with it on"

# docs/reports.md, a level reached below the load: examples/battered_group.inp with its load
# times 2.74 stops at 63/64 of it, 2.697 times the example's load (TABLE L: 400 x 2.74 x
# 63/64 = 1078.88 kips down), with the warning in the log and the results; times 2.73 it
# completes.
sed '17s/^400000.0 20000.0 10000.0 /1096000.0 54800.0 27400.0 /' "$src/examples/battered_group.inp" >"$tmp/bat274.dat"
sed '17s/^400000.0 20000.0 10000.0 /1092000.0 54600.0 27300.0 /' "$src/examples/battered_group.inp" >"$tmp/bat273.dat"
run bat274 "$tmp/bat274.dat"
run bat273 "$tmp/bat273.dat"
same "the battered group under 2.74 times its load, status line" \
  "$(grep -E '^ +[0-9]+ ' "$tmp/bat274/bat274.sta" | tail -1 | tr -s ' ')" " 2 SOLUTION AT 98.44 % OF THE TOTAL LOAD"
same "the battered group under 2.73 times its load, status line" \
  "$(grep -E '^ +[0-9]+ ' "$tmp/bat273/bat273.sta" | tail -1 | tr -s ' ')" " 1 ANALYSIS COMPLETED"
near "the battered group under 2.74 times its load, vertical load reached against 400 x 2.74 x 63/64 kips" \
  "$(numbers "$tmp/bat274/bat274.res" "EQUIVALENT CONCENTRATED LOAD AT ORIGIN" 1)" 1078.875 1e-5
for f in bat274.log bat274.res bat274.sum; do
  grep -qF "RESULTS ARE FOR    98.44% OF THE TOTAL LOAD" "$tmp/bat274/$f" || bad "the battered group under 2.74: no partial warning in $f"
done
quotes "$reports" "with its load times 2.74 stops at \`98.44 %\` of it (2.697 times the example's load"
quotes "$reports" "while the example's load times 2.73 completes"
quotes "$reports" "RESULTS ARE FOR 98.44% OF THE TOTAL LOAD"

# docs/input.md, option 1 in the planar model: example 2 with group factors of option 1 and
# a second case, the mirror of the first; the second case's factors and row shears are the
# first case's mirrored (the row at Y = +2 m trailing), as a run of that case alone gives.
awk 'NR == 4 { $8 = 1 } NR == 8 { $1 = 2 } { print } NR >= 9 && NR <= 21 { c = c $0 "\n" }
     NR == 21 { gsub("4500.0 900.0 1350.0", "4500.0 -900.0 -1350.0", c); printf "%s", c }' \
  "$src/examples/rows3_si.inp" >"$tmp/planar1.dat"
awk 'NR == 4 { $8 = 1 } NR == 17 { $2 = "-900.0"; $3 = "-1350.0" } { print }' "$src/examples/rows3_si.inp" \
  >"$tmp/planar1alone.dat"
run planar1 "$tmp/planar1.dat"
same "planar option 1, status" "$st" "0"
run planar1alone "$tmp/planar1alone.dat"
same "planar option 1 alone, status" "$st" "0"
# The factors and the row shears (FOR.Y of the pile tops) of a case, in row order.
rows() {
  awk -v c="$2" '/LOAD CASE :/ { n = $4 } n != c { next }
    /GROUP NO     P-FACTOR/ { f = 4 } f > 0 && $1 ~ /^[0-9]+$/ && NF == 3 { fac = fac " " $2; if (--f == 1) f = 0 }
    /FOR.X,/ { getline; getline; sh = sh " " $5 }
    END { print fac "|" sh }' "$1"
}
r1="$(rows "$tmp/planar1/planar1.res" 1)"
r2="$(rows "$tmp/planar1/planar1.res" 2)"
ra="$(rows "$tmp/planar1alone/planar1alone.res" 1)"
same "planar option 1, first case" "$r1" " 0.6373 0.6193 0.9008| 92.549 90.770 116.68"
same "planar option 1, second case" "$r2" " 0.9008 0.6193 0.6373| -116.68 -90.770 -92.549"
same "planar option 1, second case against its run alone" "$r2" "$ra"
quotes "$input" "trails under -900 kN with 0.6373; the rows' shears -116.68, -90.770 and -92.549 kN"

# docs/reports.md, NAME.itr: the trace and the runtime log grow with the iterations. The
# example with its first and smallest load step at 0.001 takes 1,000 steps (1 / 0.001; a
# step is never enlarged) of two iterations each; its trace holds about half a kilobyte an
# iteration, its log three lines an iteration and one a step. No warning of many steps
# below 10,000.
sed '10s/^0.0001 0.00001 0.25 0.01$/0.0001 0.00001 0.001 0.001/' "$src/examples/group4.inp" >"$tmp/steps.dat"
grep -q "^0.0001 0.00001 0.001 0.001$" "$tmp/steps.dat" || bad "the trace's growth: the load steps were not changed"
run steps "$tmp/steps.dat"
same "the trace's growth, status" "$st" "0"
same "the trace's growth, load steps" "$(grep -c '^     STEP .*, TCUR' "$tmp/steps/steps.log")" "1000"
iters="$(grep -c '^     ITERATION ' "$tmp/steps/steps.log")"
near "the trace's growth, iterations" "$iters" 2000 0.01
near "the trace's growth, trace (MB)" "$(stat -c %s "$tmp/steps/steps.itr")" 1000000 0.05
near "the trace's growth, log (MB)" "$(stat -c %s "$tmp/steps/steps.log")" 440000 0.05
near "the trace's growth, trace per iteration (half a kilobyte)" \
  "$(awk -v b="$(stat -c %s "$tmp/steps/steps.itr")" -v n="$iters" 'BEGIN { print b / n }')" 500 0.1
grep -q "THIS ANALYSIS TAKES AT LEAST" "$tmp/steps/steps.log" && bad "the trace's growth: 1,000 steps are said as many"
quotes "$reports" "takes 1,000 load steps of two iterations each and writes 1.0 MB of trace and 0.44 MB of log"
quotes "$reports" "a first step of 1e-6 takes a million steps and writes about 1 GB and 0.44 GB"
quotes "$input" "takes a million steps and some 1.4 GB of those two files"

# docs/input.md, control value 19: a pushover of example 1's group under an eccentric
# vertical load (400 kips at Y = 2.5 ft, every component pushed, factors 1.5 to 3.0)
# reaches less with the first rule (a pile beyond its curve carries 0) than with the
# second (it keeps the curve's end value); with the second it comes close to, and never
# above, the sum of the four piles' curve ends (TABLE H).
beyond() {
  sed -e "4s/.*/1 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 $1 1 0 0 0 0/" \
    -e 's/^400000.0 40000.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0$/400000.0 0.0 0.0 0.0 0.0 0.0 0.0 2.5 0.0/' \
    -e 's/^0.25$/1.5/; s/^0.5$/2.0/; s/^0.75$/2.5/; s/^1.0$/3.0/' -e 's/^1 0 0 0 0 0 0 0$/0 0 0 0 0 0 0 0/' \
    "$src/examples/pushover.inp"
}
for rule in 0 1; do
  beyond "$rule" >"$tmp/beyond$rule.dat"
  grep -q "^400000.0 0.0 0.0 0.0 0.0 0.0 0.0 2.5 0.0$" "$tmp/beyond$rule.dat" && grep -q "^3.0$" "$tmp/beyond$rule.dat" &&
    grep -q "^0 0 0 0 0 0 0 0$" "$tmp/beyond$rule.dat" || bad "control value 19: the pushover was not changed"
  run "beyond$rule" "$tmp/beyond$rule.dat"
  same "control value 19 = $rule, status" "$st" "0"
done
pct() { awk '/POINT :    4\/   4 FACTOR :      3.00000/ { getline; print $4; exit }' "$tmp/$1/$1.sta"; }
same "control value 19 = 0, the point of factor 3.0" "$(pct beyond0)" "70.31"
same "control value 19 = 1, the point of factor 3.0" "$(pct beyond1)" "92.19"
cap="$(awk '/GENERATED INTERNALLY/ { on = 1 } on && NF == 2 && $1 ~ /^-?[0-9.]/ { last = $2 } on && /TABLE I/ { print last; exit }' \
         "$tmp/beyond1/beyond1.ech")"
same "control value 19, the end of the piles' load-settlement curve (kips)" "$cap" "279.043"
awk -v p="$(pct beyond1)" -v c="$cap" 'BEGIN { f = p / 100 * 1200; exit !(f <= 4 * c && f >= 0.98 * 4 * c) }' ||
  bad "control value 19 = 1: the pushover does not end just below the four curve ends"
quotes "$input" "ends at 70.31 % of the load with 0 (844 kips"
# The piles that plunge are named: the point of factor 3.0 stops below the load step whose
# first iteration took the heavier row (piles 2 and 3, at Y = +3 ft, the side of the
# eccentric load) beyond the end of the curve, in the runtime log and under the point's
# step line of the results file.
plunged() {
  awk '/'"$2"'/ { on = 1 } on && /'"$3"'/ { exit } on' "$1" |
    awk '/THE LAST LOAD STEP TRIED/ { on = 1; print; next }
         on && /APPARENT FAILURE IN BEARING/ { printf "pile %d ", $NF; next }
         on && /AX. DISP.=/ { print $3, $4, $5; next }
         on && NF > 0 && !/FOUND IN ITS ITERATION/ { exit }'
}
want="     ** WARNING **  THE LAST LOAD STEP TRIED, TO   71.88 % OF THE LOAD, TOOK PILES BEYOND THE END OF THEIR CURVES
pile 2 0.2109E+01 > 0.2105E+01
pile 3 0.2109E+01 > 0.2105E+01"
same "control value 19 = 0, the piles named in the log" \
  "$(plunged "$tmp/beyond0/beyond0.log" "POINT :    4\/   4" "ANALYSIS DUE TO TOTAL LOAD")" "$want"
same "control value 19 = 0, the piles named under the point in the results" \
  "$(plunged "$tmp/beyond0/beyond0.res" "N:    4  FACTOR :    3.0000" "EQUIVALENT CONCENTRATED LOAD")" "$want"
quotes "$input" "THE LAST LOAD STEP TRIED, TO 71.88 % OF THE LOAD, ...\` with \`APPARENT FAILURE IN BEARING , PILE GROUP 2\` and \`3\` at \`AX. DISP.= 0.2109E+01 > 0.2105E+01\`"
quotes "$input" "at 92.19 % with 1 (1,106 kips, just below the 4 x 279 = 1,116 kips"

# docs/input.md, "Units": one pile in US customary units and the same pile in SI. The
# 13th point of TABLE H (tip movement 0.005 in) carries about 1 % less load in SI, where
# the march's tolerance is 0.0001 m against 0.0001 in; the head settles 0.2 % more.
ls_point() {
  awk -v n="$2" '/GENERATED INTERNALLY/ { on = 1 }
    on && NF == 2 && $1 ~ /^[-0-9.]/ { if (++k == n) { print $1, $2; exit } }' "$1"
}
run pile_us "$fx/axial_pile_us.dat"
same "pile in US units, status" "$st" "0"
run pile_si "$fx/axial_pile_si.dat"
same "pile in SI, status" "$st" "0"
pu="$(ls_point "$tmp/pile_us/pile_us.ech" 13)"
ps="$(ls_point "$tmp/pile_si/pile_si.ech" 13)"
same "pile in US units, TABLE H point 13" "$pu" "0.0266978 61888.3"
same "pile in SI, TABLE H point 13" "$ps" "6.75597E-04 272.711"
kn_us="$(awk -v f="${pu#* }" 'BEGIN { printf "%.2f", f * 4.4482216152605e-3 }')"
same "pile in US units, TABLE H point 13 in kN" "$kn_us" "275.29"
awk -v u="$kn_us" -v s="${ps#* }" 'BEGIN { r = 1 - s / u; exit !(r > 0.005 && r < 0.015) }' ||
  bad "the SI point 13 is not some 1 % below the US one: $ps against $kn_us kN"
su="$(numbers "$tmp/pile_us/pile_us.res" "DISPLACEMENT OF GROUPED PILE FOUNDATION AT ORIGIN" 1)"
ss="$(numbers "$tmp/pile_si/pile_si.res" "DISPLACEMENT OF GROUPED PILE FOUNDATION AT ORIGIN" 1)"
same "pile in US units, settlement" "$su" "0.14072"
same "pile in SI, settlement" "$ss" "3.58137E-03"
near "pile in SI against US units, settlement" "$ss" "$(awk -v u="$su" 'BEGIN { print u * 0.0254 * 1.002 }')" 5e-4
quotes "$input" "is 0.0266978 in and 61888.3 lb (0.678 mm, 275.29 kN) in US units, 6.75597E-04 m and 272.711 kN in SI"
quotes "$input" "the head settles 0.14072 in (3.574 mm) against 3.58137E-03 m, 0.2 % more"

# docs/reports.md, TABLE F: the same piles in a sand of 60 lb/ft3 (9.425 kN/m3) and 30
# degrees with the side friction left to the estimate: the top of the first layer is
# estimated 1 in (1 m) down, 0.8 g' z tan(phi - 0.087); the bottom, 80 ft down, agrees.
sed -e '48s/^1 1$/1 4/' -e '51,52s/^60.0 1000.0 0.0 0.0 0.0 0.01 0.0 1200.0 9000.0$/60.0 0.0 30.0 0.0 0.0 0.0 0.0 0.0 9000.0/' \
  "$fx/axial_pile_us.dat" >"$tmp/sand_us.dat"
sed -e '48s/^1 1$/1 4/' \
  -e '51,52s/^9.425247830774772 47.88025898033334 0.0 0.0 0.0 0.01 0.0 57.4563107764 430.922330823$/9.425247830774772 0.0 30.0 0.0 0.0 0.0 0.0 0.0 430.922330823/' \
  "$fx/axial_pile_si.dat" >"$tmp/sand_si.dat"
run sand_us "$tmp/sand_us.dat"
run sand_si "$tmp/sand_si.dat"
side_row() {
  awk '/ULTIMATE UNIT SIDE FRICTION/ && /\(P\)/ { s = ""; for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]/) s = s (s ? " " : "") $i; print s; exit }' "$1"
}
same "sand in US units, side friction at the top and the bottom" "$(side_row "$tmp/sand_us/sand_us.ech")" "1.86653 1791.87"
same "sand in SI, side friction at the top and the bottom" "$(side_row "$tmp/sand_si/sand_si.ech")" "3.51850 85.7951"
near "sand in US units, top: 1 in down" "1.86653" \
  "$(awk 'BEGIN { print 0.8 * 60 / 1728 * 1 * (sin(30 * 3.141592653589793 / 180 - 0.087) / cos(30 * 3.141592653589793 / 180 - 0.087)) * 144 }')" 1e-5
near "sand in SI, top: 1 m down" "3.51850" \
  "$(awk 'BEGIN { print 0.8 * 9.425247830774772 * 1 * (sin(30 * 3.141592653589793 / 180 - 0.087) / cos(30 * 3.141592653589793 / 180 - 0.087)) }')" 1e-5
near "sand, bottom in SI against US units" "85.7951" "$(awk 'BEGIN { print 1791.87 * 4.4482216152605e-3 / 0.3048 / 0.3048 }')" 1e-5
quotes "$reports" "1.86653 lb/ft² (0.0894 kN/m²) at its top in US units, 3.51850 kN/m² in SI"
quotes "$reports" "agree: 1791.87 lb/ft² and 85.7951 kN/m²"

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
same "the 6,000 input, the count line under the warning" \
  "$(grep -A2 '^the run wrote 1 warning into the runtime log ' "$tmp/w.out" | sed -n 3p)" "     (once, the input)"
quotes "$readme" "$said (once, the input)"
# README, the console's warnings alike: the docs' pushover of control value 19 = 0 (run
# above) writes 18 warnings, 9 different, the singular tangent ten times.
run beyond0 "$tmp/beyond0.dat"
same "the docs' pushover, the warnings on the console" \
  "$(grep '^the run wrote ' "$tmp/beyond0.out")" "the run wrote 18 warnings into the runtime log $tmp/beyond0/beyond0.log, 9 different; the first 3:"
grep -qx '     (10 times, load case 1)' "$tmp/beyond0.out" || bad "the docs' pushover: the singular tangent is not counted ten times"
quotes "$readme" "the run wrote 18 warnings into the runtime log ./p/p.log, 9 different; the first 3:"
quotes "$readme" "with \`(10 times, load case 1)\` under it"
# docs/input.md, section 2, the slab record: the slab of examples/cap_slab.inp made 0.3 m
# thick and meshed n x n (the model written, then solved, under one name). Pile 1's Y force
# at the end of the listing depends on the mesh and on where the piles stand in it (at Y, Z
# = +-1.5 m: at element centres at 4 and 12, inside elements at 5, 9 and 13, on element
# corners at 8 and 16); the axial forces hardly, and SUM balances the 200 kN along Y at
# every mesh. The rigid cap of the same input puts 50.0 kN along Y on each pile (a quarter
# of the load, by symmetry). The scratch file fort2 of the solver: 1.53 MB at 8 x 8, 9.52 MB
# at 16 x 16 (the piles on shared corners keep a few equations longer in the front).
thin() {  # n thickness: the example with that mesh and slab thickness
  sed -e "7s/^0.0 0.0 4 4 3.0E7 0.2\$/0.0 0.0 $1 $1 3.0E7 0.2/" -e "6s/^4.0 4.0 1.2 0.0 0.0 0\$/4.0 4.0 $2 0.0 0.0 0/" "$3"
}
head1() {  # listing: pile 1's X and Y force, and the SUM row's Y force, at the final displacement
  awk '/PILE HEADS AT THE FINAL DISPLACEMENT/ { on = 1 } on && /X-FORCE/ { getline; x = $2; y = $3 }
       on && $1 == "SUM" { printf "%.1f %#.3g %.1f\n", x, y, $3; exit }' "$1"
}
thin_y=""
thin_x=""
for n in 4 5 8 9 12 13 16; do
  thin "$n" 0.3 "$src/examples/cap_slab_model.inp" >"$tmp/thin$n.dat"
  grep -q "^0.0 0.0 $n $n 3.0E7 0.2$" "$tmp/thin$n.dat" && grep -q "^4.0 4.0 0.3 0.0 0.0 0$" "$tmp/thin$n.dat" ||
    bad "thin slab $n x $n: the mesh or the thickness was not changed"
  run "thin$n" "$tmp/thin$n.dat"
  thin "$n" 0.3 "$src/examples/cap_slab.inp" >"$tmp/thin$n/thin$n.inp"
  run "thin$n" "$tmp/thin$n/thin$n.inp"
  same "thin slab $n x $n, status" "$st" "0"
  read -r x y sum <<<"$(head1 "$tmp/thin$n/thin$n.slt")"
  same "thin slab $n x $n, the SUM of the Y forces" "$sum" "200.0"
  thin_y="$thin_y$n:$y "
  thin_x="$thin_x$x "
done
same "thin slab, pile 1's Y force (kN) by mesh" "$thin_y" "4:-25.3 5:-24.3 8:-7.15 9:-19.7 12:-18.5 13:-18.0 16:-2.08 "
awk -v xs="$thin_x" 'BEGIN { n = split(xs, v, " "); for (i = 1; i <= n; i++) if (v[i] < 464.5 || v[i] > 476.5) exit 1 }' ||
  bad "thin slab: pile 1's axial force leaves 465 to 476 kN: $thin_x"
same "thin slab 8 x 8, fort2 (MB)" "$(awk -v b="$(stat -c %s "$tmp/thin8/fort2")" 'BEGIN { printf "%.2f", b / 1e6 }')" "1.53"
same "thin slab 16 x 16, fort2 (MB)" "$(awk -v b="$(stat -c %s "$tmp/thin16/fort2")" 'BEGIN { printf "%.2f", b / 1e6 }')" "9.52"
sed -e '4s/^2 3 0 1 /2 3 0 0 /' -e '7d' -e "6s/^4.0 4.0 1.2 0.0 0.0 0\$/4.0 4.0 0.3 0.0 0.0 0/" "$src/examples/cap_slab.inp" >"$tmp/rigid.dat"
run rigid "$tmp/rigid.dat"
same "the thin slab's input with a rigid cap, status" "$st" "0"
same "the rigid cap, pile 1's X and Y force (kN)" \
  "$(numbers "$tmp/rigid/rigid.tab" "* PILE TOP DISP. AND REACT. GLOBAL" | awk '{ printf "%.1f %.1f", $7, $8 }')" "456.7 50.0"
for n in 4 8; do
  thin "$n" 1.2 "$src/examples/cap_slab_model.inp" >"$tmp/thick$n.dat"
  run "thick$n" "$tmp/thick$n.dat"
  thin "$n" 1.2 "$src/examples/cap_slab.inp" >"$tmp/thick$n/thick$n.inp"
  run "thick$n" "$tmp/thick$n/thick$n.inp"
  same "the example's 1.2 m slab $n x $n, pile 1's Y force (kN)" \
    "$(head1 "$tmp/thick$n/thick$n.slt" | awk '{ printf "%.1f", $2 }')" "$([ "$n" = 4 ] && echo 45.7 || echo 45.8)"
done
quotes "$input" "-24.3, -19.7 and -18.0 kN at 5 × 5, 9 × 9 and 13 × 13 elements"
quotes "$input" "-25.3 and -18.5 kN at 4 × 4 and 12 × 12"
quotes "$input" "-7.15 and -2.08 kN at 8 × 8 and 16 × 16"
quotes "$input" "+50.0 kN under the rigid cap"
quotes "$input" "465 to 476 kN; 456.7 kN under the rigid cap"
quotes "$input" "45.7 and 45.8 kN at 4 × 4 and 8 × 8"
quotes "$input" "1.53 MB at 8 × 8 elements, 9.52 MB at 16 × 16"

# docs/input.md, section 2, the slab record: a pile on a node that four elements share
# takes about twice the torsion it takes 1 mm into any of them. The example made a soft
# slab (0.2 m thick, E = 3e5 kPa, meshed n x n) on five piles, a first one at the origin
# (on a node at every even mesh) and the example's four at Y, Z = +-1.5 m, under 2000 kN
# down and 400 kN m about X (the record order X, Y, MZ, Z, MY, MX): the first pile's
# torsion on its node and at Y = Z = 1 mm, which lies in the element of positive Y and Z
# (the other three are its images by the slab's symmetry).
torsion() {  # n y z file
  awk -v n="$1" -v y="$2" -v z="$3" '
    NR == 6 && $0 == "4.0 4.0 1.2 0.0 0.0 0" { print "4.0 4.0 0.2 0.0 0.0 0"; next }
    NR == 7 && $0 == "0.0 0.0 4 4 3.0E7 0.2" { print "0.0 0.0 " n " " n " 3.0E5 0.2"; next }
    $0 == "2000.0 200.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0" { print "2000.0 0.0 0.0 0.0 0.0 400.0 0.0 0.0 0.0"; next }
    rows && $0 == "4" { rows = 0; print 5; print "2 2 1 0 0 0 0 0 1 1"; print "0.0 0.0 1.0 1.0 1.0 1.0 1.0"
                        print "0.0 " y " " z " 0.0 90.0 0.0 0.0"; next }
    $0 == "SECTION 7: PILE ROWS (SPATIAL)" { rows = 1 }
    { print }' "$4"
}
twist=""
for n in 4 8; do
  for at in "0.0 0.0" "0.001 0.001"; do
    name="twist$n${at% *}"
    torsion "$n" $at "$src/examples/cap_slab_model.inp" >"$tmp/$name.dat"
    [ "$(grep -c -e "^4.0 4.0 0.2 0.0 0.0 0$" -e "^0.0 0.0 $n $n 3.0E5 0.2$" -e "^2000.0 0.0 0.0 0.0 0.0 400.0 " \
          -e "^0.0 ${at% *} ${at#* } 0.0 90.0 0.0 0.0$" "$tmp/$name.dat")" = 4 ] ||
      bad "soft slab on five piles $n x $n: the input was not changed"
    run "$name" "$tmp/$name.dat"
    torsion "$n" $at "$src/examples/cap_slab.inp" >"$tmp/$name/$name.inp"
    run "$name" "$tmp/$name/$name.inp"
    same "soft slab on five piles $n x $n, pile at $at, status" "$st" "0"
    twist="$twist$(awk '/PILE HEADS AT THE FINAL DISPLACEMENT/ { on = 1 } on && /X-FORCE/ { getline; printf "%.1f ", $5; exit }' \
      "$tmp/$name/$name.slt")"
  done
done
same "soft slab on five piles, the first pile's torsion (kN m) on the node and 1 mm off, 4 x 4 and 8 x 8" "$twist" \
  "143.3 92.3 174.8 86.8 "
quotes "$input" "174.8 kN m of torsion on its node and 86.8 kN m when it stands 1 mm into any of the four elements"
quotes "$input" "143.3 and 92.3 kN m at 4 × 4, 174.8 and 86.8 at 8 × 8 and"

# docs/input.md, "Group factors in force": option 2 with uneven multipliers in example 1
# (pile 1's pairs 0.5 along Y and 0.7 along Z): the group's own stiffness turns the cap
# about X under a load without a twist, the heads move along Z, and pile 1's p-factor
# leaves the 0.5 of its Y pair. Worked out again from the cap's displacement: the weights
# are the largest movements of a head along Y (uY + rZ x - rX z) and along Z
# (uZ + rX y - rY x), the heads at x = 0 and y, z = +-36 in.
sed -e '4s/^1 3 0 0 0 0 0 0 /1 3 0 0 0 0 0 2 /' -e '31s/^0.0 0.0 1.0 1.0 1.0 1.0 1.0$/0.0 0.0 0.5 1.0 0.7 1.0 1.0/' \
  "$src/examples/group4.inp" >"$tmp/twist2.dat"
grep -q "^0.0 0.0 0.5 1.0 0.7 1.0 1.0$" "$tmp/twist2.dat" || bad "option 2 twist: pile 1's multipliers were not changed"
grep -q "^1 3 0 0 0 0 0 2 " "$tmp/twist2.dat" || bad "option 2 twist: control value 8 was not changed"
run twist2 "$tmp/twist2.dat"
same "option 2 twist, status" "$st" "0"
cap="$(numbers "$tmp/twist2/twist2.tab" "* DISPLACEMENT OF PILE CAP AT ORIGIN *")"
same "option 2 twist, the cap's Z and rotation about X" "$(echo "$cap" | awk '{ printf "%.4E %.4E", $3, $4 }')" \
  "-1.5589E-04 4.0864E-05"
p1="$(awk '/COMBINED Y AND Z DIRECTIONS/ { on = 1 } on && $1 == "1" && NF == 3 { print $2; exit }' "$tmp/twist2/twist2.res")"
same "option 2 twist, pile 1's p-factor" "$p1" "0.5005"
hand="$(echo "$cap" | awk '{ uy = $2; uz = $3; rx = $4; ry = $5; rz = $6; a = 36 * rx
  cy = (uy + a > 0 ? uy + a : -(uy + a)); t = (uy - a > 0 ? uy - a : -(uy - a)); if (t > cy) cy = t
  cz = (uz + a > 0 ? uz + a : -(uz + a)); t = (uz - a > 0 ? uz - a : -(uz - a)); if (t > cz) cz = t
  printf "%.4f %.4f %.5f", sqrt((0.5 * cy)^2 + (0.7 * cz)^2) / sqrt(cy^2 + cz^2), cy, cz }')"
same "option 2 twist, pile 1's p-factor by hand, the weights along Y and Z" "$hand" "0.5005 0.0370 0.00163"
quotes "$input" "turns the cap 4.0864E-05 rad about X and moves it -1.5589E-04 in along Z"
quotes "$input" "move along Z by up to 0.00163 in against 0.0370 in along Y, and pile 1's p-factor is"
quotes "$input" "sqrt(0.0370^2 + 0.00163^2) = 0.5005, not the 0.5 of its Y pair"

exit $fail
