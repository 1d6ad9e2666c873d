# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where, in two components that are also the two Debian packages
# (cmake/Package.cmake):
#   game    games/ninefleets, share/ninefleets/assets, the menu entry, the icons, the AppStream
#           metainfo, man page 6, the licence and change log
#   server  sbin/ninefleets-server, man page 8, the licence and change log; in the package only,
#           also the systemd unit and /etc/default/ninefleets-server
# The game finds its assets at games/../share/ninefleets/assets (engine/resources.h). Games and
# their manual in section 6, a daemon in sbin with section 8: where Debian users look for them.

set(NF_APP_ID org.ninefleets.NineFleets)
set(NF_GAME_BINDIR games)
set(NF_SERVER_BINDIR sbin)
set(NF_GENERATED ${PROJECT_BINARY_DIR}/install)

install(TARGETS ninefleets RUNTIME DESTINATION ${NF_GAME_BINDIR} COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION share/ninefleets/assets
        COMPONENT game PATTERN README.md EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/assets/app_icon.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME ninefleets.svg COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${NF_APP_ID}.metainfo.xml
        DESTINATION share/metainfo COMPONENT game)

# The PNG icons are drawn from the SVG when the game is built; a machine without rsvg-convert
# installs the scalable icon only.
find_program(NF_RSVG_CONVERT rsvg-convert)
if(NF_RSVG_CONVERT)
  set(icons "")
  foreach(size 48 64 128 256)
    set(png ${NF_GENERATED}/icons/${size}/ninefleets.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${NF_GENERATED}/icons/${size}
                       COMMAND ${NF_RSVG_CONVERT} -w ${size} -h ${size}
                               ${PROJECT_SOURCE_DIR}/assets/app_icon.svg -o ${png}
                       DEPENDS ${PROJECT_SOURCE_DIR}/assets/app_icon.svg
                       COMMENT "drawing the ${size} px icon" VERBATIM)
    list(APPEND icons ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT game)
  endforeach()
  add_custom_target(nf_icons ALL DEPENDS ${icons})
else()
  message(STATUS "rsvg-convert not found: only the scalable icon is installed")
endif()

# Manual pages and the change log go in compressed, as Debian keeps them; -n leaves the time out,
# so the same sources give the same bytes.
set(compressed "")
foreach(page ninefleets.6 ninefleets-server.8 changelog)
  if(page STREQUAL "changelog")
    set(source ${PROJECT_SOURCE_DIR}/packaging/changelog)
  else()
    set(source ${PROJECT_SOURCE_DIR}/docs/man/${page})
  endif()
  add_custom_command(OUTPUT ${NF_GENERATED}/${page}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${NF_GENERATED}
                     COMMAND gzip -9n -c ${source} > ${NF_GENERATED}/${page}.gz
                     DEPENDS ${source} COMMENT "compressing ${page}")
  list(APPEND compressed ${NF_GENERATED}/${page}.gz)
endforeach()
add_custom_target(nf_docs ALL DEPENDS ${compressed})
install(FILES ${NF_GENERATED}/ninefleets.6.gz DESTINATION share/man/man6 COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${NF_GENERATED}/changelog.gz
        DESTINATION share/doc/ninefleets COMPONENT game)

# The entry names the program by its full installed path, so it starts from the menu whatever
# the prefix and whether or not that prefix is on the PATH; the prefix is the one of this very
# install (cmake --install --prefix ..., or /usr in the package), known only when it runs.
# Each install configures its own copy (named by where it goes), so that two installs at once, such
# as a package being made while the tests install into a prefix, never share the file.
install(CODE "
  set(NF_DESKTOP_EXEC \"\${CMAKE_INSTALL_PREFIX}/${NF_GAME_BINDIR}/ninefleets\")
  string(MD5 nf_where \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/${NF_APP_ID}.desktop.in\"
                 \"${NF_GENERATED}/desktop/\${nf_where}/${NF_APP_ID}.desktop\" @ONLY)
  file(INSTALL \"${NF_GENERATED}/desktop/\${nf_where}/${NF_APP_ID}.desktop\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
" COMPONENT game)

if(TARGET ninefleets-server)
  install(TARGETS ninefleets-server RUNTIME DESTINATION ${NF_SERVER_BINDIR} COMPONENT server)
  install(FILES ${NF_GENERATED}/ninefleets-server.8.gz DESTINATION share/man/man8
          COMPONENT server)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${NF_GENERATED}/changelog.gz
          DESTINATION share/doc/ninefleets-server COMPONENT server)
  # The service and its flags belong to the system, outside any prefix: only the package, which
  # installs the server component by name, carries them; `cmake --install` leaves them out.
  install(FILES ${PROJECT_SOURCE_DIR}/deploy/ninefleets-server.service
          DESTINATION /lib/systemd/system COMPONENT server EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/deploy/ninefleets-server.default
          DESTINATION /etc/default RENAME ninefleets-server COMPONENT server EXCLUDE_FROM_ALL)
endif()
