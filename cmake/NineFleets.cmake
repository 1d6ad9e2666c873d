# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers shared by every folder of the project.

set(NF_WARNINGS -Wall -Wextra -Werror)
# GCC 12 reports overlapping copies and out-of-bounds offsets inside std::string's own operator+
# that cannot happen (its bugs 105651 and 105329), depending on the optimisation level; keep the
# warnings visible but not fatal in the libraries so every build type stays buildable (the places
# of ours that met them build their strings by appending instead).
# The test programs build their fixtures' names as "P" + std::to_string(i) on almost every page,
# where GCC 12 at -O2 and above adds memcpy bounds past the largest object to the same false
# reports (its -Wstringop-overflow ones are tracked under bug 88443); in them, and in the
# benchmarks, these three checks are off for GCC 12 alone.
set(NF_TEST_WARNINGS ${NF_WARNINGS})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND NF_WARNINGS -Wno-error=restrict -Wno-error=array-bounds)
  list(APPEND NF_TEST_WARNINGS -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow)
endif()

# The "Check" build of scripts/test: optimised enough for the tests, without debug information,
# so that the whole tree compiles in a few minutes on two cores.
set(CMAKE_CXX_FLAGS_CHECK "-O1" CACHE STRING "C++ flags of the Check build")
set(CMAKE_C_FLAGS_CHECK "-O1" CACHE STRING "C flags of the Check build")

# nf_library(NAME SOURCES... [LINK libs...]): a static library of our own code, warnings as errors,
# included as <folder/file.h> from src/.
function(nf_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${NF_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
endfunction()

# nf_test(NAME LABEL SOURCES... [LINK libs...]): one GoogleTest program under CTest, its cases
# discovered one by one so that CTest reports each.
function(nf_test name label)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${NF_TEST_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main)
  # Every test file parses these two large headers; parse them once per program.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <nlohmann/json.hpp>)
  include(GoogleTest)
  # NO_PRETTY_VALUES: a parameterised case is named by its index or name generator, not by a
  # printout of its parameter (which may hold addresses that change from run to run).
  gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
endfunction()

# nf_bench(NAME SOURCES... [LINK libs...]): one Google Benchmark program.
function(nf_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${NF_TEST_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark)
endfunction()

# nf_folder_library(NAME [LINK libs...]): the static library of one folder of src/, made of every
# .cpp below it, so that adding a file needs no edit here. An empty folder adds nothing yet.
function(nf_folder_library name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
    return()
  endif()
  nf_library(${name} SOURCES ${sources} LINK ${ARG_LINK})
endfunction()

# nf_folder_test(NAME LABEL [LINK libs...]): one test program of every .cpp below this folder of
# tests/.
function(nf_folder_test name label)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  nf_test(${name} ${label} SOURCES ${sources} LINK ${ARG_LINK})
endfunction()
