# Shared build helpers. Every library folder globs its own sources, so folders can grow
# without touching each other's build files.

# wb_library(NAME <target> [DEPS <targets...>])
# Builds the .cpp/.h files of the current folder (not recursing) as a static library.
function(wb_library)
  cmake_parse_arguments(A "" "NAME" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _src)
    add_library(${A_NAME} INTERFACE)
    target_include_directories(${A_NAME} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    if(A_DEPS)
      target_link_libraries(${A_NAME} INTERFACE ${A_DEPS})
    endif()
    return()
  endif()
  _wb_unity_skip_x11(${_src})
  add_library(${A_NAME} STATIC ${_src})
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
  endif()
endfunction()

# wb_add_gtest(NAME <exe> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [XVFB] [OWN_PROCESS]
#              [COST <seconds>])
# LABELS sanitize: the suite also runs in the AddressSanitizer/UBSan build (readers of outside bytes).
# One GoogleTest executable; its tests are registered with CTest one by one and run
# headless (offscreen Qt platform) unless XVFB asks for a real X server.
# With WB_TEST_SUITES, each test suite is one CTest test that runs its tests in one
# process, which saves a process start per test; XVFB and OWN_PROCESS programs keep a
# process per test (their tests start programs and servers, or change what the next one sees).
# COST: about how long each test takes; CTest, which has no times of its own on a fresh
# build, starts the long ones first.
function(wb_add_gtest)
  cmake_parse_arguments(A "XVFB;OWN_PROCESS" "NAME;COST" "SOURCES;LIBS;LABELS" ${ARGN})
  # The sanitizer build carries only the suites labelled "sanitize".
  if(WB_SANITIZE AND NOT "sanitize" IN_LIST A_LABELS)
    return()
  endif()
  _wb_unity_skip_x11(${A_SOURCES})
  add_executable(${A_NAME} ${A_SOURCES})
  if(WB_TEST_OPTIMIZATION)
    target_compile_options(${A_NAME} PRIVATE ${WB_TEST_OPTIMIZATION})
  endif()
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} wb_testmain GTest::gtest GTest::gmock)
  # The platform travels as one argument that the shared test main reads: list-valued
  # test properties and arguments do not survive test discovery.
  # Suites on the shared X server take turns: pointer and key events of one would land
  # in another's windows.
  if(A_XVFB)
    set(_args "--wb-x11")
    set(_props TIMEOUT 300 RESOURCE_LOCK x11_display)
    # The X tests take turns: started first, their queue runs beside the others.
    if(NOT A_COST)
      set(A_COST 60)
    endif()
  else()
    set(_args "--wb-offscreen")
    set(_props TIMEOUT 300)
  endif()
  if(A_COST)
    list(APPEND _props COST ${A_COST})
  endif()
  if(WB_TEST_SUITES AND NOT A_XVFB AND NOT A_OWN_PROCESS)
    _wb_add_gtest_suites(${A_NAME} ${_args})
  else()
    gtest_discover_tests(${A_NAME}
      EXTRA_ARGS ${_args}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${_props})
  endif()
  if("sanitize" IN_LIST A_LABELS)
    add_dependencies(sanitize_all ${A_NAME})
  endif()
endfunction()

