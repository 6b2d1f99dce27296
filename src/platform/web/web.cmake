# The browser build, configured with emcmake (make web): the game as
# WebAssembly with its page and the shipped map in BURNWATCH_WEB_SITE, a
# folder any static web server can serve; the game core with the headless
# machine under node, for the identical-surface check; and the browser tests.
# Included by the top CMakeLists.txt once the layers up to the shell are made:
# the web backend is one more library at the platform layer.

set(BURNWATCH_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the servable page is written")
set(BURNWATCH_NATIVE_REPLAY "" CACHE FILEPATH "The desktop build's burnwatch-replay, for the identical-surface check")
set(BURNWATCH_NPM_DIR "" CACHE PATH "Where npm ci installed the browser tests' driver")

set(WEB_DIR ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/web)
set(PAGE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/web)

# The web backend, beside the others on the platform layer.
add_library(burnwatch_web STATIC ${WEB_DIR}/web_platform.cpp)
bw_layer(burnwatch_web FOLDERS src/platform/web)
target_link_libraries(burnwatch_web PUBLIC burnwatch_platform)

# The map check of the map tools, for the files the page is given (the rest
# of the tools' common library needs libpng, which the page does not).
add_library(burnwatch_web_map_check STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tools/common/map_check.cpp)
bw_layer(burnwatch_web_map_check HEADERS tools/common/map_check.h)
target_link_libraries(burnwatch_web_map_check PUBLIC burnwatch_game)

# The page's part of the shell: where the command panel's buttons stand for
# the touches beside them.
add_library(burnwatch_page STATIC ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/web/panel_touch.cpp)
bw_layer(burnwatch_page FOLDERS src/shell/web)
target_link_libraries(burnwatch_page PUBLIC burnwatch_game burnwatch_web)

# A demo's playback ends by an exception out of the game (DemoEnded), and the
# page ends a game for a playback, or a playback at Escape, the same way.
# Throwing needs nothing of the code it passes through; only main catches,
# and only main is built with the code that catches (every other function
# lets an exception pass without running its destructors, which is why main
# holds what a game runs on). Catching in every function, as -fexceptions
# builds it, made the page a quarter larger.
set(WEB_CATCHING "-sEXCEPTION_CATCHING_ALLOWED=[main]")

# The functions that never wait, which the waits' pass (ASYNCIFY) would
# otherwise build to pause and resume, because they make calls through
# pointers it cannot follow: the C and C++ libraries' own (text, files,
# memory, the exceptions' machinery: they call back only into themselves),
# and the page's entry points that its event handlers call, which run while
# the game waits and never wait themselves. A third of the .wasm's code was
# this pausing that could never happen.
set(WEB_NEVER_WAIT
  bw_web_check_map bw_web_play_demo bw_web_pointer bw_web_relayout bw_web_present bw_web_choose_map
  "std::*" "__cxxabiv1::*" "__cxa_*" __dynamic_cast "operator new*"
  snprintf printf_core fmt_fp pop_arg pad out __vfprintf_internal __fwritex fwrite fclose fflush)
string(REPLACE ";" "\n" never_wait_lines "${WEB_NEVER_WAIT}")
file(WRITE ${CMAKE_BINARY_DIR}/never_wait.txt "${never_wait_lines}\n")

# The game. emcc writes only the .js and the .wasm; the page is ours.
add_executable(burnwatch ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/web/web_main.cpp)
target_link_libraries(burnwatch PRIVATE burnwatch_shell burnwatch_page burnwatch_web burnwatch_web_map_check)
set_target_properties(burnwatch PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${BURNWATCH_WEB_SITE}")
target_compile_options(burnwatch PRIVATE ${WEB_CATCHING})
target_link_options(burnwatch PRIVATE
  ${WEB_CATCHING}
  -sENVIRONMENT=web
  # The game's waits pause its C++ stack and hand control to the browser.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_IMPORTS=[bw_js_wait_frame,bw_js_sleep_until_input]"
  -sASYNCIFY_REMOVE=@${CMAKE_BINARY_DIR}/never_wait.txt
  -sFORCE_FILESYSTEM=1
  # The canvas's pixels grow with the page: 33 MB for a 3840 x 2160 canvas.
  -sINITIAL_MEMORY=64MB -sALLOW_MEMORY_GROWTH=1
  "-sEXPORTED_FUNCTIONS=_main,_bw_web_present,_bw_web_relayout,_bw_web_choose_map,_bw_web_check_map,_bw_web_game_running,_bw_web_play_demo,_bw_web_set_speed,_bw_web_save_demo,_bw_web_pointer,_bw_web_passes,_bw_web_wakes,_bw_web_presents"
  "-sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,addRunDependency,removeRunDependency"
  --js-library ${WEB_DIR}/web_library.js)
set_property(TARGET burnwatch APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/web_library.js ${CMAKE_BINARY_DIR}/never_wait.txt)

# The page, stamped with the build's version, its icon and the shipped map
# beside the program.
set(BURNWATCH_ICON_DIR "" CACHE PATH "Where the desktop build drew the game's icon")
set(PAGE_FILES ${PAGE_DIR}/index.html ${PAGE_DIR}/page.js ${PAGE_DIR}/service-worker.js ${PAGE_DIR}/manifest.webmanifest)
add_custom_command(OUTPUT ${BURNWATCH_WEB_SITE}/index.html ${BURNWATCH_WEB_SITE}/page.js
                          ${BURNWATCH_WEB_SITE}/service-worker.js ${BURNWATCH_WEB_SITE}/manifest.webmanifest
                   COMMAND ${CMAKE_COMMAND} -DSITE=${BURNWATCH_WEB_SITE} -DPAGE_DIR=${PAGE_DIR}
                           -DICON_DIR=${BURNWATCH_ICON_DIR} -P ${WEB_DIR}/site_stamp.cmake
                   DEPENDS ${PAGE_FILES} ${WEB_DIR}/site_stamp.cmake burnwatch)
add_custom_command(OUTPUT ${BURNWATCH_WEB_SITE}/fmap.dat
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/fmap.dat ${BURNWATCH_WEB_SITE}/fmap.dat
                   DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fmap.dat)
set(SITE_FILES ${BURNWATCH_WEB_SITE}/index.html ${BURNWATCH_WEB_SITE}/fmap.dat)
add_custom_target(web_page ALL DEPENDS ${SITE_FILES})

# The game core on the headless machine, run by node with the real file
# system, for the check that it paints what the desktop build paints.
add_executable(burnwatch-replay ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/surface_replay.cpp)
target_link_libraries(burnwatch-replay PRIVATE burnwatch_shell burnwatch_headless)
target_link_options(burnwatch-replay PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0
                    -sEXIT_RUNTIME=1)

enable_testing()
add_test(NAME web_surface_identical
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/replay_compare.sh
                 "${BURNWATCH_NATIVE_REPLAY}" $<TARGET_FILE:burnwatch-replay>
         WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME web_browser
         COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/browser_test.cjs
                 "${BURNWATCH_WEB_SITE}" "${BURNWATCH_NPM_DIR}"
         WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
set_tests_properties(web_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
set_tests_properties(web_surface_identical PROPERTIES TIMEOUT 600)
