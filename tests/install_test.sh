#!/usr/bin/env bash
# The install rules: `cmake --install BUILD --prefix P` puts the shared library in P/lib,
# the public headers in P/include and the host program in P/bin, and the installed host
# program runs the example against the installed library.
# Arguments: the cmake program, the build folder, the source folder, and the statuses
# the example run may end with.
set -u
cmake="$1"
build="$2"
src="$3"
shift 3
ok_status=("$@")
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"

"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; echo "cmake --install failed"; exit 1; }
for f in lib/libtrelk.so include/trelk.h include/trelk_lockfile.h bin/trelk; do  # lib/libtrelk.so: the link to the versioned file
  [ -f "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
for h in trelk.h trelk_lockfile.h; do
  cmp -s "$src/include/$h" "$prefix/include/$h" || { echo "installed $h differs"; exit 1; }
done

# The installed program finds the installed library, with no help from the environment.
lib="$(env -u LD_LIBRARY_PATH ldd "$prefix/bin/trelk" | awk '$1 ~ /^libtrelk\.so\.[0-9]+$/ { print $3 }')"
[ -n "$lib" ] && [ "$(realpath "$lib")" = "$(realpath "$prefix/lib/libtrelk.so")" ] ||
  { echo "installed trelk resolves libtrelk.so to '$lib'"; exit 1; }

cp "$src/examples/group4.inp" "$tmp/group4.inp"
env -u LD_LIBRARY_PATH "$prefix/bin/trelk" -d "$tmp/run" "$tmp/group4.inp" >"$tmp/out.txt" 2>&1
status=$?
for s in "${ok_status[@]}"; do
  if [ "$status" -eq "$s" ]; then
    [ -s "$tmp/run/group4.ech" ] || { cat "$tmp/out.txt"; echo "the run wrote no input echo"; exit 1; }
    exit 0
  fi
done
cat "$tmp/out.txt"
echo "installed trelk ended with status $status (expected one of: ${ok_status[*]})"
exit 1
