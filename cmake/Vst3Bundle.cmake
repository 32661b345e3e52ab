# tarnix_vst3_bundle(<target>
#     NAME <product>                 # the bundle is <product>.vst3, the library <product>.so
#     OUTPUT_DIRECTORY <dir>         # where <product>.vst3 is made
#     SOURCES <files...>             # compiled into the library (the exports' source among them)
#     LIBS <targets...>              # linked statically into it
#     RESOURCES_DIR <dir>            # copied into Contents/Resources/, sub-folders kept,
#                                    # except the sources of generated data (top folders whose
#                                    # name ends in "-src"): the bundle holds only what the
#                                    # plug-in reads at run time
#     CONTENTS_XML <file>)           # the processor contents description: every engine library
#                                    # its processor elements name is placed where they say
#
# Builds a Linux VST3 bundle:
#   <dir>/<product>.vst3/Contents/x86_64-linux/<product>.so
#   <dir>/<product>.vst3/Contents/Resources/...                   (RESOURCES_DIR's files)
#   <dir>/<product>.vst3/Contents/Resources/<libpath64>/lib<libname>.so
# The library finds its data relative to itself (Contents/Resources is one of its search
# folders), so the bundle works wherever it is copied. An engine library is copied from the
# target of the same name as the element's libname, which must exist.
#
# The library exports only GetPluginFactory, ModuleEntry, ModuleExit and VSTPluginMain
# (cmake/Vst3BundleExports.map), hides the symbols of the static libraries it links, and must
# resolve every symbol at link time.

set(TARNIX_VST3_BUNDLE_EXPORTS "${CMAKE_CURRENT_LIST_DIR}/Vst3BundleExports.map")
set(TARNIX_VST3_BUNDLE_ARCH "x86_64-linux")

function(tarnix_vst3_bundle target)
  cmake_parse_arguments(ARG "" "NAME;OUTPUT_DIRECTORY;RESOURCES_DIR;CONTENTS_XML" "SOURCES;LIBS"
                        ${ARGN})
  foreach(required NAME OUTPUT_DIRECTORY SOURCES)
    if(NOT ARG_${required})
      message(FATAL_ERROR "tarnix_vst3_bundle(${target}): ${required} is missing")
    endif()
  endforeach()

  set(bundle "${ARG_OUTPUT_DIRECTORY}/${ARG_NAME}.vst3")
  set(contents "${bundle}/Contents")

  add_library(${target} MODULE ${ARG_SOURCES})
  tarnix_warnings(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    OUTPUT_NAME "${ARG_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${contents}/${TARNIX_VST3_BUNDLE_ARCH}"
    LINK_DEPENDS "${TARNIX_VST3_BUNDLE_EXPORTS}")
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${TARNIX_VST3_BUNDLE_EXPORTS}"
    "LINKER:--exclude-libs,ALL"
    "LINKER:--no-undefined")

  set(outputs "")

  # Resources, file by file, so that a changed file is copied again and nothing else. Source
  # folders ("<name>-src") stay out; a copy an older build left is removed.
  if(ARG_RESOURCES_DIR)
    file(GLOB source_folders LIST_DIRECTORIES true "${ARG_RESOURCES_DIR}/*-src")
    foreach(folder IN LISTS source_folders)
      get_filename_component(folder_name "${folder}" NAME)
      file(REMOVE_RECURSE "${contents}/Resources/${folder_name}")
    endforeach()
    file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS LIST_DIRECTORIES false
         "${ARG_RESOURCES_DIR}/*")
    foreach(source IN LISTS resource_files)
      file(RELATIVE_PATH relative "${ARG_RESOURCES_DIR}" "${source}")
      if(relative MATCHES "^[^/]*-src/")
        continue()
      endif()
      set(destination "${contents}/Resources/${relative}")
      add_custom_command(OUTPUT "${destination}"
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${source}" "${destination}"
        DEPENDS "${source}"
        VERBATIM)
      list(APPEND outputs "${destination}")
    endforeach()
  endif()

  # Engine libraries, where the processor elements of the contents description put them.
  if(ARG_CONTENTS_XML)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ARG_CONTENTS_XML}")
    file(READ "${ARG_CONTENTS_XML}" contents_xml)
    string(REGEX MATCHALL "<processor[ \t\r\n][^>]*>" processor_elements "${contents_xml}")
    foreach(element IN LISTS processor_elements)
      if(NOT element MATCHES "libname=\"([^\"]*)\"")
        message(FATAL_ERROR "${ARG_CONTENTS_XML}: a processor element without libname")
      endif()
      set(libname "${CMAKE_MATCH_1}")
      set(libpath64 "")
      if(element MATCHES "libpath64=\"([^\"]*)\"")
        string(REPLACE "\\" "/" libpath64 "${CMAKE_MATCH_1}")
      endif()
      if(libpath64 AND NOT libpath64 MATCHES "/$")
        string(APPEND libpath64 "/")
      endif()
      if(NOT TARGET ${libname})
        message(FATAL_ERROR "${ARG_CONTENTS_XML}: no target builds the engine library ${libname}")
      endif()
      set(destination "${contents}/Resources/${libpath64}lib${libname}.so")
      add_custom_command(OUTPUT "${destination}"
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different "$<TARGET_FILE:${libname}>" "${destination}"
        DEPENDS ${libname} "$<TARGET_FILE:${libname}>"
        VERBATIM)
      list(APPEND outputs "${destination}")
    endforeach()
  endif()

  if(outputs)
    add_custom_target(${target}_contents DEPENDS ${outputs})
    add_dependencies(${target} ${target}_contents)
  endif()
  set_target_properties(${target} PROPERTIES TARNIX_BUNDLE_DIR "${bundle}")
endfunction()
