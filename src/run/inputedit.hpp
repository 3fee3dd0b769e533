// The one writable door to the input records. The input reader fills them and the unit
// conversion turns them into internal units; every later stage reads them through the
// context's const view, ctx.input, so that the compiler refuses a write after the input
// stages. This header is in run/, which no folder below the run driver may include.
#pragma once

#include "core/context.hpp"

namespace trelk {

namespace run {
struct InputEdit {
  static model::Input& records(RunContext& ctx) { return ctx.input_records_; }
};
}  // namespace run

// The input records of the run, writable: for the reader, the unit conversion and the
// tests that build a model by hand.
inline model::Input& edit_input(RunContext& ctx) { return run::InputEdit::records(ctx); }

}  // namespace trelk
