# Test helpers: one GoogleTest executable per tests/ subfolder, its sources globbed so that
# adding a test file needs no edit here.
find_package(GTest REQUIRED)
include(GoogleTest)

# tarnix_test_suite(<name> FOLDER <dir> LIBS <libs...> [DISPLAY [SCREEN <WxHxDepth>]])
# DISPLAY: the tests open real windows; each runs under a virtual X display (xvfb-run, Debian's
# xvfb), one at a time, whose screen is 1280x1024x24 unless SCREEN says otherwise. Prefer tests
# that paint into images, which need no display.
function(tarnix_test_suite name)
  cmake_parse_arguments(ARG "DISPLAY" "FOLDER;SCREEN" "LIBS" ${ARGN})
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN "1280x1024x24")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  tarnix_warnings(${name})
  # Tests reach inside the layers on purpose: the repository root and tests/ are theirs.
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                        Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    TARNIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TARNIX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(display_properties)
  if(ARG_DISPLAY)
    find_program(TARNIX_XVFB_RUN xvfb-run REQUIRED)
    # The runner starts a private X server per test; listing the tests needs none.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "${TARNIX_XVFB_RUN};--auto-servernum;--server-args=-screen 0 ${ARG_SCREEN} -nolisten tcp")
    # A display test that hangs would hold the X server from every other: ten minutes at most.
    set(display_properties RESOURCE_LOCK xvfb TIMEOUT 600)
  endif()
  # A change that reaches the controller off its message thread logs "AIE AIE AIE": never
  # acceptable, whatever the test checks.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "TARNIX_TEST_MODE=1" LABELS ${name}
                                  ${display_properties}
                                  FAIL_REGULAR_EXPRESSION "AIE AIE AIE")
endfunction()

# tarnix_benchmark(<name> FOLDER <dir> LIBS <libs...>)
function(tarnix_benchmark name)
  cmake_parse_arguments(ARG "" "FOLDER" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER}/*.cpp")
  if(NOT sources)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${sources})
  tarnix_warnings(${name})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main
                        Threads::Threads)
endfunction()
