# The VST3 SDK, compiled once into the static library `vst3sdk` from the copy that the Debian
# package juce-modules-source installs. Only the SDK sources the framework really uses are
# listed; code of ours that needs more of the SDK adds its files to `vst3sdk_sources`.
#
# The SDK is third-party code: it is built without our warning set, and its headers are
# SYSTEM includes so that they do not warn inside our own targets either.

set(TARNIX_VST3_SDK_DIR "/usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK"
    CACHE PATH "Root of the VST3 SDK (pluginterfaces, base, public.sdk)")

if(NOT EXISTS "${TARNIX_VST3_SDK_DIR}/pluginterfaces/base/funknown.h")
  message(FATAL_ERROR "VST3 SDK not found in ${TARNIX_VST3_SDK_DIR} "
                      "(install the Debian package juce-modules-source)")
endif()

set(vst3sdk_sources
    # Interface ids, FUID and the 16-bit string helpers.
    "${TARNIX_VST3_SDK_DIR}/pluginterfaces/base/conststringtable.cpp"
    "${TARNIX_VST3_SDK_DIR}/pluginterfaces/base/coreiids.cpp"
    "${TARNIX_VST3_SDK_DIR}/pluginterfaces/base/funknown.cpp"
    "${TARNIX_VST3_SDK_DIR}/pluginterfaces/base/ustring.cpp"
    # Interface ids of the VST interfaces (IHostApplication and the others).
    "${TARNIX_VST3_SDK_DIR}/public.sdk/source/vst/vstinitiids.cpp"
    # Base classes: reference-counted objects, strings, buffers and streams.
    "${TARNIX_VST3_SDK_DIR}/base/source/baseiids.cpp"
    "${TARNIX_VST3_SDK_DIR}/base/source/fbuffer.cpp"
    "${TARNIX_VST3_SDK_DIR}/base/source/fdebug.cpp"
    "${TARNIX_VST3_SDK_DIR}/base/source/fobject.cpp"
    "${TARNIX_VST3_SDK_DIR}/base/source/fstreamer.cpp"
    "${TARNIX_VST3_SDK_DIR}/base/source/fstring.cpp"
    "${TARNIX_VST3_SDK_DIR}/base/source/updatehandler.cpp"
    "${TARNIX_VST3_SDK_DIR}/base/thread/source/flock.cpp"
    # Plug-in side classes (component, buses, edit controller, parameters, views) and the
    # hosting classes (host application, messages, attribute lists, memory stream).
    "${TARNIX_VST3_SDK_DIR}/public.sdk/source/common/memorystream.cpp"
    "${TARNIX_VST3_SDK_DIR}/public.sdk/source/common/pluginview.cpp"
    "${TARNIX_VST3_SDK_DIR}/public.sdk/source/vst/vstbus.cpp"
    "${TARNIX_VST3_SDK_DIR}/public.sdk/source/vst/vstcomponent.cpp"
    "${TARNIX_VST3_SDK_DIR}/public.sdk/source/vst/vstcomponentbase.cpp"
    "${TARNIX_VST3_SDK_DIR}/public.sdk/source/vst/vsteditcontroller.cpp"
    "${TARNIX_VST3_SDK_DIR}/public.sdk/source/vst/vstparameters.cpp"
    "${TARNIX_VST3_SDK_DIR}/public.sdk/source/vst/hosting/hostclasses.cpp"
    # The host application's interface-support list, which HostApplication creates.
    "${TARNIX_VST3_SDK_DIR}/public.sdk/source/vst/hosting/pluginterfacesupport.cpp"
    # Ours: the view and Linux run-loop interface ids that no SDK source of this copy defines.
    "${PROJECT_SOURCE_DIR}/sdkhelpers/SdkIids/GuiInterfaceIds.cpp")

add_library(vst3sdk STATIC ${vst3sdk_sources})
target_include_directories(vst3sdk SYSTEM PUBLIC "${TARNIX_VST3_SDK_DIR}")
# The SDK's debug header insists on one of DEVELOPMENT or RELEASE; consumers must agree with
# the library on it, hence PUBLIC.
target_compile_definitions(vst3sdk PUBLIC $<IF:$<CONFIG:Debug>,DEVELOPMENT=1,RELEASE=1>)
target_compile_options(vst3sdk PRIVATE -w)
if(NOT TARNIX_SANITIZE_THIRD_PARTY)
  target_compile_options(vst3sdk PRIVATE -fno-sanitize=all)
endif()
