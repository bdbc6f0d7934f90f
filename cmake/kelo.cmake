# Build conventions. Every module folder holds, by file-name suffix:
#   name.cpp            portable logic (no <windows.h>), built by every preset
#   name_native.cpp     host side of a portable seam, native builds only
#   name_win.cpp        Win32 side, MinGW builds only
#   name_test.cpp       test of portable logic: native suite, and again under Wine
#   name_win_test.cpp   test of the Win32 side, under Wine
#   name_fuzz.cpp       libFuzzer target; its hand-written seeds in seeds/name_fuzz/ and the
#                       fuzzer's finds in corpus/name_fuzz/ are replayed natively
#   name_bench.cpp      Google Benchmark program, native only, run by scripts/bench
# kelo_module() turns one folder into the libraries <mod>_logic and <mod>_win and the
# test programs <mod>_tests and <mod>_win_tests.

set(KELO_WARNINGS -Wall -Wextra -Werror)
# GCC 12 reports false -Wrestrict overlaps inside libstdc++'s string concatenation at -O3.
set(KELO_TEST_WARNINGS ${KELO_WARNINGS} -Wno-restrict)
# Library code follows the hook DLL's rules: no exceptions, no RTTI.
set(KELO_LIB_FLAGS ${KELO_WARNINGS} -fno-exceptions -fno-rtti)
# The fuzz build stops at the first sanitizer finding, as the native suite does: an input that
# UBSan only reported would otherwise join the corpus and break the native replay.
set(KELO_FUZZ_SANITIZE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
# A native test that hangs fails instead of holding the suite.
set(KELO_NATIVE_TEST_TIMEOUT 120)

function(kelo_sources dir)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(portable "")
  set(native "")
  set(win "")
  set(tests "")
  set(wintests "")
  set(fuzz "")
  set(bench "")
  foreach(f IN LISTS all)
    get_filename_component(stem ${f} NAME_WE)
    if(stem MATCHES "_win_test$")
      list(APPEND wintests ${f})
    elseif(stem MATCHES "_test$")
      list(APPEND tests ${f})
    elseif(stem MATCHES "_fuzz$")
      list(APPEND fuzz ${f})
    elseif(stem MATCHES "_bench$")
      list(APPEND bench ${f})
    elseif(stem MATCHES "_win$")
      list(APPEND win ${f})
    elseif(stem MATCHES "_native$")
      list(APPEND native ${f})
    else()
      list(APPEND portable ${f})
    endif()
  endforeach()
  foreach(v portable native win tests wintests fuzz bench)
    set(KS_${v} ${${v}} PARENT_SCOPE)
  endforeach()
endfunction()

# kelo_module(<mod> [DEPENDS <libs>...] [WIN_LIBS <system libs>...])
function(kelo_module mod)
  cmake_parse_arguments(KM "" "" "DEPENDS;WIN_LIBS" ${ARGN})
  kelo_sources(${CMAKE_CURRENT_SOURCE_DIR})
  set(logic_srcs ${KS_portable})
  if(NOT WIN32)
    list(APPEND logic_srcs ${KS_native})
  endif()
  set(logic_deps "")
  foreach(d IN LISTS KM_DEPENDS)
    if(TARGET ${d}_logic)
      list(APPEND logic_deps ${d}_logic)
    endif()
  endforeach()
  if(logic_srcs)
    add_library(${mod}_logic STATIC ${logic_srcs})
    target_include_directories(${mod}_logic PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${mod}_logic PRIVATE ${KELO_LIB_FLAGS})
    target_link_libraries(${mod}_logic PUBLIC ${logic_deps})
    if(KELO_FUZZ)
      target_compile_options(${mod}_logic PRIVATE ${KELO_FUZZ_SANITIZE})
    endif()
    set(logic ${mod}_logic)
  else()
    set(logic ${logic_deps})
  endif()

  if(KELO_FUZZ)
    foreach(f IN LISTS KS_fuzz)
      get_filename_component(stem ${f} NAME_WE)
      add_executable(${stem} ${f})
      target_compile_options(${stem} PRIVATE ${KELO_WARNINGS} ${KELO_FUZZ_SANITIZE})
      target_link_options(${stem} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_libraries(${stem} PRIVATE ${logic})
    endforeach()
    return()
  endif()

  set(win_lib "")
  if(KELO_WIN32 AND KS_win)
    add_library(${mod}_win STATIC ${KS_win})
    target_include_directories(${mod}_win PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${mod}_win PRIVATE ${KELO_LIB_FLAGS})
    set(win_deps "")
    foreach(d IN LISTS KM_DEPENDS)
      if(TARGET ${d}_win)
        list(APPEND win_deps ${d}_win)
      endif()
    endforeach()
    target_link_libraries(${mod}_win PUBLIC ${logic} ${win_deps} ${KM_WIN_LIBS})
    if(TARGET ${mod}_logic AND KS_native)
      # A module with seams: its portable logic calls them, and their Windows side lives here.
      target_link_libraries(${mod}_logic PUBLIC ${mod}_win)
      set_target_properties(${mod}_logic PROPERTIES LINK_INTERFACE_MULTIPLICITY 3)
    endif()
    set(win_lib ${mod}_win)
  endif()

  if(KS_tests)
    add_executable(${mod}_tests ${KS_tests})
    target_compile_options(${mod}_tests PRIVATE ${KELO_TEST_WARNINGS})
    target_link_libraries(${mod}_tests PRIVATE ${logic} ${win_lib} GTest::gtest_main GTest::gmock)
    kelo_add_test(${mod}_tests)
  endif()
  if(KELO_WIN32 AND KS_wintests)
    add_executable(${mod}_win_tests ${KS_wintests})
    target_compile_options(${mod}_win_tests PRIVATE ${KELO_TEST_WARNINGS})
    target_link_libraries(${mod}_win_tests PRIVATE ${win_lib} ${logic} kelo_harness GTest::gtest_main GTest::gmock)
    kelo_add_test(${mod}_win_tests)
  endif()
  if(NOT WIN32)
    foreach(f IN LISTS KS_fuzz)
      # Seeds and corpus are replayed on every native run, so each finding stays a regression test.
      get_filename_component(stem ${f} NAME_WE)
      add_executable(${stem}_replay ${f} ${CMAKE_SOURCE_DIR}/tests/fuzz_replay_main.cpp)
      target_compile_options(${stem}_replay PRIVATE ${KELO_WARNINGS})
      target_link_libraries(${stem}_replay PRIVATE ${logic})
      add_test(NAME ${stem}_replay COMMAND ${stem}_replay ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${stem}
                                                        ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${stem})
      set_tests_properties(${stem}_replay PROPERTIES TIMEOUT ${KELO_NATIVE_TEST_TIMEOUT})
    endforeach()
    if(benchmark_FOUND)
      foreach(f IN LISTS KS_bench)
        get_filename_component(stem ${f} NAME_WE)
        add_executable(${stem} ${f})
        target_compile_options(${stem} PRIVATE ${KELO_WARNINGS})
        target_link_libraries(${stem} PRIVATE ${logic} benchmark::benchmark)
      endforeach()
    endif()
  endif()
  set(${mod}_WIN_LIB ${win_lib} PARENT_SCOPE)
endfunction()

# Tests under Wine share one prefix and one X display per build tree; they run one at a time
# because the main program allows a single copy per desktop.
function(kelo_add_test target)
  add_test(NAME ${target} COMMAND ${target})
  if(KELO_WIN32)
    set_tests_properties(${target} PROPERTIES
      FIXTURES_REQUIRED wine
      RESOURCE_LOCK wine_desktop
      TIMEOUT 600
      ENVIRONMENT "KELO_WINE_STATE=${CMAKE_BINARY_DIR}/wine")
  else()
    set_tests_properties(${target} PROPERTIES TIMEOUT ${KELO_NATIVE_TEST_TIMEOUT})
  endif()
endfunction()

function(kelo_wine_fixture)
  set(env ${CMAKE_SOURCE_DIR}/scripts/wine-env)
  add_test(NAME wine_env_start COMMAND ${env} start ${CMAKE_BINARY_DIR}/wine)
  add_test(NAME wine_env_stop COMMAND ${env} stop ${CMAKE_BINARY_DIR}/wine)
  set_tests_properties(wine_env_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
  set_tests_properties(wine_env_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)
endfunction()

# A resource script is compiled again when a file it reads changes: the scripts, headers and
# manifest of its own folder, the pictures the programs share (common/images), and every file
# in the named folders (relative to the top).
function(kelo_resource_depends rc)
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.rc ${CMAKE_CURRENT_SOURCE_DIR}/*.rc.inc
            ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.manifest
            ${CMAKE_SOURCE_DIR}/common/images/*)
  foreach(dir IN LISTS ARGN)
    list(APPEND globs ${CMAKE_SOURCE_DIR}/${dir}/*)
  endforeach()
  file(GLOB deps CONFIGURE_DEPENDS ${globs})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${deps}")
endfunction()

# A Windows deliverable: statically linked, with its resources and the file version of the suite.
function(kelo_deliverable target kind)
  if(kind STREQUAL "EXE")
    add_executable(${target} WIN32 ${ARGN})
  else()
    add_library(${target} SHARED ${ARGN})
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".dll")
    # Exports keep their undecorated names and are looked up by name.
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${KELO_LIB_FLAGS}>)
  # The static runtime brings debug sections; the symbols stay for the deliverables check,
  # except in what is released.
  if(KELO_RELEASE)
    target_link_options(${target} PRIVATE -Wl,--strip-all)
  else()
    target_link_options(${target} PRIVATE -Wl,--strip-debug)
  endif()
endfunction()
