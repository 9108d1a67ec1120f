# Helpers shared by the subsystem folders.
#
#   vx_core(<lib> SOURCES...)          plain C++ library: builds natively too
#   vx_exports(<lib> SOURCES...)       the Win32 edge and the exports of a
#                                      subsystem, linked into VORNEX.dll; the
#                                      folder's exports.def lists its symbols
#   vx_core_test(<name> SOURCES... LIBS ...)   unit test of plain code: runs
#                                      natively and under Wine
#   vx_dll_test(<name> SOURCES... LIBS ...)    test that drives the built DLLs
#                                      through their export table, under Wine,
#                                      in a host folder of its own

# The DLLs land in dist/ of the project for the default build folder, and in
# dist/ of the build folder for any other (so parallel builds never mix).
if(CMAKE_BINARY_DIR STREQUAL "${PROJECT_SOURCE_DIR}/build")
  set(VX_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)
else()
  set(VX_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
endif()
# One version number for both DLLs: the file VERSION at the top (x.y.z),
# turned into vx_version.h for the version resources (frame/version.rc,
# dragon/version.rc).
file(STRINGS ${PROJECT_SOURCE_DIR}/VERSION VX_VERSION LIMIT_COUNT 1)
string(STRIP "${VX_VERSION}" VX_VERSION)
if(NOT VX_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "VERSION must hold x.y.z, not '${VX_VERSION}'")
endif()
set(VX_VERSION_MAJOR ${CMAKE_MATCH_1})
set(VX_VERSION_MINOR ${CMAKE_MATCH_2})
set(VX_VERSION_PATCH ${CMAKE_MATCH_3})
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/VERSION)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/vx_generated/vx_version.h CONTENT
"#pragma once
#define VX_VERSION_MAJOR ${VX_VERSION_MAJOR}
#define VX_VERSION_MINOR ${VX_VERSION_MINOR}
#define VX_VERSION_PATCH ${VX_VERSION_PATCH}
#define VX_VERSION_TEXT \"${VX_VERSION}\"
")
include_directories(${CMAKE_BINARY_DIR}/vx_generated)

set_property(GLOBAL PROPERTY VX_VORNEX_OBJECTS "")
set_property(GLOBAL PROPERTY VX_VORNEX_DEFS "")

function(vx_core name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

function(vx_exports name)
  if(NOT VX_WINDOWS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY VX_VORNEX_OBJECTS ${name})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/exports.def)
    set_property(GLOBAL APPEND PROPERTY VX_VORNEX_DEFS ${CMAKE_CURRENT_SOURCE_DIR}/exports.def)
  endif()
endfunction()

# The fragments name each export's internal symbol as 32-bit stdcall
# decorates it (`Deal@4`). A 64-bit build has one calling convention and no
# decoration, so there the internal names lose their `@N`; the exported
# names, on the left, stay exactly as the host looks them up.
function(vx_def_for_target out_var text)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    string(REGEX REPLACE "=[ \t]*([A-Za-z_][A-Za-z_0-9]*)@[0-9]+" "= \\1" text "${text}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Joins the export fragments of the subsystems built into one .def file.
function(vx_write_def out library)
  set(text "LIBRARY ${library}\nEXPORTS\n")
  foreach(frag IN LISTS ARGN)
    file(READ ${frag} exports)
    string(APPEND text "${exports}")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${frag})
  endforeach()
  vx_def_for_target(text "${text}")
  file(WRITE ${out}.new "${text}")
  file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
endfunction()

set(VX_DLL_LINK_FLAGS -shared -static -Wl,--disable-stdcall-fixup -Wl,--exclude-all-symbols)

function(vx_build_vornex)
  get_property(objects GLOBAL PROPERTY VX_VORNEX_OBJECTS)
  get_property(defs GLOBAL PROPERTY VX_VORNEX_DEFS)
  set(def ${CMAKE_BINARY_DIR}/VORNEX.def)
  vx_write_def(${def} VORNEX.dll ${defs})
  add_library(VORNEX SHARED ${def} ${PROJECT_SOURCE_DIR}/frame/dllmain.cc
              ${PROJECT_SOURCE_DIR}/frame/version.rc)
  target_link_libraries(VORNEX PRIVATE ${objects})
  target_link_options(VORNEX PRIVATE ${VX_DLL_LINK_FLAGS})
  set_target_properties(VORNEX PROPERTIES PREFIX "" OUTPUT_NAME VORNEX SUFFIX ".dll"
    RUNTIME_OUTPUT_DIRECTORY ${VX_DIST_DIR} LIBRARY_OUTPUT_DIRECTORY ${VX_DIST_DIR})
endfunction()

