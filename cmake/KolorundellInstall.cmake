# What `cmake --install` puts where, by GNUInstallDirs, and the Debian package built from it by CPack.
#
#   bin/kolorundell                     the game (the package: games/kolorundell)
#   share/kolorundell/IMG/, icons/      its images, sounds and window icon (the package:
#                                       share/games/kolorundell/), found at run time relative to the game
#   share/applications/, share/icons/hicolor/, share/metainfo/, share/man/[de/]man6/
#
# KOLORUNDELL_DEBIAN_PACKAGE lays the tree out as Debian's games are, compresses the manual pages
# and adds the package's copyright and changelog; scripts/package configures its own build with it.

option(KOLORUNDELL_DEBIAN_PACKAGE "Install as the Debian package: /usr/games, /usr/share/games" OFF)
set(KOLORUNDELL_ID example.kolorundell.kolorundell)  # the desktop entry's and the metainfo's name
set(KOLORUNDELL_RELEASE_DATE 2026-12-22)
set(KOLORUNDELL_MAINTAINER "Kolorundell-Werkstatt <werkstatt@kolorundell.example>")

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
  execute_process(COMMAND date -R -u -d ${KOLORUNDELL_RELEASE_DATE}
                  OUTPUT_VARIABLE KOLORUNDELL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(changelog ${CMAKE_BINARY_DIR}/dist/debian/changelog)
  configure_file(${CMAKE_SOURCE_DIR}/dist/debian/changelog.in ${changelog} @ONLY)
  add_custom_command(OUTPUT ${changelog}.gz COMMAND gzip -9n -c ${changelog} > ${changelog}.gz DEPENDS ${changelog})
  add_custom_target(package_documents ALL DEPENDS ${manual_pages} ${changelog}.gz)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/debian/copyright ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kolorundell)
  include(KolorundellPackage)
endif()
