# The game's icon, the installed layout and the Debian package.
#
#   cmake --install build [--prefix DIR]    (DESTDIR=... stages it elsewhere)
#   make install PREFIX=/usr/local DESTDIR=  (the same through the Makefile)
#   make package                             (build-package/burnwatch_VERSION_ARCH.deb)
#
# Installed: the game and the tools in bin/, the map and the example
# scenarios in share/burnwatch/, the desktop entry, the icon in the sizes of
# the hicolor theme, the manual pages (section 6 for the game, 1 for the
# tools) and the documentation in share/doc/burnwatch/.

# The icon, drawn with the title screen's own art, written as an icon theme
# folder (NxN/apps/burnwatch.png).
add_executable(burnwatch-icon tools/icon/main.cpp)
target_link_libraries(burnwatch-icon PRIVATE burnwatch_icon_art burnwatch_headless)
set(BURNWATCH_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${BURNWATCH_ICON_DIR}/drawn
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${BURNWATCH_ICON_DIR}
  COMMAND burnwatch-icon ${BURNWATCH_ICON_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${BURNWATCH_ICON_DIR}/drawn
  DEPENDS burnwatch-icon
  COMMENT "Drawing the icon")
add_custom_target(burnwatch_icon ALL DEPENDS ${BURNWATCH_ICON_DIR}/drawn)

# Manual pages, with the version and the folders filled in, compressed as
# Debian keeps them.
set(BURNWATCH_FULL_DATADIR ${CMAKE_INSTALL_FULL_DATADIR}/burnwatch)
set(BURNWATCH_MAN_PAGES burnwatch.6 burnwatch-sim.1 burnwatch-map.1 burnwatch-screenshots.1 burnwatch-mapgen.1)
set(man_outputs)
foreach(page ${BURNWATCH_MAN_PAGES})
  set(page_source ${CMAKE_CURRENT_BINARY_DIR}/man/${page})
  configure_file(docs/man/${page}.in ${page_source} @ONLY)
  set(packed ${page_source}.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND gzip -9 -n -c ${page_source} > ${packed}
    DEPENDS ${page_source})
  list(APPEND man_outputs ${packed})
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(burnwatch_man ALL DEPENDS ${man_outputs})

# Programs. The map maker goes in as burnwatch-mapgen: bin/ is shared with
# every other program on the machine.
install(TARGETS burnwatch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(tool burnwatch-sim burnwatch-map burnwatch-screenshots)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
if(TARGET mapgen)
  install(PROGRAMS $<TARGET_FILE:mapgen> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME burnwatch-mapgen)
  # Stripped like the targets above when the install strips (cpack, --strip).
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/burnwatch-mapgen\")
  endif()")
endif()

# Data: the map, and the example scenarios beside it (they name ../fmap.dat).
set(BURNWATCH_DATA ${CMAKE_INSTALL_DATADIR}/burnwatch)
install(FILES fmap.dat DESTINATION ${BURNWATCH_DATA})
install(DIRECTORY examples/ DESTINATION ${BURNWATCH_DATA}/examples FILES_MATCHING PATTERN "*.scn")
# The Slurm array script beside them, runnable as it stands (docs/ensembles.md).
install(PROGRAMS examples/burn-probability.sbatch DESTINATION ${BURNWATCH_DATA}/examples)

# The desktop menu.
install(FILES packaging/burnwatch.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${BURNWATCH_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
  FILES_MATCHING PATTERN "*.png")

# The documentation, laid out as in the repository so that its links hold.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "man" EXCLUDE PATTERN "figures" EXCLUDE)

# The Debian package: `make package`, or cpack in a build folder configured
# with CMAKE_INSTALL_PREFIX=/usr. The library dependencies are found by
# dpkg-shlibdeps from the programs themselves.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME burnwatch)
set(CPACK_PACKAGE_VENDOR "BURNWATCH developers")
# Debian asks for a name and an e-mail address here.
set(BURNWATCH_MAINTAINER "BURNWATCH maintainers <maintainers@users.noreply.c-seed-ca6c2e78.example>" CACHE STRING "The package's Maintainer field")
set(CPACK_PACKAGE_CONTACT "${BURNWATCH_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "forest-fire command game for one player")
set(CPACK_PACKAGE_DESCRIPTION "You start fires on a terrain map and fight them with four ground crews,\n\
which drive across country and along roads, cut fire lines and retreat to\n\
roads, and with two air units, which fly borate bombing runs from their\n\
airports. The wind drives the fire and drifts by itself. The whole world\n\
lives in the pixels of a 640 x 350, 16-colour picture.\n\
.\n\
With the scenario runner (burnwatch-sim), the map workshop (burnwatch-map)\n\
and the map maker (burnwatch-mapgen).")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
