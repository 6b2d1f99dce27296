# The game's icon, the installed layout and the Debian package.
#
#   cmake --install build [--prefix DIR]    (DESTDIR=... stages it elsewhere)
#   make install PREFIX=/usr/local DESTDIR=  (the same through the Makefile)
#   make package                             (build-package/burnwatch_VERSION_ARCH.deb)
#
# Installed: the game in games/, the tools in bin/, the map and the example
# scenarios in share/games/burnwatch/, the desktop entries, the demo's MIME
# type, the AppStream metadata, the icon in the sizes of the hicolor theme,
# bash completion, the manual pages (section 6 for the game, 1 for the tools)
# and the documentation, copyright and changelog in share/doc/burnwatch/.

# The icon, drawn with the title screen's own art, written as an icon theme
# folder (NxN/apps/burnwatch.png).
# The same picture is the window's own icon: a source of the window backend
# (platform/sdl/window_icon.h declares it), written by the same program.
add_executable(burnwatch-icon tools/icon/main.cpp)
target_link_libraries(burnwatch-icon PRIVATE burnwatch_icon_art burnwatch_headless)
set(BURNWATCH_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(BURNWATCH_WINDOW_ICON ${CMAKE_CURRENT_BINARY_DIR}/window_icon.cpp)
# The window icon's source is a byproduct, not an output: the program leaves
# it untouched when its bytes stand, so a change elsewhere in the game does not
# compile the window backend again (an output would be touched after the run).
add_custom_command(OUTPUT ${BURNWATCH_ICON_DIR}/drawn BYPRODUCTS ${BURNWATCH_WINDOW_ICON}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${BURNWATCH_ICON_DIR}
  COMMAND burnwatch-icon ${BURNWATCH_ICON_DIR} ${BURNWATCH_WINDOW_ICON}
  COMMAND ${CMAKE_COMMAND} -E touch ${BURNWATCH_ICON_DIR}/drawn
  DEPENDS burnwatch-icon
  COMMENT "Drawing the icon")
add_custom_target(burnwatch_icon ALL DEPENDS ${BURNWATCH_ICON_DIR}/drawn)
target_sources(burnwatch_sdl PRIVATE ${BURNWATCH_WINDOW_ICON})
# Built after the icon target, so that the command runs once.
add_dependencies(burnwatch_sdl burnwatch_icon)

# Manual pages, with the version and the folders filled in, compressed as
# Debian keeps them. burnwatch-screenshots is a developer's tool: neither it
# nor its page is installed.
set(BURNWATCH_MAN_PAGES burnwatch.6 burnwatch-sim.1 burnwatch-map.1 burnwatch-mapgen.1)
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

# The package's changelog, from NEWS.md (Debian's format, packed as Debian
# keeps it), NEWS.md itself as the upstream changelog, and the copyright file.
set(BURNWATCH_DEBIAN_REVISION 1)
set(BURNWATCH_DOC_BUILD ${CMAKE_CURRENT_BINARY_DIR}/doc)
add_custom_command(OUTPUT ${BURNWATCH_DOC_BUILD}/changelog.Debian.gz ${BURNWATCH_DOC_BUILD}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DNEWS=${CMAKE_CURRENT_SOURCE_DIR}/NEWS.md -DOUT=${BURNWATCH_DOC_BUILD}/changelog.Debian
    -DPACKAGE=burnwatch -DREVISION=${BURNWATCH_DEBIAN_REVISION} "-DMAINTAINER=${BURNWATCH_MAINTAINER}"
    -DVERSION=${PROJECT_VERSION} -DPACK=ON -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/changelog.cmake
  DEPENDS NEWS.md cmake/changelog.cmake
  COMMENT "Writing the changelog from NEWS.md" VERBATIM)
add_custom_target(burnwatch_changelog ALL DEPENDS ${BURNWATCH_DOC_BUILD}/changelog.Debian.gz)
configure_file(packaging/copyright.in ${BURNWATCH_DOC_BUILD}/copyright @ONLY)
install(FILES ${BURNWATCH_DOC_BUILD}/copyright ${BURNWATCH_DOC_BUILD}/changelog.Debian.gz
  ${BURNWATCH_DOC_BUILD}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Programs: the game in games/, the tools in bin/. The map maker goes in as
# burnwatch-mapgen: bin/ is shared with every other program on the machine.
install(TARGETS burnwatch RUNTIME DESTINATION ${BURNWATCH_GAMESDIR})
foreach(tool burnwatch-sim burnwatch-map)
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
# A stripped install also drops the compilers' .comment notes, as Debian's
# own packages do.
foreach(program ${BURNWATCH_GAMESDIR}/burnwatch ${CMAKE_INSTALL_BINDIR}/burnwatch-sim ${CMAKE_INSTALL_BINDIR}/burnwatch-map
        ${CMAKE_INSTALL_BINDIR}/burnwatch-mapgen)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP AND EXISTS \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\")
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\")
  endif()")
endforeach()

# Data: the map, and the example scenarios beside it (they name ../fmap.dat).
install(FILES fmap.dat DESTINATION ${BURNWATCH_DATADIR})
install(DIRECTORY examples/ DESTINATION ${BURNWATCH_DATADIR}/examples FILES_MATCHING PATTERN "*.scn")
# The Slurm array script beside them, runnable as it stands (docs/ensembles.md).
install(PROGRAMS examples/burn-probability.sbatch DESTINATION ${BURNWATCH_DATADIR}/examples)

# The desktop: the menu's entry, a hidden one that plays a demo opened in a
# file manager, the demo's MIME type, the AppStream metadata (with the
# project's home page and the first release's date), and the icon.
set(BURNWATCH_HOMEPAGE "https://burnwatch.example" CACHE STRING "The project's home page, for the AppStream metadata")
set(BURNWATCH_APP_ID example.burnwatch.burnwatch)
set(BURNWATCH_RELEASE_DATE 2026-12-31)
configure_file(packaging/burnwatch.metainfo.xml.in ${CMAKE_CURRENT_BINARY_DIR}/${BURNWATCH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${BURNWATCH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/burnwatch.desktop packaging/burnwatch-play.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/burnwatch-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME burnwatch.xml)
install(DIRECTORY ${BURNWATCH_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
  FILES_MATCHING PATTERN "*.png")

# Bash completion: one script, under each installed program's name.
foreach(program burnwatch burnwatch-sim burnwatch-map burnwatch-mapgen)
  install(FILES packaging/burnwatch.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME ${program})
endforeach()

# What lintian is told about this package's layout, with the reasons.
install(FILES packaging/burnwatch.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME burnwatch)

# The documentation, laid out as in the repository so that its links hold.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "man" EXCLUDE PATTERN "figures" EXCLUDE)

# The Debian package: `make package`, or cpack in a build folder configured
# with CMAKE_INSTALL_PREFIX=/usr and BURNWATCH_PACKAGE=ON (Debian's hardening
# flags, below). The library dependencies are found by dpkg-shlibdeps from
# the programs themselves.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME burnwatch)
set(CPACK_PACKAGE_VENDOR "the BURNWATCH developers")
set(CPACK_PACKAGE_CONTACT "${BURNWATCH_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BURNWATCH_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${BURNWATCH_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${BURNWATCH_HOMEPAGE}")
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
