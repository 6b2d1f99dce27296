// Work that has to be done however the program ends, also where a backend
// ends it from inside one of its calls (the window closed, a quit signal,
// the display lost or the window destroyed): a demo's end mark and its file.
// One hook at a time; it runs once.
#pragma once

namespace bw {

// Returns false when its work failed (a demo not written): the program then
// ends with exit code 1 however it ends.
using ProgramEndHook = bool (*)();

// Null lets go of the hook.
void setProgramEndHook(ProgramEndHook hook);

// Runs the hook if there is one that has not run yet. True when there was
// nothing to do or the hook did it.
bool runProgramEndHook();

}  // namespace bw
