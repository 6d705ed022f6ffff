# Build helpers shared by every module.

set(HS_WARNINGS -Wall -Wextra)

if(HS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(HS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "HS_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The fuzz build compiles only what the fuzz targets need.
  add_custom_target(fuzzers)
endif()

# hs_module_library(name [SHARED] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A module library. Its headers are included as "<folder>/<file>.h", the
# folder spelled from the repository root ("plotra/document/cad_buf.h"), but
# only by targets that link it: each library declares a public include
# folder of its own in the build tree that holds one link, <folder> -> the
# source folder. The repository root is on no include path. Symbols are
# hidden unless marked for export (libplotra.so exports what carries
# PLOTRA_EXPORT).
function(hs_module_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(include_root ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(link_parent ${include_root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${folder} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${include_root})
  set_target_properties(${name} PROPERTIES
    HS_PUBLIC_INCLUDE_DIR ${include_root}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${name} PRIVATE ${HS_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# hs_generated_headers(name OUT_DIR var)
# Headers a module library generates at build time, included as
# "<folder>/<file>.h" like its hand-written ones and only by targets that
# link it: a second public include folder of the library in the build tree,
# build/generated/<name>. Sets var to the folder the generator writes into
# (<that folder>/<folder>). tools/check_layering.py is told about these
# folders, so an include of a generated header is checked like any other.
function(hs_generated_headers name)
  cmake_parse_arguments(ARG "" "OUT_DIR" "" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(include_root ${PROJECT_BINARY_DIR}/generated/${name})
  file(MAKE_DIRECTORY ${include_root}/${folder})
  target_include_directories(${name} PUBLIC ${include_root})
  set_property(TARGET ${name} APPEND PROPERTY HS_PUBLIC_INCLUDE_DIR ${include_root})
  set_property(GLOBAL APPEND PROPERTY HS_GENERATED_INCLUDE_DIRS ${include_root})
  set(${ARG_OUT_DIR} ${include_root}/${folder} PARENT_SCOPE)
endfunction()

# hs_add_test(name SOURCES ... LIBS ... [ENVIRONMENT VAR=value ...]
#             [PROPERTIES name value ...])
# One GoogleTest program; every test in it becomes a CTest test, with the
# CTest properties given (a label, a time-out of its own).
function(hs_add_test name)
  if(NOT HS_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/test_environment.cpp)
  # A test's own code is unoptimised in the Debug (sanitizer) build: the code
  # under test comes from the module libraries, optimised as everywhere else,
  # while optimising the tests' expanded assertions took about a third of
  # the whole build and saved little of the tests' run.
  target_compile_options(${name} PRIVATE ${HS_WARNINGS} $<$<CONFIG:Debug>:-O0>)
  # The variables are set by the program itself (test_environment.cpp), so a
  # test run by hand sees the same environment as under ctest.
  set(environment QT_QPA_PLATFORM=offscreen ${ARG_ENVIRONMENT})
  list(JOIN environment "|" environment)
  target_compile_definitions(${name} PRIVATE
    HS_SHARED_DIR="${HS_SHARED_DIR}"
    HS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    HS_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    HS_TEST_ENVIRONMENT="${environment}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(ARG_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# hs_add_fuzzer(name SOURCE file LIBS ... CORPUS dir... [DICT file])
# A libFuzzer target. A CTest test runs it once over every seed corpus folder
# that exists. DICT names its dictionary (libFuzzer's -dict= file of the
# format's magic values, kept beside the target's source): the corpus run
# loads it too, so a dictionary libFuzzer cannot parse fails the run. In the
# fuzz build (HS_FUZZ) the target is linked with libFuzzer; in the test build
# with testing/fuzz_replay.cpp, which only replays the corpus and checks the
# dictionary, under the test build's sanitizers: that is all CI runs of it,
# and it spares CI a second build of the libraries.
function(hs_add_fuzzer name)
  if(NOT HS_FUZZ AND NOT HS_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SOURCE;DICT" "LIBS;CORPUS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(HS_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name})
  else()
    # Unoptimised like a test's own code (hs_add_test): the code under test
    # comes from the module libraries.
    target_compile_options(${name} PRIVATE $<$<CONFIG:Debug>:-O0>)
    target_link_libraries(${name} PRIVATE hs_fuzz_replay)
  endif()
  set(dict_option)
  if(ARG_DICT)
    set(dict_option "-DDICT=${ARG_DICT}")
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> "-DCORPUS=${ARG_CORPUS}"
            ${dict_option} -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzCorpus.cmake)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 900
    ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()

# hs_add_benchmark(name SOURCES ... LIBS ...)
function(hs_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  # Allocating as the programs do (bench/support/large_pages.cpp).
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/bench/support/large_pages.cpp)
  target_compile_options(${name} PRIVATE ${HS_WARNINGS})
  target_compile_definitions(${name} PRIVATE HS_SHARED_DIR="${HS_SHARED_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} platform_allocator platform_allocator_operator_new benchmark::benchmark
                                        benchmark::benchmark_main)
endfunction()
