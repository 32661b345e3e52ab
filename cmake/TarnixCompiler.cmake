# Compiler settings shared by every target of the tree.

find_program(TARNIX_CCACHE ccache)
if(TARNIX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER "${TARNIX_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${TARNIX_CCACHE}")
endif()

# Release is -O2 on purpose (the engine layers add -O3, see engine/CMakeLists.txt): the engine
# tests compare numbers, so no -ffast-math either.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)

# Shared libraries export only what they mark.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# The project's warning set, for targets of ours only: third-party code (JUCE, the VST3 SDK) is
# built with -w, and its headers, like Boost's, GoogleTest's and RapidXML's, are SYSTEM includes,
# which never warn. The tree builds without a single warning, so every warning is an error
# (TARNIX_WARNINGS_AS_ERRORS=OFF turns that off, for trying a new compiler); shadowing, lossy
# implicit conversions, C-style casts and non-standard C++ are errors whatever the option.
# Clang's -Wconversion also reports sign changes, which GCC's does not: both compilers check
# the same set, so that the clang-built fuzz targets compile where the GCC build does.
option(TARNIX_WARNINGS_AS_ERRORS "Turn every warning of our own targets into an error" ON)
set(TARNIX_WARNING_FLAGS -Wall -Wextra -Wshadow -Wconversion -Wold-style-cast -Wpedantic
    -Werror=shadow -Werror=conversion -Werror=old-style-cast -Werror=pedantic)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND TARNIX_WARNING_FLAGS -Wno-sign-conversion)
endif()
if(TARNIX_WARNINGS_AS_ERRORS)
  list(APPEND TARNIX_WARNING_FLAGS -Werror)
endif()
# Further options for a build of its own (the sanitizer build's), after the set above.
set(TARNIX_EXTRA_WARNING_FLAGS "" CACHE STRING "Further warning options for our own targets")
list(APPEND TARNIX_WARNING_FLAGS ${TARNIX_EXTRA_WARNING_FLAGS})

# A sanitizer build (scripts/sanitize.sh) checks our code; JUCE and the VST3 SDK are compiled
# without the sanitizers' instrumentation there when this is OFF, which takes JUCE's largest file
# (13 minutes when instrumented) off that build's critical path.
# Their layouts do not depend on it, and the sanitizers' run-time still watches every allocation.
option(TARNIX_SANITIZE_THIRD_PARTY "Compile JUCE and the VST3 SDK with the sanitizer flags too" ON)

# Applies the project's warning set to a target of ours (never to third-party code).
function(tarnix_warnings target)
  target_compile_options(${target} PRIVATE ${TARNIX_WARNING_FLAGS})
endfunction()
