# The Debian package, by CPack: kolorundell_VERSION_ARCH.deb with its library dependencies computed.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolorundell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kolorundell-Werkstatt")
set(CPACK_PACKAGE_CONTACT ${KOLORUNDELL_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.kolorundell.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The font is found at run time (fontconfig), so no library dependency names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-only colour-wheel puzzle")
# CPack puts the summary first and indents each line of the description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Five wheels of four tiles form a plus sign, and the centre wheel shares a
tile with each of the four others. Select a wheel with the arrow keys and
turn it clockwise with Space until every wheel shows its own colour again.
Every solved level is followed by a scramble one turn longer; S saves the
game and L loads it.")
include(CPack)
