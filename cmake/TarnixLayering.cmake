# Include layering. Every library compiles against include roots that hold only its own folders
# and those of the libraries it links (tarnix_include_root below; the engine's layers have
# theirs), so an include of a folder it does not link fails to compile. The policy itself, which
# folder may use which, is the table of scripts/check-layering.py, checked as part of the build
# and by CTest (layering_includes): it also holds where a target cannot (a link added to the
# wrong library, header-only folders) and fails with the file, the line and the folders that
# file's folder may include.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TARNIX_LAYERING_SCRIPT "${PROJECT_SOURCE_DIR}/scripts/check-layering.py")
set(layering_globs)
foreach(folder basictools ziptool engine sdkhelpers vst3hosting wrapperlib jucemeridanelib standalonevst3 plugin ambrel)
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

# tarnix_include_root(<target> <folder>...): gives a library an include root of its own,
# build/include-roots/<target>, holding links to the named folders of the source tree (paths
# from the repository root, e.g. jucemeridanelib/Preset), and publishes it in place of the
# repository root. A library then compiles against its own folders and those of the libraries it
# links, nothing else: an include of a folder it does not link fails with "No such file or
# directory". (The engine's layers do the same with their own roots, engine/CMakeLists.txt.)
function(tarnix_include_root target)
  set(root "${CMAKE_BINARY_DIR}/include-roots/${target}")
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
