#pragma once
// The name of the module's own log file (CLog::GetModuleLogFilePath), for a program that shares
// the product's data folder with the product's plug-in and must not write into the plug-in's
// file: the file becomes "<data>/Meridane/<product>/<name>.log". An empty name (the default)
// keeps the product's name. Any thread, best before the first line is logged, as
// CLog::SetModuleOutput; the current log (if any) follows at once.

#include <string>

namespace Meridane {

void SetModuleLogName(const std::string& name);

}  // namespace Meridane
