#pragma once
// Log lines of the preset files, conversions, export and import, all in category "preset".
// Located lines put "<folder>/<source file name>:<line> [ <qualified function> ] " before the
// values (for example "Preset/PresetFiles.cpp:120 [ Meridane::JuceMeridaneLib::PresetData::
// WritePresetFile ] "). The function name is given by the caller, so that it reads the same
// whatever the compiler's signature text. Internal to the Preset folder; any thread.

#include "basictools/log/CLog.h"

#include <ostream>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

struct PresetLogLocation
{
    const char* mFile;
    int mLine;
    const char* mFunction;
};

// Streams the source file as its last folder and name ("Preset/PresetFiles.cpp").
std::ostream& operator<<(std::ostream& out, const PresetLogLocation& location);

// Outside text (entry names, names from archives) made fit for one log line: control
// characters become '?'.
inline std::string PrintableText(std::string inText)
{
    for (char& c : inText)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return inText;
}

inline CLog& PresetLog()
{
    return *CSingleton<CLog>::GetInstance();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane

// A "preset" line without location.
#define PRESET_LOG(level, ...) \
    ::Meridane::JuceMeridaneLib::PresetLog().Log(::Meridane::kLogPreset, (level), __VA_ARGS__)

// A "preset" line with the location prefix; `function` is the qualified name to show.
#define PRESET_LOG_LOCATED(level, function, ...)                                        \
    ::Meridane::JuceMeridaneLib::PresetLog().Log(                                       \
        ::Meridane::kLogPreset, (level),                                                \
        ::Meridane::JuceMeridaneLib::PresetLogLocation{__FILE__, __LINE__, (function)}, \
        __VA_ARGS__)
