#pragma once
// The Linux module entry of a VST3 plug-in library: the bookkeeping behind the exported
// `ModuleEntry(void*)` and `ModuleExit()`.
//
// A Linux VST3 host calls ModuleEntry with the library's handle after loading it and before
// GetPluginFactory, and ModuleExit once for each successful ModuleEntry before unloading it.
// The calls are counted: the first entry keeps the handle and runs the plug-in's init hook,
// the exit that balances it runs the deinit hook and forgets the handle; the calls in between
// only count. An exit without a matching entry is refused.
//
// The library's own exports stay one line each, with the plug-in's hooks:
//
//   extern "C" SMTG_EXPORT_SYMBOL bool ModuleEntry(void* handle)
//   { return Steinberg::EnterModule(handle, &InitModule); }
//   extern "C" SMTG_EXPORT_SYMBOL bool ModuleExit() { return Steinberg::ExitModule(&DeinitModule); }
//
// Threads: hosts load and unload modules on one thread; the count is guarded all the same.

namespace Steinberg {

// A module hook: true when it succeeded.
using ModuleHook = bool (*)();

// Counts one entry. The first keeps `sharedLibraryHandle` and returns what `initHook` returns
// (a null hook counts as success); when the hook fails the entry is not counted and the handle
// is forgotten. Later entries return true.
bool EnterModule(void* sharedLibraryHandle, ModuleHook initHook);

// Balances one entry. The last returns what `deinitHook` returns (null: success) and forgets
// the handle; earlier ones return true. Without an outstanding entry: false, nothing runs.
bool ExitModule(ModuleHook deinitHook);

// The handle kept by the first entry, or null outside an entry.
void* GetModuleHandle();

// The number of outstanding entries.
int GetModuleEntryCount();

}  // namespace Steinberg
