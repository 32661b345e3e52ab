# Compiler settings shared by every target of the tree.

find_program(TARNIX_CCACHE ccache)
if(TARNIX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER "${TARNIX_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${TARNIX_CCACHE}")
endif()

# Release is -O2 on purpose: the engine tests compare numbers, so no -ffast-math either.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)

# Shared libraries export only what they mark.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Applies the project's warning set to a target of ours (never to third-party code).
function(tarnix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
