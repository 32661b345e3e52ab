# The include layering the targets cannot express (the foundation publishes the repository root,
# so any file could include any folder) is checked by scripts/check-layering.py as part of the
# build: a source file that includes a layer its folder may not use fails the build with the
# file, the line and the folders it may include. CTest runs the same check (layering_includes).

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TARNIX_LAYERING_SCRIPT "${PROJECT_SOURCE_DIR}/scripts/check-layering.py")
set(layering_globs)
foreach(folder basictools ziptool engine wrapperlib jucemeridanelib standalonevst3 plugin ambrel)
  foreach(suffix h hpp cpp cc mm inl)
    list(APPEND layering_globs "${PROJECT_SOURCE_DIR}/${folder}/*.${suffix}")
  endforeach()
endforeach()
file(GLOB_RECURSE layering_sources CONFIGURE_DEPENDS ${layering_globs})

set(layering_stamp "${CMAKE_BINARY_DIR}/layering.stamp")
add_custom_command(
  OUTPUT "${layering_stamp}"
  COMMAND Python3::Interpreter "${TARNIX_LAYERING_SCRIPT}" --root "${PROJECT_SOURCE_DIR}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${layering_stamp}"
  DEPENDS "${TARNIX_LAYERING_SCRIPT}" ${layering_sources}
  COMMENT "Checking the include layering"
  VERBATIM)
add_custom_target(tarnix_layering ALL DEPENDS "${layering_stamp}")
