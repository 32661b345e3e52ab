#pragma once
// The location prefix of the host's log lines:
//   "<source file name>:<line> [ <qualified function name> ] "
// e.g. "Vst3Host.cpp:210 [ Meridane::Standalone::Vst3Host::run ] ". Entry and exit traces put
// "In : " and "Out : " before it.
//
//   log->Log(kLogInit, CLog::kDebug, TARNIX3_LOCATED, "HOST Create HostWindow");

#include <string>

namespace Meridane {
namespace Standalone {

// The prefix for a source file path, a line and a compiler's pretty function text.
std::string LocationPrefix(const char* inFile, int inLine, const char* inPrettyFunction);

}  // namespace Standalone
}  // namespace Meridane

#define TARNIX3_LOCATED \
    ::Meridane::Standalone::LocationPrefix(__FILE__, __LINE__, __PRETTY_FUNCTION__)
