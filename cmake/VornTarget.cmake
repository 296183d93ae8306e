# vorn_library(<target> [DEPS <targets...>])
#
# Declares the library of the current folder: every .cpp below src/ is compiled,
# include/ is the public include root, and every tests/*_test.cpp goes into one
# GoogleTest executable named <target>_tests that CTest discovers.
set(VORN_WARNINGS -Wall -Wextra)
if(VORN_WERROR)
  list(APPEND VORN_WARNINGS -Werror)
endif()

# vorn_unity(<target>): with VORN_UNITY, the target's sources compile in batches of
# eight. A file that cannot share a batch sets the SKIP_UNITY_BUILD_INCLUSION source
# property in its folder's CMakeLists.txt.
function(vorn_unity target)
  if(VORN_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

function(vorn_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT _sources)
    # A folder whose first sources are still being written: keep the target linkable.
    set(_empty ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${_empty} "// no sources yet\n")
    set(_sources ${_empty})
  endif()
  add_library(${target} STATIC ${_sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${VORN_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  vorn_unity(${target})
  # Recorded for vorn_check_layering (cmake/Layering.cmake).
  file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(TARGET ${target} PROPERTY VORN_FOLDER ${_folder})
  set_property(GLOBAL APPEND PROPERTY VORN_LAYERED_TARGETS ${target})
  vorn_tests(${target} DEPS ${ARG_TEST_DEPS})
endfunction()

# vorn_tests(<target> [DEPS <targets...>]): the GoogleTest executable of a folder.
function(vorn_tests target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT VORN_TESTS)
    return()
  endif()
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(NOT _tests)
    return()
  endif()
  add_executable(${target}_tests ${_tests})
  target_include_directories(${target}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests
                             ${CMAKE_SOURCE_DIR}/libs/base/testing)
  target_compile_options(${target}_tests PRIVATE ${VORN_WARNINGS})
  target_compile_definitions(${target}_tests PRIVATE
    VORN_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/../shared/testdata"
    VORN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  vorn_unity(${target}_tests)
  target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
