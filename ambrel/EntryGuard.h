#pragma once
// GuardEntry: the body of one of the wrapper's entry points (a call the AAX host makes), kept
// from throwing into the host. Whatever the body throws (the plug-in's exceptions, and the
// log's assertion failures, which raise when "log.conf" gives their category a threshold of 5
// or less) is logged in category "fakehost" at error level with the entry's name, and the
// entry answers inFailure instead.
//
//   return GuardEntry("Ambrel_Parameters::EffectInit", Aax::AAX_ERROR_UNKNOWN_EXCEPTION,
//                     [&] { return MirrorParameters(); });
//
// Threads: any; the render procedure has its own catch, silent outputs included.

#include <exception>

namespace Ambrel {

// Logs "<entry>: exception caught at the host boundary - <what>"; throws nothing.
void LogEntryException(const char* inEntry, const char* inWhat) noexcept;

template <typename Result, typename Body>
Result GuardEntry(const char* inEntry, Result inFailure, Body&& inBody) noexcept
{
    try
    {
        return inBody();
    }
    catch (const std::exception& error)
    {
        LogEntryException(inEntry, error.what());
    }
    catch (...)
    {
        LogEntryException(inEntry, "unknown exception");
    }
    return inFailure;
}

}  // namespace Ambrel
