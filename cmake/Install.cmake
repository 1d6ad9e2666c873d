# Desktop integration of `cmake --install`: beside the game and its assets (installed by
# src/app), the game server, the menu entry and the icon in the places desktops look for them:
#   bin/ninefleets-server
#   share/applications/ninefleets.desktop
#   share/icons/hicolor/scalable/apps/ninefleets.svg
# The game finds its assets at bin/../share/ninefleets/assets (engine/resources.h).

if(TARGET ninefleets-server)
  install(TARGETS ninefleets-server RUNTIME DESTINATION bin)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/assets/app_icon.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME ninefleets.svg)

# The entry names the program by its full installed path, so it starts from the menu whatever
# the prefix and whether or not that prefix is on the PATH; the prefix is the one of this very
# install (cmake --install --prefix ...), known only when the install runs.
install(CODE "
  set(NF_DESKTOP_EXEC \"\${CMAKE_INSTALL_PREFIX}/bin/ninefleets\")
  configure_file(\"${PROJECT_SOURCE_DIR}/cmake/ninefleets.desktop.in\"
                 \"${PROJECT_BINARY_DIR}/desktop/ninefleets.desktop\" @ONLY)
  file(INSTALL \"${PROJECT_BINARY_DIR}/desktop/ninefleets.desktop\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
")
