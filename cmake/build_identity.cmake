# Writes OUT, a C++ file defining bw::sim::BUILD_IDENTITY: 16 hex digits of
# the SHA-256 of the sources that decide what a run of the scenario runner
# computes (each file's path under ROOT and its bytes), so that part files of
# builds with other rules are told apart even when the version is the same.
# cmake -DROOT=... -DOUT=... -DLIST=FILE_OF_PATHS -P build_identity.cmake
file(STRINGS "${LIST}" files)
set(all "")
foreach(f ${files})
  file(SHA256 "${f}" h)
  file(RELATIVE_PATH rel "${ROOT}" "${f}")
  string(APPEND all "${rel} ${h}\n")
endforeach()
string(SHA256 id "${all}")
string(SUBSTRING "${id}" 0 16 id)
set(text "// Made by cmake/build_identity.cmake from the game's and the runner's sources.\n#include \"part_file.h\"\nconst char* const bw::sim::BUILD_IDENTITY = \"${id}\";\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
