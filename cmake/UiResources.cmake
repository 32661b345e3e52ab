# The UI's resources that are not in the repository as such, put into the build's resources
# folder (${TARNIX_BUILD_RESOURCES_DIR}) at build time by the target `tarnix_ui_resources`:
#   fonts/fontawesome-webfont.ttf     from Debian's fonts-font-awesome
#   fonts/texgyreadventor-regular.otf from Debian's fonts-texgyre (the UI's default face)
#   fonts/texgyreheroscn-regular.otf  from Debian's fonts-texgyre (its narrow companion)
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
set(TARNIX_NARROW_FONT_FILE
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheroscn-regular.otf"
    CACHE FILEPATH "The UI's narrow face (Debian package fonts-texgyre)")
foreach(font IN ITEMS "${TARNIX_ICON_FONT_FILE}" "${TARNIX_DEFAULT_FONT_FILE}"
                      "${TARNIX_NARROW_FONT_FILE}")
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
         "${ui_fonts_dir}/texgyreheroscn-regular.otf"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${ui_fonts_dir}"
  COMMAND "${CMAKE_COMMAND}" -E copy "${TARNIX_ICON_FONT_FILE}"
          "${ui_fonts_dir}/fontawesome-webfont.ttf"
  COMMAND "${CMAKE_COMMAND}" -E copy "${TARNIX_DEFAULT_FONT_FILE}"
          "${ui_fonts_dir}/texgyreadventor-regular.otf"
  COMMAND "${CMAKE_COMMAND}" -E copy "${TARNIX_NARROW_FONT_FILE}"
          "${ui_fonts_dir}/texgyreheroscn-regular.otf"
  DEPENDS "${TARNIX_ICON_FONT_FILE}" "${TARNIX_DEFAULT_FONT_FILE}" "${TARNIX_NARROW_FONT_FILE}"
  COMMENT "Copying the UI fonts"
  VERBATIM)
add_custom_target(tarnix_ui_resources ALL
  DEPENDS "${ui_fonts_dir}/Meridane.ttf" "${ui_fonts_dir}/fontawesome-webfont.ttf"
          "${ui_fonts_dir}/texgyreadventor-regular.otf"
          "${ui_fonts_dir}/texgyreheroscn-regular.otf")

# The skin's pictures: knob strips, dial scales and the fader cap, rendered from the SVG sources
# and the recipe of resources/skin-src by SkinPictureRenderer (jucemeridanelib/SkinPictures) into
# ${TARNIX_BUILD_RESOURCES_DIR}/1x and /2x, with the palette of resources/Tarnix3_gui.xml and the
# UI's font, and the pictures of the windows' title bars and the dialogs' icons into
# ${TARNIX_BUILD_RESOURCES_DIR}/bitmap/predefined. Nothing rendered is checked in; target
# `tarnix_skin_pictures`.
set(skin_source_dir "${PROJECT_SOURCE_DIR}/resources/skin-src")
set(skin_description "${PROJECT_SOURCE_DIR}/resources/Tarnix3_gui.xml")
file(GLOB skin_sources CONFIGURE_DEPENDS "${skin_source_dir}/*.svg" "${skin_source_dir}/*.json"
     "${skin_source_dir}/predefined/*.svg")
set(TARNIX_SKIN_PICTURES_STAMP "${CMAKE_BINARY_DIR}/skin_pictures.stamp"
    CACHE INTERNAL "Touched whenever the skin's pictures are rendered")
add_custom_command(
  OUTPUT "${TARNIX_SKIN_PICTURES_STAMP}"
  COMMAND SkinPictureRenderer "${skin_source_dir}/pictures.json" "${skin_description}"
          "${ui_fonts_dir}" "${TARNIX_BUILD_RESOURCES_DIR}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${TARNIX_SKIN_PICTURES_STAMP}"
  DEPENDS SkinPictureRenderer ${skin_sources} "${skin_description}"
          "${ui_fonts_dir}/texgyreadventor-regular.otf"
  COMMENT "Rendering the skin's pictures"
  VERBATIM)
add_custom_target(tarnix_skin_pictures ALL DEPENDS "${TARNIX_SKIN_PICTURES_STAMP}")
add_dependencies(tarnix_skin_pictures tarnix_ui_resources)
