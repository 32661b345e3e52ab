#pragma once
// The log categories of the product, the first argument of every CLog message:
//
//   Log(kLogPreset, CLog::kError, "Cannot read preset ", path);
//
// The texts are the names that "log.conf" files give thresholds to and that every log line
// shows, so they never change; a new subsystem adds its category here, never as a literal at
// the call. CLog.h includes this header.

namespace Meridane {

// The engine processor and its host: engine messages, engine library and processor life.
inline constexpr const char* kLogAudioEngine = "audio_engine";
// The zip archive of preset export and import.
inline constexpr const char* kLogCommon = "common";
// The preset library database and its queries.
inline constexpr const char* kLogDatabase = "database";
// Product descriptions, contents and resource files: lookups, parsing, folders.
inline constexpr const char* kLogDescription = "description";
// The engine's own signal-processing warnings.
inline constexpr const char* kLogDsp = "dsp";
// Tear-down of processors, controllers and their slots.
inline constexpr const char* kLogExit = "exit";
// Lines the engine writes through its host (IProcessorHandler).
inline constexpr const char* kLogExternal = "external";
// The user interface, its descriptions and the preferences.
inline constexpr const char* kLogGui = "gui";
// Mouse events on interface components.
inline constexpr const char* kLogGuiEvent = "gui_event";
// Start-up: loading, set-up and initial presets.
inline constexpr const char* kLogInit = "init";
// Broken internal expectations (assertions) and framework plumbing.
inline constexpr const char* kLogInternal = "internal";
// Messages between processor and controller.
inline constexpr const char* kLogMessage = "message";
// MIDI input, MIDI learn, the MIDI configuration and controller output.
inline constexpr const char* kLogMidi = "midi";
// Parameter description files of the slots and parameter widgets.
inline constexpr const char* kLogParam = "param";
// Parameters, their mappings and values.
inline constexpr const char* kLogParameters = "parameters";
// Presets: files, archives, the browser and playlists.
inline constexpr const char* kLogPreset = "preset";
// The audio block path.
inline constexpr const char* kLogProcess = "process";
// Host state of processor and controller.
inline constexpr const char* kLogState = "state";
// Durations measured by CTiming.
inline constexpr const char* kLogTiming = "timing";

}  // namespace Meridane
