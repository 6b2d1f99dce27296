// The program's version. It is set once, in the build (CMakeLists.txt,
// project VERSION), which defines BURNWATCH_VERSION ("1.1.0") and
// BURNWATCH_VERSION_SHORT (major.minor, "1.1", the form the screens show).
#pragma once

#if !defined(BURNWATCH_VERSION) || !defined(BURNWATCH_VERSION_SHORT)
#error "BURNWATCH_VERSION and BURNWATCH_VERSION_SHORT come from the build: configure with CMake"
#endif

namespace bw {

constexpr const char* VERSION = BURNWATCH_VERSION;
constexpr const char* VERSION_SHORT = BURNWATCH_VERSION_SHORT;

}  // namespace bw
