#!/usr/bin/env bash
# The include check must accept a tree that keeps the rules, and refuse: a folder that
# includes one higher up (an arrow back up, so also every folder-level cycle), a lower
# folder that includes run/ driver code, the floor's context including a subsystem, a
# src/ folder without a row, the host program including engine headers other than those of
# src/shared/ (quoted or in angle brackets, which the host's include path would find as
# well), src/shared/ including an engine folder, and a table whose row names a folder of a
# later row; system headers in angle brackets pass.
set -u
check="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mk() { mkdir -p "$(dirname "$tmp/$1")"; printf '%s\n' "$2" > "$tmp/$1"; }
reset() { rm -rf "$tmp/src" "$tmp/cli"; mk src/core/context.hpp '#include "model/array.hpp"
#include "io/units.hpp"'; mk cli/host.cpp '#include "trelk.h"'; }
refused() {  # refused <what>: the check must fail on the tree as it stands
  "$check" "$tmp" >/dev/null && { echo "$1 was accepted"; exit 1; }
}

reset
mk src/soil/a.cpp '#include "soil/a.hpp"
#include "core/context.hpp"
#include "core/status.hpp"
#include "kernels/matkernels.hpp"
#include "model/channels.hpp"'
mk src/loadtransfer/b.cpp '#include "soil/a.hpp"'
mk src/drivers/loadrun.cpp '#include "report/spatial/envewr.hpp"
#include "slab/slabstage.hpp"
#include "core/timing.hpp"'
mk src/run/driver.cpp '#include "drivers/loadrun.hpp"
#include "trelk.h"'
"$check" "$tmp" >/dev/null || { echo "a tree that keeps the rules was refused"; exit 1; }

mk src/soil/c.cpp '  #include "run/files.hpp"'
refused "soil including run/files.hpp"

reset
mk src/soil/d.cpp '#include "loadtransfer/axdist.hpp"'
refused "soil including a later subsystem"

reset
mk src/kernels/e.cpp '#include "analysis/groupforce.hpp"'
mk src/analysis/groupforce.cpp '#include "kernels/matkernels.hpp"'
refused "a cycle of kernels and analysis"
out="$("$check" "$tmp")"
[[ "$out" == *"kernels/e.cpp:1: includes \"analysis/groupforce.hpp\": analysis/ stands above kernels/ (an arrow back up)"* ]] ||
  { echo "the arrow back up was not named: $out"; exit 1; }

reset
mk src/analysis/f.cpp '#include "report/spatial/envewr.hpp"'
refused "the group mechanics including a report"

reset
mk src/report/spatial/g.cpp '#include "report/shared/alongpile.hpp"'
mk src/report/planar/h.cpp '#include "report/shared/pilerows.hpp"'
"$check" "$tmp" >/dev/null || { echo "the reports including their shared pieces was refused"; exit 1; }
mk src/report/shared/i.cpp '#include "report/planar/envewr2d.hpp"'
refused "the shared report pieces including a report"

reset
mk src/core/context.hpp '#include "soil/grpfactors.hpp"'
refused "the context including soil/"

reset
mk src/model/j.hpp '#include "core/status.hpp"'
refused "model/ including the floor above it"

reset
mk src/newthing/k.cpp '#include "model/array.hpp"'
refused "a folder without a row"

reset
mk cli/host.cpp '#include "../src/core/status.hpp"'
refused "cli including engine headers"

reset
mk cli/host.cpp '#include "core/status.hpp"'
refused "cli including the engine's core"

reset
mk cli/host.cpp '#include <core/status.hpp>'
refused "cli including the engine's core in angle brackets"
out="$("$check" "$tmp")"
[[ "$out" == *"cli/host.cpp:1: includes \"core/status.hpp\", which cli/ may not include"* ]] ||
  { echo "the angle-bracket include was not named: $out"; exit 1; }

reset
mk src/soil/o.cpp '#include <analysis/groupforce.hpp>'
refused "soil including a later subsystem in angle brackets"

reset
mk cli/host.cpp '#include <vector>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include "trelk.h"'
mk src/soil/p.cpp '#include <cmath>
#include <sys/types.h>
#include "model/array.hpp"'
"$check" "$tmp" >/dev/null || { echo "system headers in angle brackets were refused"; exit 1; }

reset
mk cli/host.cpp '#include "shared/logtexts.hpp"
#include "trelk.h"'
mk src/slab/l.cpp '#include "shared/logtexts.hpp"'
mk src/run/m.cpp '#include "shared/logtexts.hpp"'
"$check" "$tmp" >/dev/null || { echo "the engine and cli including the shared texts was refused"; exit 1; }
mk src/shared/n.hpp '#include "model/array.hpp"'
refused "the shared texts including an engine folder"

reset
sed 's/^kernels           below$/kernels           below analysis/' "$check" > "$tmp/check"
chmod +x "$tmp/check"
cmp -s "$check" "$tmp/check" && { echo "the kernels row of the table was not found"; exit 1; }
"$tmp/check" "$tmp" >/dev/null && { echo "a table row naming a folder of a later row was accepted"; exit 1; }
echo "include check catches what it must"
