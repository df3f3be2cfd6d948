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
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "colour-wheel puzzle for keyboard, mouse or gamepad")
# CPack puts the summary first and indents each line of the description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Five wheels of four tiles form a plus sign, and the centre wheel shares a
tile with each of the four others. Select a wheel with the arrow keys, a
click or a gamepad, and turn it clockwise until every tile of each outer
wheel has the colour of its hub. Every solved level is followed by a
scramble one turn longer.
F1 shows the help with every key, and F2 in it switches between German and
English. U, Backspace or a right click takes back the last turn and R
redoes it; H shows how many turns are left and which wheel comes next, and
H again makes that turn. M switches the sound off and on, S saves the game
and L loads it.")
include(CPack)
