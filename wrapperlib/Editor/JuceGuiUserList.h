#pragma once
// JuceGuiUserList: the process-wide list of the edit controllers that use the UI library.
//
// A controller registers in initialize and unregisters in terminate. The first registration
// of the process logs "JUCE INITIALIZE GUI" and runs the first-user hook (the UI library's
// look and feel waits for the first editor); the last unregistration logs
// "JUCE SHUTDOWN GUI 0 instance" and runs the last-user hook (the UI library deletes its look
// and feel and image manager singletons, so that the next user starts afresh). Registrations
// in between log how many controllers are running (category "gui").
//
// The controller installs the UI library's hooks before it registers whenever none are set
// (tests set their own); without hooks nothing runs but the log lines. A hook that throws is logged and the list stays consistent.
//
// Threads: registrations come from the host's message thread; a mutex keeps the list whole
// anyway. The hooks run outside the lock, on the registering thread.

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace Meridane {
namespace WrapperLib {

class JuceGuiUserList
{
public:
    using Hook = std::function<void()>;

    static void Register(const void* inUser);
    // Removes the first entry of the user; a user that is not registered only logs.
    static void Unregister(const void* inUser);
    static std::size_t GetCount();
    // Replaces the hooks (either may be empty).
    static void SetHooks(Hook inOnFirstUser, Hook inOnLastUser);
    // Either hook is set.
    static bool HasHooks();

private:
    static void RunHook(const Hook& inHook, const char* inName);

    static std::mutex sMutex;
    static std::vector<const void*> sUsers;
    static Hook sOnFirstUser;
    static Hook sOnLastUser;
};

}  // namespace WrapperLib
}  // namespace Meridane
