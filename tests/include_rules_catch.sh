#!/usr/bin/env bash
# The include check must refuse a subsystem file that includes run/ driver code, a
# context that includes a subsystem header, and a src/ folder without a row in its table;
# and it must accept a tree that keeps the rules.
set -u
check="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mk() { mkdir -p "$(dirname "$tmp/$1")"; printf '%s\n' "$2" > "$tmp/$1"; }
reset() { rm -rf "$tmp/src" "$tmp/cli"; mk src/run/context.hpp '#include "model/array.hpp"'; mk cli/host.cpp '#include "trelk.h"'; }

reset
mk src/soil/a.cpp '#include "soil/a.hpp"
#include "run/context.hpp"
#include "run/status.hpp"
#include "model/channels.hpp"'
mk src/loadtransfer/b.cpp '#include "soil/a.hpp"'
"$check" "$tmp" >/dev/null || { echo "a tree that keeps the rules was refused"; exit 1; }

mk src/soil/c.cpp '  #include "run/files.hpp"'
"$check" "$tmp" >/dev/null && { echo "soil including run/files.hpp was accepted"; exit 1; }

reset
mk src/soil/d.cpp '#include "loadtransfer/axdist.hpp"'
"$check" "$tmp" >/dev/null && { echo "soil including a later subsystem was accepted"; exit 1; }

reset
mk src/run/context.hpp '#include "soil/grpfactors.hpp"'
"$check" "$tmp" >/dev/null && { echo "context.hpp including soil/ was accepted"; exit 1; }

reset
mk src/newthing/e.cpp '#include "model/array.hpp"'
"$check" "$tmp" >/dev/null && { echo "a folder without a row was accepted"; exit 1; }

reset
mk cli/host.cpp '#include "../src/run/status.hpp"'
"$check" "$tmp" >/dev/null && { echo "cli including engine headers was accepted"; exit 1; }
reset
mk src/analysis/loadrun.cpp '#include "report/spatial/envewr.hpp"
#include "slab/slabstage.hpp"
#include "run/timing.hpp"'
"$check" "$tmp" >/dev/null || { echo "the load-case run including the later stages and the time report was refused"; exit 1; }
mk src/analysis/groupforce.cpp '#include "report/spatial/envewr.hpp"'
"$check" "$tmp" >/dev/null && { echo "an analysis file without a rule of its own including report/ was accepted"; exit 1; }

reset
mk src/analysis/capsolve.cpp '#include "run/timing.hpp"'
"$check" "$tmp" >/dev/null && { echo "a cap analysis including run/timing.hpp was accepted"; exit 1; }
echo "include check catches what it must"
