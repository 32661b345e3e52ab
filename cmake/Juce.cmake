# JUCE, compiled once into the static library `juce` from the Debian package
# juce-modules-source (/usr/share/juce/modules). Every JUCE-based target of the tree links this
# one library instead of compiling the modules itself.
#
# JUCE's own CMake package (find_package(JUCE CONFIG)) offers INTERFACE targets whose module
# sources are compiled into each consumer again; that does not fit a tree of several static
# libraries, so the module translation units are listed here directly.
#
# The configuration macros decide class layouts and which code exists at all, so they are PUBLIC:
# every consumer sees the same settings as the library. JUCE is third-party code: built with -w,
# and its headers are SYSTEM includes so that they do not warn inside our targets either.
#
# A target that needs another module adds it to TARNIX_JUCE_MODULES below (with the modules it
# depends on); its JUCE_MODULE_AVAILABLE_* macro and system libraries follow from the list.

set(TARNIX_JUCE_MODULES_DIR "/usr/share/juce/modules"
    CACHE PATH "Folder holding the JUCE modules (juce_core, juce_gui_basics, ...)")

if(NOT EXISTS "${TARNIX_JUCE_MODULES_DIR}/juce_core/juce_core.h")
  message(FATAL_ERROR "JUCE modules not found in ${TARNIX_JUCE_MODULES_DIR} "
                      "(install the Debian package juce-modules-source)")
endif()

# In dependency order.
set(TARNIX_JUCE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_audio_basics
    juce_audio_devices
    juce_audio_formats
    juce_graphics
    juce_gui_basics
    juce_gui_extra
    juce_opengl
    juce_audio_processors
    juce_audio_utils)

find_package(PkgConfig REQUIRED)
pkg_check_modules(TARNIX_FREETYPE REQUIRED IMPORTED_TARGET freetype2)

