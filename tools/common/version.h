// The project's version for the tools' --version, set once by the build from
// the project's own version (CMakeLists.txt).
#pragma once

#ifndef BURNWATCH_VERSION
#error "BURNWATCH_VERSION comes from the build: the project's VERSION in CMakeLists.txt"
#endif

namespace bw {

inline constexpr const char* TOOLS_VERSION = BURNWATCH_VERSION;

}  // namespace bw
