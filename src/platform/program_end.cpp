/*
 * Keeps one replaceable hook, which running it uses up.
 */
#include "platform/program_end.h"

namespace bw {

namespace {
ProgramEndHook endHook = nullptr;
}  // namespace

void setProgramEndHook(ProgramEndHook hook) { endHook = hook; }

bool runProgramEndHook() {
    ProgramEndHook hook = endHook;
    // Cleared before the call, so a nested run finds none.
    endHook = nullptr;
    return hook == nullptr || hook();
}

}  // namespace bw
