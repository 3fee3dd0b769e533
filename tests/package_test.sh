#!/usr/bin/env bash
# The installed package: `cmake --install BUILD --prefix P` gives the library with its
# versioned SONAME (libtrelk.so.1), a CMake package (find_package(trelk), target
# trelk::trelk) and a pkg-config file; a small C host (tests/package_host) builds against
# the installed files both ways and runs, taking a folder's run lock with the installed
# trelk_lockfile.h, and compiles without a warning at -Wall -Wextra -Werror, as C and C++.
# Arguments: the cmake program, the build folder, the source folder, the project version.
set -u
cmake="$1"
build="$2"
src="$3"
version="$4"
major="${version%%.*}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
fail() { echo "$*"; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; fail "cmake --install failed"; }

# The library, its links and its SONAME.
[ -f "$prefix/lib/libtrelk.so.$version" ] || fail "missing after install: lib/libtrelk.so.$version"
[ "$(readlink "$prefix/lib/libtrelk.so.$major")" = "libtrelk.so.$version" ] || fail "lib/libtrelk.so.$major is not a link to libtrelk.so.$version"
[ "$(readlink "$prefix/lib/libtrelk.so")" = "libtrelk.so.$major" ] || fail "lib/libtrelk.so is not a link to libtrelk.so.$major"
soname="$(readelf -d "$prefix/lib/libtrelk.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\].*/\1/p')"
[ "$soname" = "libtrelk.so.$major" ] || fail "SONAME is '$soname', not libtrelk.so.$major"
# The library exports the entry point and nothing of the engine's own code.
exports="$(nm -D --defined-only "$prefix/lib/libtrelk.so.$version" | awk '$2 ~ /^[TDBW]$/ {print $3}' | grep -v '^_' | sort -u)"
[ "$exports" = "ITRELK" ] || fail "the library exports more than ITRELK: $(echo $exports | head -c 300)"
for f in lib/cmake/trelk/trelkConfig.cmake lib/cmake/trelk/trelkConfigVersion.cmake \
         lib/cmake/trelk/trelkTargets.cmake lib/pkgconfig/trelk.pc; do
  [ -f "$prefix/$f" ] || fail "missing after install: $f"
done

# find_package(trelk): configure, build and run the host. The installed package is the
# only one the search may find.
"$cmake" -S "$src/tests/package_host" -B "$tmp/host-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$tmp/cmake.log" 2>&1 ||
  { cat "$tmp/cmake.log"; fail "the host does not configure with find_package(trelk)"; }
grep -q "$prefix/lib/cmake/trelk" "$tmp/host-cmake/CMakeCache.txt" ||
  fail "find_package(trelk) found another package than the installed one"
"$cmake" --build "$tmp/host-cmake" >"$tmp/build.log" 2>&1 || { cat "$tmp/build.log"; fail "the host does not build (CMake)"; }
mkdir "$tmp/folder"
env -u LD_LIBRARY_PATH "$tmp/host-cmake/host" "$tmp/folder" >"$tmp/run.log" 2>&1 || { cat "$tmp/run.log"; fail "the host built by CMake does not run"; }
grep -q "run lock of .* held, a second taker refused" "$tmp/run.log" || { cat "$tmp/run.log"; fail "the host did not take the run lock by the installed trelk_lockfile.h"; }
lib="$(env -u LD_LIBRARY_PATH ldd "$tmp/host-cmake/host" | awk -v n="libtrelk.so.$major" '$1 == n { print $3 }')"
[ "$(realpath "$lib")" = "$(realpath "$prefix/lib/libtrelk.so.$version")" ] ||
  fail "the host built by CMake resolves libtrelk.so.$major to '$lib'"

# pkg-config: the flags of the installed file, wherever the prefix is.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
[ "$(pkg-config --modversion trelk)" = "$version" ] || fail "pkg-config gives version $(pkg-config --modversion trelk)"
cc="${CC:-cc}"
# shellcheck disable=SC2046
"$cc" -o "$tmp/host-pc" "$src/tests/package_host/host.c" $(pkg-config --cflags --libs trelk) >"$tmp/cc.log" 2>&1 ||
  { cat "$tmp/cc.log"; fail "the host does not build with pkg-config"; }
LD_LIBRARY_PATH="$prefix/lib" "$tmp/host-pc" >"$tmp/run.log" 2>&1 || { cat "$tmp/run.log"; fail "the host built with pkg-config does not run"; }
lib="$(LD_LIBRARY_PATH="$prefix/lib" ldd "$tmp/host-pc" | awk -v n="libtrelk.so.$major" '$1 == n { print $3 }')"
[ "$(realpath "$lib")" = "$(realpath "$prefix/lib/libtrelk.so.$version")" ] ||
  fail "the host built with pkg-config resolves libtrelk.so.$major to '$lib'"

# The installed headers in a host's own warning build: the host calls trelk_lock_run_folder
# with NULL as README shows, and its build with -Wall -Wextra -Werror, as C and as C++, at
# each level of optimisation (the compiler's null-argument check sees through the inline
# functions from -O1 on), gives no warning.
cxx="${CXX:-c++}"
for lang in c c++; do
  comp="$cc"
  [ "$lang" = c++ ] && comp="$cxx"
  for opt in -O0 -O1 -O2 -O3 -Os; do
    # shellcheck disable=SC2046
    "$comp" -x "$lang" -Wall -Wextra -Werror "$opt" -c -o "$tmp/warn.o" "$src/tests/package_host/host.c" \
      $(pkg-config --cflags trelk) >"$tmp/warn.log" 2>&1 ||
      { cat "$tmp/warn.log"; fail "the installed headers warn in a host's $lang build at -Wall -Wextra $opt"; }
  done
done
echo "package of trelk $version: SONAME $soname, find_package and pkg-config hosts built and run"
