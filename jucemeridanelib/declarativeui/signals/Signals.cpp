/*
 * Implements the name tables behind signals and slots: lookup by name, the order of connection
 * keys, and the bookkeeping that ends connections. Lookups try the registered entries first, then
 * the class's built-in ones through a virtual call. A connection made by SignalConnector is known
 * on both sides: the source maps its key to a handle, and the destination keeps a list of handles
 * to cut when it is destroyed. A record at the source may therefore outlast its connection, and
 * DisconnectConnection allows for that.
 */
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

// Must stay in the order of the SignalType values, since SignalTypeName uses the type as the
// index: 2 gives "e_void_int_int".
const char* const kSignalTypeNames[kNbSignalTypes] = {
    "e_void_void",       "e_void_int",    "e_void_int_int",
    "e_void_int_float",  "e_void_string", "e_void_string_string",
    "e_void_string_int", "e_void_double", "e_void_double_double",
};

std::string SignalTypeName(int type)
{
    if (type < 0 || type >= kNbSignalTypes)
        return "unknown signal type";
    return kSignalTypeNames[type];
}

bool ConnectionKey::operator<(const ConnectionKey& other) const
{
    // std::less gives a total order even for pointers to unrelated objects. The built-in < does
    // not promise that, and the std::map and std::set of keys rely on it.
    const std::less<const void*> before;
    if (mSource != other.mSource)
        return before(mSource, other.mSource);
    if (mSignalName != other.mSignalName)
        return mSignalName < other.mSignalName;
    if (mDestination != other.mDestination)
        return before(mDestination, other.mDestination);
    return mSlotName < other.mSlotName;
}

bool ConnectionKey::operator==(const ConnectionKey& other) const
{
    return std::tie(mSource, mSignalName, mDestination, mSlotName) ==
           std::tie(other.mSource, other.mSignalName, other.mDestination, other.mSlotName);
}

// The records are only forgotten: the connections themselves end with the signal objects.
Signals::~Signals() = default;

bool Signals::FindBuiltInSignal(const std::string&, SignalSlotInfo*) const
{
    return false;
}

bool Signals::GetSignal(const std::string& name, SignalSlotInfo& info) const
{
    const auto entry = mSignals.find(name);
    if (entry != mSignals.end())
    {
        info = entry->second;
        return true;
    }
    if (FindBuiltInSignal(name, &info))
        return true;
    DUI_LOG_LOCATED(kLogInternal, CLog::kWarning, "this signal is not registered: ", name);
    return false;
}

bool Signals::GetType(const std::string& name, int& type) const
{
    const auto entry = mSignals.find(name);
    if (entry != mSignals.end())
    {
        type = entry->second.mType;
        return true;
    }
    // The built-in lookup reports a type only by filling a whole entry; with a null info it would
    // tell just whether the name exists.
    SignalSlotInfo builtIn;
    if (FindBuiltInSignal(name, &builtIn))
    {
        type = builtIn.mType;
        return true;
    }
    DUI_LOG_LOCATED(kLogInternal, CLog::kWarning, "this signal is not registered: ", name);
    return false;
}

std::set<ConnectionKey> Signals::GetConnections() const
{
    std::set<ConnectionKey> keys;
    // The map is walked in key order, so the end is the right hint for each insert.
    for (const auto& connection : mConnections)
        keys.insert(keys.end(), connection.first);
    return keys;
}

bool Signals::DisconnectConnection(const ConnectionKey& key)
{
    if (key.mSource == nullptr || key.mDestination == nullptr || key.mSource != this)
        return false;
    // The destination may be gone already; its connection then ended with it. A connection
    // that was never made (or is already forgotten) is not looked for at its destination,
    // which may be gone too.
    const auto record = mConnections.find(key);
    if (record == mConnections.end())
        return false;
    // Tested before the SignalConnector below is used, because that calls GetSlot on the
    // destination pointer and so needs the object alive.
    if (!record->second.connected())
    {
        mConnections.erase(record);
        return true;
    }
    return SignalConnector(key.mSource, key.mDestination)
        .Disconnect(key.mSignalName, key.mSlotName);
}

Slots::~Slots()
{
    DisconnectIncomingConnections();
}

void Slots::DisconnectIncomingConnections()
{
    for (boost::signals2::connection& connection : mIncoming)
        connection.disconnect();
    // An owner that calls this in its destructor gets it again from ~Slots; the list is empty by
    // then, so the second run does nothing.
    mIncoming.clear();
}

// The scan for ended handles runs only when the vector is full. With capacity 4 and four handles,
// three of them ended, one stays and the new one makes two, without reallocation. With none ended,
// push_back grows the vector as usual.
void Slots::AddIncomingConnection(const boost::signals2::connection& connection)
{
    // Forget the handles of ended connections before the list would grow.
    if (mIncoming.size() == mIncoming.capacity())
        mIncoming.erase(std::remove_if(mIncoming.begin(), mIncoming.end(),
                                       [](const boost::signals2::connection& c) {
                                           return !c.connected();
                                       }),
                        mIncoming.end());
    mIncoming.push_back(connection);
}

bool Slots::FindBuiltInSlot(const std::string&, SignalSlotInfo*) const
{
    return false;
}

bool Slots::GetSlot(const std::string& name, SignalSlotInfo& info) const
{
    const auto entry = mSlots.find(name);
    if (entry != mSlots.end())
    {
        info = entry->second;
        return true;
    }
    if (FindBuiltInSlot(name, &info))
        return true;
    DUI_LOG_LOCATED(kLogInternal, CLog::kWarning, "this slot is not registered: ", name);
    return false;
}

bool Slots::HasSlot(const std::string& name) const
{
    // The null info asks only whether a built-in slot has this name. GetSlot would log a warning
    // for a missing one.
    return mSlots.count(name) != 0 || FindBuiltInSlot(name, nullptr);
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
