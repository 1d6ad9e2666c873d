# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop install: `cmake --install` into a fresh prefix puts the game, the server, the assets,
# the menu entry and the icon in their places, and the installed game finds its own assets (its
# tour says where it took them from) and draws every screen.
#   cmake -DBUILD=<build dir> -DPREFIX=<empty prefix> -DSERVER=ON|OFF -P install_check.cmake

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(entry_file share/applications/org.ninefleets.NineFleets.desktop)
set(expected games/ninefleets share/ninefleets/assets/slices.json
    share/ninefleets/assets/Ships/ship_set_0_navy.svg ${entry_file}
    share/icons/hicolor/scalable/apps/ninefleets.svg)
if(SERVER)
  list(APPEND expected sbin/ninefleets-server)
endif()
foreach(file ${expected})
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

file(READ ${PREFIX}/${entry_file} entry)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=${PREFIX}/games/ninefleets" "Icon=ninefleets")
  string(FIND "${entry}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the menu entry lacks \"${line}\"")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} ${PREFIX}/${entry_file}
                  RESULT_VARIABLE status ERROR_VARIABLE problems OUTPUT_VARIABLE problems)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the menu entry is not valid: ${problems}")
  endif()
endif()

# The system's service files come with the package only, never into a prefix.
if(EXISTS ${PREFIX}/etc OR EXISTS ${PREFIX}/lib/systemd)
  message(FATAL_ERROR "cmake --install put system files into the prefix")
endif()

execute_process(COMMAND ${PREFIX}/games/ninefleets --tour ${PREFIX}/tour --lang en --window 540x960
                RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed game's tour failed (${status}): ${said}")
endif()
string(FIND "${said}" "assets from ${PREFIX}/share/ninefleets/assets" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed game did not take its installed assets: ${said}")
endif()
if(NOT EXISTS ${PREFIX}/tour/01_main_menu.png)
  message(FATAL_ERROR "the installed game drew nothing")
endif()
