# How the project's own targets are made: warnings, libraries, test programs
# and the checks that CTest runs over the whole tree.

# The warnings of the project's own code. Third-party headers come in through
# imported targets or system folders, which the compiler treats as system
# headers, so these flags do not reach them.
function(vorn_warnings target)
  set(_w -Wall -Wextra -Wno-unused-parameter)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND _w -Wconversion -Wsign-conversion -Wshadow=local -Wold-style-cast)
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(APPEND _w -Wconversion -Wsign-conversion -Wshadow-uncaptured-local -Wold-style-cast)
  endif()
  if(VORN_WERROR)
    list(APPEND _w -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC 12 at -O2/-O3 reports overlapping copies inside the standard
      # library's string concatenation ("text" + std::string) that cannot
      # happen; the warning stays visible but does not stop an optimised build.
      list(APPEND _w -Wno-error=restrict)
    endif()
  endif()
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${_w}>)
endfunction()

# Unity builds: the sources of a target are compiled in batches of
# VORN_UNITY_BATCH, one compiler run per batch. Most of the time of a compile
# goes to the headers each source includes (the standard library, GoogleTest,
# the lower layers) and to the template code instantiated again in every
# source; a batch pays that once. Sources of a batch share one translation
# unit, so names in anonymous namespaces and static helpers must differ
# between the sources of one target.
# Sources listed in cmake/unity_separate.txt still share a private name
# with a neighbour; they are compiled on their own until renamed.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unity_separate.txt VORN_UNITY_SEPARATE REGEX "^[^#]")
function(vorn_unity target)
  if(VORN_UNITY)
    get_target_property(_srcs ${target} SOURCES)
    foreach(_s IN LISTS _srcs)
      file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_s})
      if(_rel IN_LIST VORN_UNITY_SEPARATE)
        set_source_files_properties(${_s} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VORN_UNITY_BATCH})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # A test fixture in an anonymous namespace is sound in its own source;
      # gcc warns about it only because the batch includes that source.
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
  endif()
endfunction()

# Tests of one program that CTest runs in one process: more tests than this
# make the program run in several shards side by side.
set(VORN_TESTS_PER_SHARD 250 CACHE STRING "Tests of a test program run in one CTest process")

# vorn_add_gtest(<target> SOURCES <files> [SHARDS <n>] [ISOLATED <Suite.Test>...])
# Registers a GoogleTest program with CTest as whole runs: one CTest test per
# shard, each running its share of the tests in one process (under the
# sanitizers a process takes about a second to start). The shard count
# follows the number of tests in the sources unless SHARDS gives it. A failed
# or crashed test is named in the report (cmake/run_gtest.sh). Tests listed in
# ISOLATED run in a process of their own and are left out of the shards; use
# it only for a test that needs a fresh process.
function(vorn_add_gtest target)
  cmake_parse_arguments(G "" "SHARDS" "SOURCES;ISOLATED" ${ARGN})
  set(_count 0)
  foreach(_s IN LISTS G_SOURCES)
    file(STRINGS "${_s}" _t REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
    list(LENGTH _t _n)
    math(EXPR _count "${_count} + ${_n}")
  endforeach()
  if(G_SHARDS)
    set(_shards ${G_SHARDS})
  else()
    math(EXPR _shards "(${_count} + ${VORN_TESTS_PER_SHARD} - 1) / ${VORN_TESTS_PER_SHARD}")
    if(_shards LESS 1)
      set(_shards 1)
    endif()
  endif()
  set(_runner ${PROJECT_SOURCE_DIR}/cmake/run_gtest.sh)
  set(_filter "*")
  if(G_ISOLATED)
    string(REPLACE ";" ":" _excluded "${G_ISOLATED}")
    set(_filter "*-${_excluded}")
    foreach(_t IN LISTS G_ISOLATED)
      add_test(NAME ${target}.${_t} COMMAND ${_runner} $<TARGET_FILE:${target}> 0 1 ${_t})
      set_tests_properties(${target}.${_t} PROPERTIES TIMEOUT 300 LABELS gtest)
    endforeach()
  endif()
  math(EXPR _last "${_shards} - 1")
  math(EXPR _cost "${_count} / ${_shards} + 1")
  foreach(_i RANGE 0 ${_last})
    if(_shards EQUAL 1)
      set(_name ${target})
    else()
      math(EXPR _k "${_i} + 1")
      set(_name ${target}.${_k}of${_shards})
    endif()
    add_test(NAME ${_name} COMMAND ${_runner} $<TARGET_FILE:${target}> ${_i} ${_shards} ${_filter})
    # The biggest shards start first; a shard gets the time of many tests.
    set_tests_properties(${_name} PROPERTIES TIMEOUT 1200 COST ${_cost} LABELS gtest)
  endforeach()
endfunction()

# vorn_library(<folder> [DIR <path>] [DEPS targets...] [TEST_DEPS targets...]
#              [TEST_SHARDS <n>] [ISOLATED_TESTS <Suite.Test>...])
# One static library per top-level folder: every .cpp under <folder>/src/<MODULE>/,
# include root <folder>/src; tests under <folder>/tests/ form one executable,
# registered with CTest by vorn_add_gtest.
function(vorn_library NAME)
  cmake_parse_arguments(V "" "DIR;TEST_SHARDS" "DEPS;TEST_DEPS;ISOLATED_TESTS" ${ARGN})
  if(NOT V_DIR)
    set(V_DIR ${NAME})
  endif()
  set(_root ${CMAKE_CURRENT_SOURCE_DIR}/${V_DIR})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${_root}/src/*.cpp)
  add_library(${NAME} STATIC ${_src})
  target_include_directories(${NAME} PUBLIC ${_root}/src)
  target_link_libraries(${NAME} PUBLIC ${V_DEPS})
  vorn_warnings(${NAME})
  vorn_unity(${NAME})
  if(VORN_TESTS)
    file(GLOB_RECURSE _tests CONFIGURE_DEPENDS ${_root}/tests/*.cpp)
    if(_tests)
      add_executable(${NAME}_tests ${_tests} ${PROJECT_SOURCE_DIR}/cmake/test_sanitizer_options.cpp)
      target_include_directories(${NAME}_tests PRIVATE ${_root}/tests)
      target_link_libraries(${NAME}_tests PRIVATE ${NAME} ${V_TEST_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
      target_compile_definitions(${NAME}_tests PRIVATE VORN_TEST_DATA="${_root}/tests/data")
      vorn_warnings(${NAME}_tests)
      vorn_unity(${NAME}_tests)
      if(VORN_PCH)
        # GoogleTest's headers are the heaviest part of every test source.
        target_precompile_headers(${NAME}_tests PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
      endif()
      vorn_add_gtest(${NAME}_tests SOURCES ${_tests} SHARDS ${V_TEST_SHARDS} ISOLATED ${V_ISOLATED_TESTS})
    endif()
  endif()
endfunction()

# Checks over the whole source tree, run by CTest.
function(vorn_project_checks)
  # One-way layers, and the check's own test on fixture trees.
  add_test(NAME layers
           COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
  add_test(NAME layers.check_itself
           COMMAND ${CMAKE_COMMAND} -DWORK=${PROJECT_BINARY_DIR}/layer_fixtures
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_layers_test.cmake)
  # The limit only ends a hang: the check reads the whole tree on one
  # processor, which takes far longer on a machine busy with other builds.
  set_tests_properties(layers layers.check_itself PROPERTIES TIMEOUT 600 LABELS checks)
endfunction()