# A shared library of its own (QUMAT) with its own .def file.
function(vx_plugin name def_source)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  file(READ ${def_source} text)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def_source})
  vx_def_for_target(text "${text}")
  get_filename_component(def_name ${def_source} NAME)
  set(def ${CMAKE_BINARY_DIR}/${def_name})
  file(WRITE ${def}.new "${text}")
  file(COPY_FILE ${def}.new ${def} ONLY_IF_DIFFERENT)
  add_library(${name} SHARED ${def} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE ${VX_DLL_LINK_FLAGS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".dll"
    RUNTIME_OUTPUT_DIRECTORY ${VX_DIST_DIR} LIBRARY_OUTPUT_DIRECTORY ${VX_DIST_DIR})
endfunction()

# Copies the DLLs beside a test or benchmark program after every link; the
# program relinks when a DLL changes, so its folder never keeps an older DLL
# than the one just built.
function(vx_copy_dlls name dir)
  foreach(dll IN LISTS ARGN)
    add_dependencies(${name} ${dll})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${dll}>)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${dll}> ${dir}/)
  endforeach()
endfunction()

function(vx_core_test name)
  if(NOT VX_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(dir ${CMAKE_BINARY_DIR}/t/${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${dir})
endfunction()

# Each DLL test runs from a folder of its own that holds the executable and
# copies of the DLLs: that folder is the host folder the libraries see, and
# the current folder, where VORNEX.log lands.
function(vx_dll_test name)
  if(NOT VX_TESTS OR NOT VX_WINDOWS)
    return()
  endif()
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;DLLS" ${ARGN})
  if(NOT A_DLLS)
    set(A_DLLS VORNEX)
  endif()
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vx_host_testing GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(dir ${CMAKE_BINARY_DIR}/t/${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
  vx_copy_dlls(${name} ${dir} ${A_DLLS})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${dir})
  if(A_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# A DLL test whose answers must not depend on the machine's time zone: run
# in the users' zone (UTC+8), in UTC and in a western zone with daylight
# saving (US Eastern), one after the other (the runs share the test's host
# folder), each against the same expected results. The zones are given in
# the form Wine's C runtime reads (an Olson name would silently be UTC
# there). Same arguments as vx_dll_test, and SERIAL for a test that must
# run alone (every run of it does).
function(vx_dll_test_in_zones name)
  cmake_parse_arguments(Z "SERIAL" "" "" ${ARGN})
  vx_dll_test(${name} ${Z_UNPARSED_ARGUMENTS})
  if(NOT TARGET ${name})
    return()
  endif()
  get_test_property(${name} TIMEOUT timeout)
  set(runs ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT TZ=CST-8)
  foreach(zone utc:UTC0 est:EST5EDT)
    string(REPLACE ":" ";" zone_fields ${zone})
    list(GET zone_fields 0 suffix)
    list(GET zone_fields 1 tz)
    add_test(NAME ${name}_${suffix} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/t/${name})
    set_tests_properties(${name}_${suffix} PROPERTIES ENVIRONMENT TZ=${tz} TIMEOUT ${timeout})
    list(APPEND runs ${name}_${suffix})
  endforeach()
  set_tests_properties(${runs} PROPERTIES RESOURCE_LOCK ${name}_host)
  if(Z_SERIAL)
    set_tests_properties(${runs} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# libFuzzer target over plain code (native clang build with -DVX_FUZZ=ON),
# named in the CMakeLists.txt of its subsystem's folder <sub>. One layout in
# every subsystem: the target's source is <sub>/fuzz/<name>.cc (SOURCES adds
# others), its seeds are in <sub>/fuzz/corpus/<name>/, and it is built as
# fuzz/targets/<sub>/<name> in the build folder. ctest runs each target
# briefly on its seeds (new inputs go to fuzz/work/<name> in the build
# folder, the seeds stay as committed).
function(vx_fuzz name)
  if(NOT VX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  file(RELATIVE_PATH sub ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  add_executable(${name} fuzz/${name}.cc ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/targets/${sub})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  if(NOT IS_DIRECTORY ${seeds})
    message(FATAL_ERROR "fuzz target ${name} has no seeds in ${seeds}")
  endif()
  set(work ${CMAKE_BINARY_DIR}/fuzz/work/${name})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME fuzz_${name}
           COMMAND ${name} -max_total_time=${VX_FUZZ_SECONDS} -timeout=10 ${work} ${seeds})
endfunction()
set(VX_FUZZ_SECONDS 5 CACHE STRING "seconds of each brief fuzz run under ctest")

# A benchmark program (not a test): a Windows executable in a folder of its
# own under build/bench/, with copies of the DLLs; tools/bench runs them all.
function(vx_bench name)
  if(NOT VX_WINDOWS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;DLLS" ${ARGN})
  if(NOT A_DLLS)
    set(A_DLLS VORNEX)
  endif()
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vx_host_testing)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(dir ${CMAKE_BINARY_DIR}/bench/${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
  vx_copy_dlls(${name} ${dir} ${A_DLLS})
endfunction()
