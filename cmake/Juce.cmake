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

set(juce_sources)
set(juce_module_macros)
foreach(module IN LISTS TARNIX_JUCE_MODULES)
  list(APPEND juce_sources "${TARNIX_JUCE_MODULES_DIR}/${module}/${module}.cpp")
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
