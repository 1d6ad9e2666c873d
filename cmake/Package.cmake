# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages, made by `cpack -G DEB` in a build folder (scripts/package builds Release
# and makes them): ninefleets_<version>_amd64.deb from the game component and
# ninefleets-server_<version>_amd64.deb from the server component of cmake/Install.cmake. Their
# library dependencies are read from the programs themselves by dpkg-shlibdeps.

set(NF_PACKAGE_MAINTAINER "The Nine Fleets developers <developers@ninefleets.org>"
    CACHE STRING "Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ninefleets)
set(CPACK_PACKAGE_VENDOR "The Nine Fleets developers")
set(CPACK_PACKAGE_CONTACT "${NF_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The menu entry is written with the installed path of the game, so the install must see the
# final prefix (/usr), with the staging folder given as DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(TARGET ninefleets-server)
  list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME ninefleets)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The game draws every text in DejaVu Sans and will not start without it. libcurl is loaded by
# the game only when it first goes online, so the library scan does not see it.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core, libcurl4")
set(CPACK_DEBIAN_GAME_DESCRIPTION "turn-based naval battle of two to nine fleets
Every seat owns a ten by ten sea with ten ships. Fire at single cells for
free, or pay coins for the stronger strikes: squares, a whole row, a whole
column or seven random cells. A hit earns another shot; the last fleet afloat
wins.

Play against robots, pass one device among friends, or meet online through
the game server (package ninefleets-server). Saved matches, remembered
fleets, local best players with naval ranks, in English and Russian.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME ninefleets-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION games)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "postgresql")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "game server of the Nine Fleets naval battle
The HTTP server behind online play of Nine Fleets: accounts confirmed by
mail, friends, a lobby of open matches, the match tables, chat phrases and
score tables. It keeps everything in SQLite, or in PostgreSQL shared by
several server processes.

The package runs it as a systemd service under its own system user, with its
flags in /etc/default/ninefleets-server and a request secret made at install
time.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/server/postinst ${PROJECT_SOURCE_DIR}/packaging/server/prerm
    ${PROJECT_SOURCE_DIR}/packaging/server/postrm ${PROJECT_SOURCE_DIR}/packaging/server/conffiles)

include(CPack)
