/*
 * Counts the users of the UI library and runs one hook when the list becomes non-empty and another
 * when it empties again. Each change is made under the mutex, which also guards the hooks; the
 * hook to run is copied out and called after the lock is released.
 */
#include "wrapperlib/Editor/JuceGuiUserList.h"

#include "basictools/log/CLog.h"

#include <algorithm>
#include <exception>

namespace Meridane {
namespace WrapperLib {

std::mutex JuceGuiUserList::sMutex;
std::vector<const void*> JuceGuiUserList::sUsers;
JuceGuiUserList::Hook JuceGuiUserList::sOnFirstUser;
JuceGuiUserList::Hook JuceGuiUserList::sOnLastUser;

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

}  // namespace

void JuceGuiUserList::Register(const void* inUser)
{
    // A copy, so that a hook can call back into this class without deadlocking on the
    // non-recursive mutex, and SetHooks cannot replace it while it runs.
    Hook hook;
    {
        std::lock_guard<std::mutex> lock(sMutex);
        if (sUsers.empty())
        {
            Logger().Log(kLogGui, CLog::kNotice, "JUCE INITIALIZE GUI");
            hook = sOnFirstUser;
        }
        else
        {
            // Logged before the push, so the second registration reports 1 running.
            Logger().Log(kLogGui, CLog::kError, "JUCE already initialized, ", sUsers.size(),
                         " running.");
        }
        // Duplicates are kept: a user registered twice must unregister twice before the last-user
        // hook can run.
        sUsers.push_back(inUser);
    }
    RunHook(hook, "first-user");
}

void JuceGuiUserList::Unregister(const void* inUser)
{
    Hook hook;
    {
        std::lock_guard<std::mutex> lock(sMutex);
        const auto found = std::find(sUsers.begin(), sUsers.end(), inUser);
        if (found == sUsers.end())
        {
            Logger().Log(kLogGui, CLog::kWarning, "JUCE user not registered, ", sUsers.size(),
                         " running.");
            // An unknown user leaves before the emptiness test, so the last-user hook does not run
            // for it, even on an empty list.
            return;
        }
        sUsers.erase(found);
        if (!sUsers.empty())
        {
            Logger().Log(kLogGui, CLog::kError, "JUCE shutdowned asked, still ", sUsers.size(),
                         " running.");
            return;
        }
        Logger().Log(kLogGui, CLog::kNotice, "JUCE SHUTDOWN GUI ", sUsers.size(), " instance");
        hook = sOnLastUser;
    }
    RunHook(hook, "last-user");
}

std::size_t JuceGuiUserList::GetCount()
{
    std::lock_guard<std::mutex> lock(sMutex);
    return sUsers.size();
}

void JuceGuiUserList::SetHooks(Hook inOnFirstUser, Hook inOnLastUser)
{
    std::lock_guard<std::mutex> lock(sMutex);
    // Setting a hook does not run it, even when users are already registered.
    sOnFirstUser = std::move(inOnFirstUser);
    sOnLastUser = std::move(inOnLastUser);
}

bool JuceGuiUserList::HasHooks()
{
    std::lock_guard<std::mutex> lock(sMutex);
    return sOnFirstUser || sOnLastUser;
}

void JuceGuiUserList::RunHook(const Hook& inHook, const char* inName)
{
    if (!inHook)
        return;
    try
    {
        // The list has already changed by now, so a failing hook does not undo the registration.
        inHook();
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogGui, CLog::kError, "JUCE ", inName, " hook failed: ", exception.what());
    }
    catch (...)
    {
        Logger().Log(kLogGui, CLog::kError, "JUCE ", inName, " hook failed");
    }
}

}  // namespace WrapperLib
}  // namespace Meridane
