# SPDX-License-Identifier: GPL-3.0-or-later
# The game program's terminal: a scripted match from the main menu writes nothing to standard
# output and none of the log's lines to stderr; those lines (the ship pictures loaded, and so on)
# are in the log file of the data folder.
#   cmake -DPROGRAM=... -DSCRIPT=... -DDIR=... -P program_output.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
execute_process(COMMAND ${PROGRAM} --headless --script ${SCRIPT} --data ${DIR}/data --lang en
                        --seed 3
                WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the script failed (${rc}):\n${err}")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "standard output is not empty:\n${out}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "log lines reached stderr:\n${err}")
endif()
file(READ ${DIR}/data/ninefleets.log log)
if(NOT log MATCHES "загрузка текстуры Ships/")
  message(FATAL_ERROR "the log file lacks the ship pictures' lines:\n${log}")
endif()
