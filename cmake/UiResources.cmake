# The UI's resources that are not in the repository as such, put into the build's resources
# folder (${TARNIX_BUILD_RESOURCES_DIR}) at build time by the target `tarnix_ui_resources`:
#   fonts/fontawesome-webfont.ttf     from Debian's fonts-font-awesome
#   fonts/texgyreadventor-regular.otf from Debian's fonts-texgyre (the UI's default face)
#   fonts/Meridane.ttf                the product's icon font, generated from
#                                     resources/fonts-src/MeridaneIcons.json
# Bundles copy this folder into their own resources; tests point Meridane::Resources at it.

set(TARNIX_BUILD_RESOURCES_DIR "${CMAKE_BINARY_DIR}/resources"
    CACHE INTERNAL "Resources assembled at build time")

set(TARNIX_ICON_FONT_FILE "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"
    CACHE FILEPATH "fontawesome-webfont.ttf (Debian package fonts-font-awesome)")
set(TARNIX_DEFAULT_FONT_FILE
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreadventor-regular.otf"
    CACHE FILEPATH "The UI's default face (Debian package fonts-texgyre)")
foreach(font IN ITEMS "${TARNIX_ICON_FONT_FILE}" "${TARNIX_DEFAULT_FONT_FILE}")
  if(NOT EXISTS "${font}")
    message(FATAL_ERROR "${font} not found (run scripts/install-deps.sh)")
  endif()
endforeach()

# The generator needs fontTools, which Debian installs for its own python3.
find_program(TARNIX_FONT_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TARNIX_FONT_PYTHON)
  find_program(TARNIX_FONT_PYTHON NAMES python3 REQUIRED)
endif()
execute_process(COMMAND "${TARNIX_FONT_PYTHON}" -c "import fontTools"
                RESULT_VARIABLE fonttools_missing OUTPUT_QUIET ERROR_QUIET)
if(fonttools_missing)
  message(FATAL_ERROR "${TARNIX_FONT_PYTHON} cannot import fontTools "
                      "(install the Debian package python3-fonttools)")
endif()

set(ui_fonts_dir "${TARNIX_BUILD_RESOURCES_DIR}/fonts")
set(icon_font_source "${PROJECT_SOURCE_DIR}/resources/fonts-src/MeridaneIcons.json")
set(icon_font_script "${PROJECT_SOURCE_DIR}/scripts/build-icon-font.py")
add_custom_command(
  OUTPUT "${ui_fonts_dir}/Meridane.ttf"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${ui_fonts_dir}"
  COMMAND "${TARNIX_FONT_PYTHON}" "${icon_font_script}" "${icon_font_source}"
          "${ui_fonts_dir}/Meridane.ttf"
  DEPENDS "${icon_font_source}" "${icon_font_script}"
  COMMENT "Generating the icon font Meridane.ttf"
  VERBATIM)
add_custom_command(
  OUTPUT "${ui_fonts_dir}/fontawesome-webfont.ttf" "${ui_fonts_dir}/texgyreadventor-regular.otf"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${ui_fonts_dir}"
  COMMAND "${CMAKE_COMMAND}" -E copy "${TARNIX_ICON_FONT_FILE}"
          "${ui_fonts_dir}/fontawesome-webfont.ttf"
  COMMAND "${CMAKE_COMMAND}" -E copy "${TARNIX_DEFAULT_FONT_FILE}"
          "${ui_fonts_dir}/texgyreadventor-regular.otf"
  DEPENDS "${TARNIX_ICON_FONT_FILE}" "${TARNIX_DEFAULT_FONT_FILE}"
  COMMENT "Copying the UI fonts"
  VERBATIM)
add_custom_target(tarnix_ui_resources ALL
  DEPENDS "${ui_fonts_dir}/Meridane.ttf" "${ui_fonts_dir}/fontawesome-webfont.ttf"
          "${ui_fonts_dir}/texgyreadventor-regular.otf")
