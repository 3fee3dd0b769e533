// Section readers not built yet: they read nothing. Each is removed from this file when
// its real reader lands.
#include "run/context.hpp"
#include "run/input.hpp"

namespace trelk::run {

void READSEC2(RunContext&, InputCursor&, int&) {}
void READSEC3(RunContext&, InputCursor&, int&) {}
void READSEC4(RunContext&, InputCursor&, int&) {}
void READSEC5(RunContext&, InputCursor&, int&) {}
void READSEC6(RunContext&, InputCursor&, int&) {}
void READSEC7(RunContext&, InputCursor&, int&) {}
void READSEC8(RunContext&, InputCursor&, int&) {}
void READSEC9(RunContext&, InputCursor&, int&) {}
void check_sections_2_9(RunContext&, int&) {}
void READSEC10(RunContext&, InputCursor&, int&) {}
void READSEC11(RunContext&, InputCursor&, int&) {}
void READSEC12(RunContext&, InputCursor&, int&) {}
void READSEC13(RunContext&, InputCursor&, int&) {}
void READSEC14(RunContext&, InputCursor&, int&) {}
void READSEC15(RunContext&, InputCursor&, int&) {}
void READSEC16(RunContext&, InputCursor&, int&) {}
void READSEC17(RunContext&, InputCursor&, int&) {}
void READSEC18(RunContext&, InputCursor&, int&) {}
void READSEC19(RunContext&, InputCursor&, int&) {}
void READSEC20(RunContext&, InputCursor&, int&) {}
void READSEC21(RunContext&, InputCursor&, int&) {}
void READSEC22(RunContext&, InputCursor&, int&) {}
void check_sections_10_22(RunContext&, int&) {}

}  // namespace trelk::run
