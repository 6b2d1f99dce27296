# The Debian changelog made from NEWS.md, one entry per version:
#   cmake -DNEWS=NEWS.md -DOUT=changelog.Debian -DPACKAGE=burnwatch -DREVISION=1
#         -DMAINTAINER="Name <address>" -DVERSION=1.1.0 [-DPACK=ON] -P changelog.cmake
# PACK: OUT packed as OUT.gz (gzip -9n, as Debian keeps changelogs), and
# NEWS.md beside it as changelog.gz, the upstream changelog.
# Each "## VERSION (YYYY-MM-DD)" heading becomes an entry "PACKAGE
# (VERSION-REVISION) unstable; urgency=medium", each "- " line below it a
# "  * " line (its indented continuation lines follow it), and the date the
# trailer's. The newest entry must be the version being built.
foreach(var NEWS OUT PACKAGE REVISION MAINTAINER VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "changelog.cmake needs -D${var}=...")
  endif()
endforeach()
file(STRINGS ${NEWS} lines)
set(text "")
set(entry_open FALSE)
set(first_version "")

# Closes the entry being written with its trailer line.
macro(close_entry)
  if(entry_open)
    execute_process(COMMAND date -u -R -d "${entry_date} 00:00:00 UTC" OUTPUT_VARIABLE rfc_date
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE date_rc)
    if(NOT date_rc EQUAL 0)
      message(FATAL_ERROR "${NEWS}: ${entry_date} is not a date")
    endif()
    string(APPEND text "\n -- ${MAINTAINER}  ${rfc_date}\n")
    set(entry_open FALSE)
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    set(entry_version ${CMAKE_MATCH_1})
    set(next_date ${CMAKE_MATCH_2})
    close_entry()
    set(entry_date ${next_date})
    if(first_version STREQUAL "")
      set(first_version ${entry_version})
    else()
      string(APPEND text "\n")
    endif()
    string(APPEND text "${PACKAGE} (${entry_version}-${REVISION}) unstable; urgency=medium\n\n")
    set(entry_open TRUE)
  elseif(line MATCHES "^## ")
    message(FATAL_ERROR "${NEWS}: a heading that is not \"## VERSION (YYYY-MM-DD)\": ${line}")
  elseif(entry_open AND line MATCHES "^- (.*)$")
    string(APPEND text "  * ${CMAKE_MATCH_1}\n")
  elseif(entry_open AND line MATCHES "^  +(.*)$")
    string(APPEND text "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
close_entry()
if(NOT first_version STREQUAL VERSION)
  message(FATAL_ERROR "${NEWS}: the newest entry is ${first_version}, but this is version ${VERSION}: add its entry")
endif()
file(WRITE ${OUT} "${text}")
if(PACK)
  get_filename_component(out_dir ${OUT} DIRECTORY)
  execute_process(COMMAND gzip -9 -n -c ${OUT} OUTPUT_FILE ${OUT}.gz RESULT_VARIABLE rc1)
  execute_process(COMMAND gzip -9 -n -c ${NEWS} OUTPUT_FILE ${out_dir}/changelog.gz RESULT_VARIABLE rc2)
  if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "gzip failed on the changelogs")
  endif()
endif()
