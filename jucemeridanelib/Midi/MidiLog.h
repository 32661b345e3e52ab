#pragma once
// Located log lines of MIDI learn: "<source file name>:<line> [ <qualified function> ] " then
// the values, in the framework's located form. Internal to the Midi folder. The location is
// formatted only when the log accepts the line.

#include "basictools/log/CLog.h"

#include <cstring>
#include <ostream>

namespace Meridane {
namespace JuceMeridaneLib {

struct MidiLogLocation
{
    const char* mFile;
    int mLine;
    const char* mFunction;
};

inline std::ostream& operator<<(std::ostream& out, const MidiLogLocation& location)
{
    const char* slash = std::strrchr(location.mFile, '/');
    return out << (slash != nullptr ? slash + 1 : location.mFile) << ":" << location.mLine << " [ "
               << location.mFunction << " ] ";
}

inline CLog& MidiLog()
{
    return *CSingleton<CLog>::GetInstance();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane

#define MIDI_LOG_LOCATED(category, level, function, ...) \
    ::Meridane::JuceMeridaneLib::MidiLog().Log(          \
        (category), (level),                             \
        ::Meridane::JuceMeridaneLib::MidiLogLocation{__FILE__, __LINE__, (function)}, __VA_ARGS__)
