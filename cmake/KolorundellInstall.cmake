# What `cmake --install` puts where, by GNUInstallDirs, and the Debian package built from it by CPack.
#
#   bin/kolorundell                     the game (the package: games/kolorundell)
#   share/kolorundell/IMG/, icons/      its images, sounds and window icon (the package:
#                                       share/games/kolorundell/), found at run time relative to the game
#   share/applications/, share/icons/hicolor/, share/metainfo/, share/man/[de/]man6/
#
# KOLORUNDELL_DEBIAN_PACKAGE lays the tree out as Debian's games are, compresses the manual pages
# and adds the package's copyright and changelog; scripts/package configures its own build with it.
#
# The release notes are NEWS's: each of its entries becomes a <release> of the metainfo and an entry
# of the Debian changelog, and the newest one, which must be this version, gives the release date.

option(KOLORUNDELL_DEBIAN_PACKAGE "Install as the Debian package: /usr/games, /usr/share/games" OFF)
set(KOLORUNDELL_ID example.kolorundell.kolorundell)  # the desktop entry's and the metainfo's name
set(KOLORUNDELL_MAINTAINER "Kolorundell-Werkstatt <werkstatt@kolorundell.example>")

# Reads NEWS into KOLORUNDELL_RELEASE_DATE, KOLORUNDELL_RELEASES (the metainfo's <release> elements) and
# KOLORUNDELL_CHANGELOG (the Debian changelog). An entry is a line "VERSION (YYYY-MM-DD)" followed by its
# notes, each a line "  - TEXT" and lines "    TEXT" that go on with it; lines before the first entry
# are NEWS's own introduction.
function(kolorundell_read_news)
  set(news ${CMAKE_SOURCE_DIR}/NEWS)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${news})
  file(READ ${news} text)
  # A list of lines, in which a semicolon would split one: it stands aside as a unit separator meanwhile.
  string(ASCII 31 semicolon)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(versions "")
  set(version "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
      set(version ${CMAKE_MATCH_1})
      list(APPEND versions ${version})
      set(date_${version} ${CMAKE_MATCH_2})
      set(notes_${version} "")
      set(raw_${version} "")
    elseif(version STREQUAL "")
      # the introduction
    elseif(line MATCHES "^  - (.+)$")
      list(APPEND notes_${version} "${CMAKE_MATCH_1}")
      string(APPEND raw_${version} "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^    (.+)$" AND NOT notes_${version} STREQUAL "")
      list(POP_BACK notes_${version} note)
      list(APPEND notes_${version} "${note} ${CMAKE_MATCH_1}")
      string(APPEND raw_${version} "    ${CMAKE_MATCH_1}\n")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "NEWS: not an entry, a note or its continuation: '${line}'")
    endif()
  endforeach()
  list(GET versions 0 newest)
  if(NOT newest STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "NEWS: the newest entry is ${newest}, the project is ${PROJECT_VERSION}")
  endif()

  set(releases "")
  set(changelog "")
  foreach(version IN LISTS versions)
    if(notes_${version} STREQUAL "")
      message(FATAL_ERROR "NEWS: ${version} has no notes")
    endif()
    string(APPEND releases "    <release version=\"${version}\" date=\"${date_${version}}\">\n"
                           "      <description>\n        <ul>\n")
    foreach(note IN LISTS notes_${version})
      string(REPLACE "&" "&amp;" note "${note}")
      string(REPLACE "<" "&lt;" note "${note}")
      string(REPLACE ">" "&gt;" note "${note}")
      string(APPEND releases "          <li>${note}</li>\n")
    endforeach()
    string(APPEND releases "        </ul>\n      </description>\n    </release>\n")
    execute_process(COMMAND date -R -u -d ${date_${version}} OUTPUT_VARIABLE when OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND changelog "kolorundell (${version}) unstable; urgency=medium\n\n${raw_${version}}\n"
                            " -- ${KOLORUNDELL_MAINTAINER}  ${when}\n\n")
  endforeach()
  string(STRIP "${releases}" releases)
  string(STRIP "${changelog}" changelog)
  string(REPLACE "${semicolon}" ";" releases "${releases}")
  string(REPLACE "${semicolon}" ";" changelog "${changelog}")
  set(KOLORUNDELL_RELEASE_DATE ${date_${newest}} PARENT_SCOPE)
  set(KOLORUNDELL_RELEASES "${releases}" PARENT_SCOPE)
  set(KOLORUNDELL_CHANGELOG "${changelog}\n" PARENT_SCOPE)
endfunction()
kolorundell_read_news()

if(KOLORUNDELL_DEBIAN_PACKAGE)
  set(CMAKE_INSTALL_BINDIR games)
endif()
include(GNUInstallDirs)
if(KOLORUNDELL_DEBIAN_PACKAGE)
  set(KOLORUNDELL_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/games/kolorundell)
else()
  set(KOLORUNDELL_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/kolorundell)
endif()

install(TARGETS kolorundell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ASSET_PATHS} DESTINATION ${KOLORUNDELL_DATA_DESTINATION}/IMG)
install(FILES ${CMAKE_BINARY_DIR}/icons/kolorundell.bmp DESTINATION ${KOLORUNDELL_DATA_DESTINATION}/icons)
foreach(size ${ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/kolorundell-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kolorundell.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/dist/${KOLORUNDELL_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/dist/${KOLORUNDELL_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/dist/${KOLORUNDELL_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${KOLORUNDELL_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual in English and German; Debian's are compressed, reproducibly (no name or time stored).
set(manual_pages "")
foreach(folder man6 de/man6)
  set(page ${CMAKE_BINARY_DIR}/dist/man/${folder}/kolorundell.6)
  configure_file(${CMAKE_SOURCE_DIR}/dist/man/${folder}/kolorundell.6.in ${page} @ONLY)
  if(KOLORUNDELL_DEBIAN_PACKAGE)
    add_custom_command(OUTPUT ${page}.gz COMMAND gzip -9n -c ${page} > ${page}.gz DEPENDS ${page})
    list(APPEND manual_pages ${page}.gz)
    set(page ${page}.gz)
  endif()
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/${folder})
endforeach()

if(KOLORUNDELL_DEBIAN_PACKAGE)
  set(changelog ${CMAKE_BINARY_DIR}/dist/debian/changelog)
  # Written only when it changes, so that its compressed copy is not made again at every configure.
  file(CONFIGURE OUTPUT ${changelog} CONTENT "${KOLORUNDELL_CHANGELOG}")
  add_custom_command(OUTPUT ${changelog}.gz COMMAND gzip -9n -c ${changelog} > ${changelog}.gz DEPENDS ${changelog})
  add_custom_target(package_documents ALL DEPENDS ${manual_pages} ${changelog}.gz)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/debian/copyright ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kolorundell)
  include(KolorundellPackage)
endif()