# One fault of JUCE's is mended in a copy of juce_core made in the build folder, which the
# library compiles instead of the package's: a ChildProcess whose output was read closed its
# pipe twice (fclose of the stream made on it, then close of the descriptor again). In a plug-in
# the second close takes whatever file another thread of the host opened in between under that
# number: a preset being read, the library's database. JUCE runs such a child when it makes its
# desktop without a settings daemon (gsettings for the theme), i.e. at an editor's first open.
# The copy is made again when the package changes; configuring fails when the text to mend is no
# longer there, so that a new JUCE is looked at again rather than compiled unmended.
set(TARNIX_JUCE_CORE_COPY "${CMAKE_BINARY_DIR}/juce-mended/juce_core")
set(juce_child_process "native/juce_posix_SharedCode.h")
file(COPY "${TARNIX_JUCE_MODULES_DIR}/juce_core/" DESTINATION "${TARNIX_JUCE_CORE_COPY}"
     PATTERN "juce_posix_SharedCode.h" EXCLUDE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${TARNIX_JUCE_MODULES_DIR}/juce_core/${juce_child_process}")
file(READ "${TARNIX_JUCE_MODULES_DIR}/juce_core/${juce_child_process}" juce_child_process_text)
set(juce_double_close "        if (readHandle != nullptr)
            fclose (readHandle);

        if (pipeHandle != 0)
            close (pipeHandle);")
set(juce_single_close "        if (readHandle != nullptr)
            fclose (readHandle); // closes pipeHandle too
        else if (pipeHandle != 0)
            close (pipeHandle);")
string(FIND "${juce_child_process_text}" "${juce_double_close}" juce_double_close_at)
if(juce_double_close_at EQUAL -1)
  message(FATAL_ERROR "JUCE's ChildProcess no longer reads as expected in "
                      "${TARNIX_JUCE_MODULES_DIR}/juce_core/${juce_child_process}: look at its "
                      "pipe's closing again and mend or drop the copy made in cmake/Juce.cmake")
endif()
string(REPLACE "${juce_double_close}" "${juce_single_close}" juce_child_process_text
       "${juce_child_process_text}")
# Written only when it changed: juce_core is not compiled again at every configuration.
set(juce_mended_text "")
if(EXISTS "${TARNIX_JUCE_CORE_COPY}/${juce_child_process}")
  file(READ "${TARNIX_JUCE_CORE_COPY}/${juce_child_process}" juce_mended_text)
endif()
if(NOT juce_mended_text STREQUAL juce_child_process_text)
  file(WRITE "${TARNIX_JUCE_CORE_COPY}/${juce_child_process}" "${juce_child_process_text}")
endif()

set(juce_sources)
set(juce_module_macros)
foreach(module IN LISTS TARNIX_JUCE_MODULES)
  if(module STREQUAL "juce_core")
    list(APPEND juce_sources "${TARNIX_JUCE_CORE_COPY}/juce_core.cpp")
  else()
    list(APPEND juce_sources "${TARNIX_JUCE_MODULES_DIR}/${module}/${module}.cpp")
  endif()
  list(APPEND juce_module_macros "JUCE_MODULE_AVAILABLE_${module}=1")
endforeach()

add_library(juce STATIC ${juce_sources})
target_include_directories(juce SYSTEM PUBLIC "${TARNIX_JUCE_MODULES_DIR}")
target_compile_definitions(juce PUBLIC
  ${juce_module_macros}
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  # A library inside a plug-in and a host program of our own: JUCE owns no application object.
  JUCE_STANDALONE_APPLICATION=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  # No network, no embedded browser, hence no libcurl and no GTK/WebKit.
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  # Menus and dialogs of the editor answer synchronously (PopupMenu::show, modal dialogs).
  JUCE_MODAL_LOOPS_PERMITTED=1
  # Audio devices of the stand-alone program: ALSA and JACK (libjack is loaded by JUCE's JACK
  # back end; its headers come from libjack-jackd2-dev).
  JUCE_ALSA=1
  JUCE_JACK=1
  # Only WAV and AIFF are read (waveform displays); Debian's JUCE ships no codec sources.
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_LAME_AUDIO_FORMAT=0
  # juce_audio_processors comes only with the audio thumbnail of juce_audio_utils: it hosts no
  # plug-in formats, and the audio CD classes of juce_audio_utils stay out.
  JUCE_PLUGINHOST_VST=0
  JUCE_PLUGINHOST_VST3=0
  JUCE_PLUGINHOST_AU=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_PLUGINHOST_ARA=0
  JUCE_USE_CDREADER=0
  JUCE_USE_CDBURNER=0
  # The JUCE debug checks follow the build type, the same in the library and every consumer.
  $<$<CONFIG:Debug>:_DEBUG=1>)
# The JACK client that JUCE's JACK devices open: named after the program that plays through them
# (Tarnix3), so that patchbays show what it is; a second instance gets JACK's usual suffix.
set_source_files_properties("${TARNIX_JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
                            PROPERTIES COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=\"Tarnix3\"")
target_compile_options(juce PRIVATE -w)
if(NOT TARNIX_SANITIZE_THIRD_PARTY)
  target_compile_options(juce PRIVATE -fno-sanitize=all)
endif()
# Debian's JUCE has its bundled codecs removed: zlib, libpng and libjpeg are the system's.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(juce PUBLIC PkgConfig::TARNIX_FREETYPE PNG::PNG JPEG::JPEG ZLIB::ZLIB
                      Threads::Threads ${CMAKE_DL_LIBS} rt)
if("juce_audio_devices" IN_LIST TARNIX_JUCE_MODULES)
  find_package(ALSA REQUIRED)
  target_link_libraries(juce PUBLIC ALSA::ALSA)
endif()
if("juce_opengl" IN_LIST TARNIX_JUCE_MODULES)
  find_package(OpenGL REQUIRED)
  target_link_libraries(juce PUBLIC OpenGL::GL)
endif()
