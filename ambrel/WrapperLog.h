#pragma once
// The wrapper's log: the foundation's CLog in the wrapper's flavour (its ring output). Lines go
// through the log's rings, a category that no "log.conf" names neither logs nor raises, the
// configuration knows no "ExtendedFilename" key (such a line names a category) and only a bare
// output file name gets the start time (a path is used as given), and a new log applies
// "<application data>/Meridane/log.conf" when that file exists. Without one, the lines go to the
// library's own file, "<application data>/Meridane/Ambrel/Ambrel.log", never to the host's
// standard output (the library chooses that while it loads, AmbrelDescription.cpp).
//
// Every wrapper instance (Ambrel_Parameters) is a user from its construction to its
// destruction; the last user to go destroys the log, so instances that live on keep logging.
// Threads: any thread may log; users come and go on the host's non-real-time threads.

#include "basictools/log/CLog.h"

#include <string>

namespace Ambrel {

// The log, configured in the wrapper's flavour when it was created since the last call.
Meridane::CLog& WrapperLog();

void AcquireLogUser();
// The last user destroys the log.
void ReleaseLogUser();
int LogUserCount();

// "<file base name>:<line> [ <function> ] ", the location prefix of the wrapper's lines.
std::string TracePrefix(const char* inFile, int inLine, const char* inFunction);

// Log categories of the wrapper.
inline constexpr const char* kLogFakeHost = "fakehost";
inline constexpr const char* kLogBundle = "bundle";
inline constexpr const char* kLogWarningCategory = "warning";

}  // namespace Ambrel

#define AMBREL_TRACE(function) ::Ambrel::TracePrefix(__FILE__, __LINE__, function)