# CTest reads the program's suites when it runs (as gtest_discover_tests' PRE_TEST does):
# a suite is given five minutes and one more per test.
function(_wb_add_gtest_suites name)
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
  file(GENERATE OUTPUT ${_include} CONTENT
"set(WB_EXE [==[$<TARGET_FILE:${name}>]==])
set(WB_NAME [==[${name}]==])
set(WB_ARGS [==[${ARGN}]==])
set(WB_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==])
set(WB_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(WB_TIMEOUT 300)
set(WB_TIMEOUT_PER_TEST 60)
include([==[${PROJECT_SOURCE_DIR}/cmake/wb_gtest_suites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# wb_add_fuzz(NAME <target> SOURCES <files...> LIBS <targets...> [SECONDS n] [INPUT_SECONDS n]
#             [RUNS n] [RSS_MB n])
# A libFuzzer target when WB_FUZZ is on; its bounded run is a CTest test labelled "fuzz".
# INPUT_SECONDS: one input taking longer fails the run (a unit that would hang the program).
# RSS_MB: the memory one run may take (2048 unless told).
# RUNS: instead of SECONDS, that many inputs from a fixed random seed and an empty working
# corpus, so that every run of one commit tries the same inputs: a target whose library can
# take long on some inputs then passes or fails by its inputs, never by the machine's speed.
# Its slow seeds (fuzz/seeds/<target>_slow) are replayed first, each once.
function(wb_add_fuzz)
  cmake_parse_arguments(A "" "NAME;SECONDS;INPUT_SECONDS;RUNS;RSS_MB" "SOURCES;LIBS" ${ARGN})
  if(NOT WB_FUZZ)
    return()
  endif()
  if(NOT A_SECONDS)
    set(A_SECONDS 20)
  endif()
  if(NOT A_INPUT_SECONDS)
    set(A_INPUT_SECONDS 10)
  endif()
  if(NOT A_RSS_MB)
    set(A_RSS_MB 2048)
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  target_compile_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} wb_fuzzsupport -fsanitize=fuzzer)
  set(_corpus ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_corpus)
  set(_seeds ${PROJECT_SOURCE_DIR}/fuzz/seeds/${A_NAME})
  set(_limits -timeout=${A_INPUT_SECONDS} -rss_limit_mb=${A_RSS_MB} -max_len=65536)
  if(A_RUNS)
    # Slow seeds and slow finds each may take their whole INPUT_SECONDS.
    add_test(NAME ${A_NAME}
      COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${A_NAME}> -DCORPUS=${_corpus} -DSEEDS=${_seeds}
              -DSLOW=${_seeds}_slow -DRUNS=${A_RUNS} "-DARGS=${_limits}"
              -P ${PROJECT_SOURCE_DIR}/fuzz/RunFuzzRuns.cmake)
    set(_cost 60)
    set(_timeout 1800)
  else()
    add_test(NAME ${A_NAME}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              $<TARGET_FILE:${A_NAME}> -max_total_time=${A_SECONDS} ${_limits} ${_corpus} ${_seeds})
    set(_cost ${A_SECONDS})
    set(_timeout 600)
  endif()
  # Started first: a fuzz run takes its whole time.
  set_tests_properties(${A_NAME} PROPERTIES LABELS fuzz TIMEOUT ${_timeout} COST ${_cost})
  file(MAKE_DIRECTORY ${_corpus})
  add_dependencies(fuzz_all ${A_NAME})
endfunction()

# wb_add_bench(NAME <exe> SOURCES <files...> LIBS <targets...> [QT_MAIN])
# QT_MAIN: main() makes the Qt application (bench/support) instead of Google Benchmark's own.
function(wb_add_bench)
  cmake_parse_arguments(A "QT_MAIN" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  if(A_QT_MAIN)
    target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} bench_qt_main)
  else()
    target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  endif()
  add_dependencies(bench_all ${A_NAME})
endfunction()

# wb_unity_skip(<files...>)
# Files of the current folder whose file-local names (anonymous namespaces, statics) clash
# with a neighbour's: a unity build compiles them on their own.
function(wb_unity_skip)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Xlib's macros (None, Bool, Status, ...) break Qt headers read after them: a unity build
# compiles a file that includes an X11 header on its own.
function(_wb_unity_skip_x11)
  if(NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  foreach(_f ${ARGN})
    get_filename_component(_abs ${_f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(_abs MATCHES "\\.cpp$" AND EXISTS ${_abs})
      file(STRINGS ${_abs} _x11 REGEX "^#include <X11/" LIMIT_COUNT 1)
      if(_x11)
        set_source_files_properties(${_abs} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# wb_unsanitized_tool(<targets...>)
# Build-time generators that link no library of ours and read only the pinned data the
# build itself provides are built optimised and without the sanitizers in the sanitizer
# build: instrumented, the pinyin table alone took a minute and a half. The readers of
# their output keep their sanitizer suites and fuzz targets.
function(_wb_drop_options _t _property _regex)
  get_target_property(_opts ${_t} ${_property})
  if(NOT _opts)
    set(_opts "")
  endif()
  list(FILTER _opts EXCLUDE REGEX "${_regex}")
  set_target_properties(${_t} PROPERTIES ${_property} "${_opts}")
endfunction()

function(wb_unsanitized_tool)
  if(NOT WB_SANITIZE AND NOT WB_FUZZ)
    return()
  endif()
  foreach(_t ${ARGN})
    _wb_drop_options(${_t} COMPILE_OPTIONS "^-f(no-)?sanitize|^-O")
    target_compile_options(${_t} PRIVATE -O2)
    _wb_drop_options(${_t} LINK_OPTIONS "^-f(no-)?sanitize")
  endforeach()
endfunction()
