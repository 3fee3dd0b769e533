#!/usr/bin/env bash
# scripts/deps on a machine that lacks packages, with stand-ins for id, sudo and apt-get
# (nothing is installed): a user who is not root and has no sudo, or whose sudo refuses,
# is told which packages are missing and the apt-get command that installs them, and the
# script exits with 1 without calling apt-get (it said "sudo: command not found" and
# exited with 127), and without saying "installing: ..." first (it once did, before sudo
# refused); root installs them with apt-get. The compilers and tools are taken as missing
# by a PATH that holds only the stand-ins. `scripts/deps build` asks only for what builds
# the library and trelk (g++, cmake, ninja), and scripts/example, on a machine that has
# those alone (stand-ins for them), asks for nothing more and goes on to build and run
# (it once asked for the test packages too, and stopped there).
# Argument: the source folder.
set -u
src="$1"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/trelk_deps.XXXXXX")" || exit 1
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() {
  echo "$*"
  fail=1
}

# stand USER SUDO APT: a folder of stand-ins; USER the uid id gives, SUDO "none" (no sudo),
# "refuses" or "works", APT the exit status of apt-get. Every call of apt-get is logged.
stand() {
  local bin="$tmp/bin_$1_$2_$3"
  mkdir -p "$bin"
  printf '#!/bin/bash\n[ "$1" = -u ] && echo %s\n' "$1" >"$bin/id"
  printf '#!/bin/bash\necho "apt-get $*" >>"%s/apt.log"\nexit %s\n' "$tmp" "$3" >"$bin/apt-get"
  printf '#!/bin/bash\nexec /usr/bin/env PATH="%s" "$@"\n' "$bin" >"$bin/env"
  case "$2" in
    refuses) printf '#!/bin/bash\necho "user is not in the sudoers file" >&2\nexit 1\n' >"$bin/sudo" ;;
    works) printf '#!/bin/bash\n"$@"\n' >"$bin/sudo" ;;
  esac
  chmod +x "$bin"/*
  echo "$bin"
}

# deps BIN: runs scripts/deps with only BIN on the PATH; its status in $st, its output in
# $out (both streams), the apt-get calls in $apt.
deps() {
  rm -f "$tmp/apt.log"
  out="$(PATH="$1" /bin/bash "$src/scripts/deps" 2>&1)"
  st=$?
  apt="$(cat "$tmp/apt.log" 2>/dev/null)"
}

for c in "1000 none 0" "1000 refuses 0" "0 none 100"; do
  read -r uid sudo aptst <<<"$c"
  deps "$(stand "$uid" "$sudo" "$aptst")"
  [ "$st" = 1 ] || bad "uid $uid, sudo $sudo, apt-get $aptst: exit status $st, not 1: $out"
  printf '%s\n' "$out" | grep -q "command not found" && bad "uid $uid, sudo $sudo: \"command not found\": $out"
  printf '%s\n' "$out" | grep -q "^installing" && bad "uid $uid, sudo $sudo, apt-get $aptst: \"installing\" said: $out"
  # The packages and the command, whatever the machine lacks besides: g++ and cmake at least.
  printf '%s\n' "$out" | grep -q "^This machine lacks the Debian packages: g++ cmake ninja-build gfortran" ||
    bad "uid $uid, sudo $sudo, apt-get $aptst: the missing packages are not named: $out"
  printf '%s\n' "$out" | grep -q "^  apt-get update && apt-get install -y g++ cmake ninja-build gfortran" ||
    bad "uid $uid, sudo $sudo, apt-get $aptst: the command that installs them is not given: $out"
  case "$sudo $aptst" in
    "none 0") [ -z "$apt" ] || bad "no sudo: apt-get was called: $apt"
              printf '%s\n' "$out" | grep -q "not root, and there is no sudo" || bad "no sudo: the reason is not said: $out" ;;
    "refuses 0") [ -z "$apt" ] || bad "sudo refuses: apt-get was called: $apt"
                 printf '%s\n' "$out" | grep -q "through sudo failed" || bad "sudo refuses: the reason is not said: $out" ;;
    *) printf '%s\n' "$apt" | grep -q "^apt-get update" || bad "root: apt-get was not called: $apt" ;;
  esac
done

# Root, and a user with sudo: apt-get installs what is missing, and the script ends with 0.
for c in "0 none" "1000 works"; do
  read -r uid sudo <<<"$c"
  deps "$(stand "$uid" "$sudo" 0)"
  [ "$st" = 0 ] || bad "uid $uid, sudo $sudo: exit status $st, not 0: $out"
  printf '%s\n' "$apt" | grep -q "^apt-get install -y -qq g++ cmake ninja-build gfortran" ||
    bad "uid $uid, sudo $sudo: apt-get did not install the missing packages: $apt"
done
# tools BIN NAME...: stand-ins in BIN for the tools named, each ending with 0 and logging its
# call; links to the system's own for the plain tools a script needs besides.
tools() {
  local bin="$1" t
  shift
  for t in "$@"; do
    printf '#!/bin/bash\necho "%s $*" >>"%s/tools.log"\nexit 0\n' "$t" "$tmp" >"$bin/$t"
    chmod +x "$bin/$t"
  done
  for t in bash dirname basename mktemp mkdir rm cp nproc cat; do
    [ -e "$bin/$t" ] || ln -s "$(command -v "$t")" "$bin/$t"
  done
}

# The build packages alone: a user who is not root, with no sudo, and g++, cmake and ninja
# at hand, needs nothing from `scripts/deps build`; missing them all, with a sudo that
# refuses, is told of those three alone, and "installing" is not said.
bin="$(stand 1000 none 0)"
tools "$bin" g++ cmake ninja
out="$(PATH="$bin" /bin/bash "$src/scripts/deps" build 2>&1)"
st=$?
[ "$st" = 0 ] || bad "build mode with g++, cmake and ninja: exit status $st, not 0: $out"
[ -z "$out" ] || bad "build mode with g++, cmake and ninja: said something: $out"
rm -f "$tmp/apt.log"
out="$(PATH="$(stand 1000 refuses 0)" /bin/bash "$src/scripts/deps" build 2>&1)"
st=$?
[ "$st" = 1 ] || bad "build mode, sudo refuses: exit status $st, not 1: $out"
printf '%s\n' "$out" | grep -q "^This machine lacks the Debian packages: g++ cmake ninja-build$" ||
  bad "build mode, sudo refuses: not the three build packages: $out"
printf '%s\n' "$out" | grep -q "^installing" && bad "build mode, sudo refuses: \"installing\" said: $out"
[ -e "$tmp/apt.log" ] && bad "build mode, sudo refuses: apt-get was called: $(cat "$tmp/apt.log")"

# scripts/example with the build packages alone, in a copy of the scripts with one input
# and a stand-in of the program it builds: it asks for nothing, builds the library and
# trelk, and runs the input.
tree="$tmp/tree"
mkdir -p "$tree/scripts" "$tree/examples" "$tree/build"
cp "$src/scripts/example" "$src/scripts/deps" "$tree/scripts/"
echo "AN INPUT" >"$tree/examples/one.inp"
printf '#!/bin/bash\necho "trelk $*" >>"%s/tools.log"\nexit 0\n' "$tmp" >"$tree/build/trelk"
chmod +x "$tree/scripts/"* "$tree/build/trelk"
rm -f "$tmp/tools.log" "$tmp/apt.log"
out="$(PATH="$bin" /bin/bash "$tree/scripts/example" 2>&1)"
st=$?
log="$(cat "$tmp/tools.log" 2>/dev/null)"
[ "$st" = 0 ] || bad "scripts/example with the build packages alone: exit status $st, not 0: $out"
printf '%s\n' "$out" | grep -q "lacks\|installing" && bad "scripts/example asked for packages: $out"
[ -e "$tmp/apt.log" ] && bad "scripts/example called apt-get: $(cat "$tmp/apt.log")"
printf '%s\n' "$log" | grep -q "^cmake --build build .*--target trelk trelk_host$" ||
  bad "scripts/example did not build the library and trelk: $log"
printf '%s\n' "$log" | grep -q "^trelk -d build/example/one examples/one.inp$" ||
  bad "scripts/example did not run its input: $log"
exit $fail
