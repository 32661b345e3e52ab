#pragma once
// Named signals and named slots of the UI's components and actions.
//
// An owner (a component, an action) derives from Signals and/or Slots and, in its constructor,
// registers each of its signals (a signal object that is a data member of the owner, by
// pointer) and each of its slots (a std::function, usually a lambda calling one of the owner's
// virtual operations, by copy) under a name and a SignalType. SignalConnector then joins a
// signal of one owner to a slot of another by their names.
//
//   class Panel : public Signals, public Slots {
//   public:
//       Panel() {
//           RegisterSignal("ToggleOn", e_void_void, &mToggleOn);
//           RegisterSlot<void(const std::string&)>("SetText", e_void_string,
//                                                  [this](const std::string& t) { SetText(t); });
//       }
//       SignalVoidVoid mToggleOn;
//   };
//
// The type number and the registered object must agree (type T with a pointer to
// SignalTraits<T>::Signal or with a SignalTraits<T>::Slot); the holder keeps the exact C++ type,
// so a mismatch shows up as boost::bad_any_cast when the entry is used.
//
// Names are case-sensitive, compared byte for byte; a name is unique within one table, and the
// signal table and the slot table of one owner are separate. A name registered twice keeps its
// first entry and logs a warning. There is no unregistration.
//
// Built-in entries: a class whose every object has the same signals and slots (SmartComponent's
// base set) need not register them one by one in each object. It overrides FindBuiltInSignal
// and FindBuiltInSlot, which answer from one table shared by the class and make the entry
// (the signal object, the slot function) only when a lookup asks for it. Built-in names behave
// as entries registered first: a later registration of the same name is refused with the same
// warning, and lookups, connections and CallSlot find them as any other entry.
//
// Emission is the signal object's own call: every connected slot runs at once, on the calling
// thread, in connection order; an exception from a slot leaves the emission and skips the slots
// after it.
//
// Lifetime: a connection holds a copy of the slot function, which usually captures the slot's
// owner, so a connection must not outlive that owner. Slots therefore keeps a handle of every
// connection SignalConnector made into it and disconnects them all when it is destroyed; an
// owner whose slots call into its derived part calls DisconnectIncomingConnections at the start
// of its own destructor. Destroying an owner destroys its signal members, which drops their
// connections; destroying the Signals table only forgets its connection records (a record
// whose connection has ended is forgotten by DisconnectConnection without touching its
// destination).
//
// Message thread only; nothing here is locked.

#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

class Signals;
class Slots;

// The entry kept per name, for signals and slots alike.
struct SignalSlotInfo
{
    std::string mName;
    int mType = e_void_void;
    // A signal: pointer to the owner's signal object (not owning). A slot: owned copy of the
    // slot function.
    boost::any mHolder;
};

// One connection made from a source's signal to a destination's slot, by registered names.
// Ordered by source address, signal name, destination address, slot name.
struct ConnectionKey
{
    Signals* mSource = nullptr;
    std::string mSignalName;
    Slots* mDestination = nullptr;
    std::string mSlotName;

    bool operator<(const ConnectionKey& other) const;
    bool operator==(const ConnectionKey& other) const;
};

class Signals
{
public:
    Signals() = default;
    virtual ~Signals();
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

    // Registers `signal` (owned by the caller, living as long as it) under `name`.
    template <typename SignalClass>
    void RegisterSignal(std::string name, int type, SignalClass* signal)
    {
        if (mSignals.count(name) != 0 || FindBuiltInSignal(name, nullptr))
        {
            DUI_LOG_LOCATED(kLogInternal, CLog::kWarning,
                            "signal is registered for the second time : ", name);
            return;
        }
        SignalSlotInfo info;
        info.mName = name;
        info.mType = type;
        info.mHolder = signal;
        mSignals.emplace(std::move(name), std::move(info));
    }

    // True with `info` overwritten by the entry; otherwise a warning and `info` unchanged.
    bool GetSignal(const std::string& name, SignalSlotInfo& info) const;
    // True with the entry's type; otherwise a warning and `type` unchanged.
    bool GetType(const std::string& name, int& type) const;

    // The keys of the connections made from this table's signals, in key order.
    std::set<ConnectionKey> GetConnections() const;
    // Undoes the connection recorded under `key` when its source is this table and its
    // destination is set; false (nothing logged) otherwise. A record whose connection has
    // already ended (its destination was destroyed) is only forgotten, and true is returned.
    bool DisconnectConnection(const ConnectionKey& key);

protected:
    // The owner class's built-in signals (see above): true for a built-in name, with `info`
    // (when not null) filled as a registration would have filled it. Called from lookups,
    // which may make the signal object then. Base: none.
    virtual bool FindBuiltInSignal(const std::string& name, SignalSlotInfo* info) const;

private:
    friend class SignalConnector;

    std::map<std::string, SignalSlotInfo> mSignals;
    // Connections made from this table's signals, one per key. A handle does not own its
    // connection: forgetting it leaves the connection in place.
    std::map<ConnectionKey, boost::signals2::connection> mConnections;
};

class Slots
{
public:
    Slots() = default;
    // Disconnects every connection still made into this table.
    virtual ~Slots();
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;

    // Registers a copy of `slot` (an empty function included) under `name`.
    template <typename Signature>
    void RegisterSlot(std::string name, int type, std::function<Signature> slot)
    {
        if (mSlots.count(name) != 0 || FindBuiltInSlot(name, nullptr))
        {
            DUI_LOG_LOCATED(kLogInternal, CLog::kWarning,
                            "slot is registered for the second time : ", name);
            return;
        }
        SignalSlotInfo info;
        info.mName = name;
        info.mType = type;
        info.mHolder = std::move(slot);
        mSlots.emplace(std::move(name), std::move(info));
    }

    // True with `info` overwritten by the entry (its holder a copy of the slot function);
    // otherwise a warning and `info` unchanged.
    bool GetSlot(const std::string& name, SignalSlotInfo& info) const;
    // Whether the name is registered; nothing is logged.
    bool HasSlot(const std::string& name) const;

    // Calls a slot directly, without a signal: `Signature` must be the registered one
    // (boost::bad_any_cast otherwise). False, after the lookup warning, when the name is not
    // registered.
    template <typename Signature, typename... Args>
    bool CallSlot(const std::string& name, Args&&... args) const
    {
        SignalSlotInfo info;
        if (!GetSlot(name, info))
            return false;
        boost::any_cast<const std::function<Signature>&>(info.mHolder)(std::forward<Args>(args)...);
        return true;
    }

protected:
    // The owner class's built-in slots (see above): true for a built-in name, with `info`
    // (when not null) filled as a registration would have filled it (the holder a new slot
    // function). Base: none.
    virtual bool FindBuiltInSlot(const std::string& name, SignalSlotInfo* info) const;

    // Disconnects every connection made into this table so far: none of its slots is called
    // again. Owners call it first thing in their destructor, before their members go.
    void DisconnectIncomingConnections();

private:
    friend class SignalConnector;

    // Called by SignalConnector for each connection it makes into this table.
    void AddIncomingConnection(const boost::signals2::connection& connection);

    std::map<std::string, SignalSlotInfo> mSlots;
    // Handles of the connections made into this table (handles stay valid after their signal
    // is gone; disconnecting an ended connection does nothing).
    std::vector<boost::signals2::connection> mIncoming;
};

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
