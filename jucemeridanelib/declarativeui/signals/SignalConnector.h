#pragma once
// Joins a named signal of a source owner to a named slot of a destination owner (see Signals.h)
// and undoes it. The connection is recorded in the SOURCE's Signals table under its
// ConnectionKey, at most one per key; emission order is connection order.
//
// A short-lived value built on the stack for one or a few calls; both tables must be alive while
// an operation runs. Failures are located log lines and a false result: category "description"
// for the name and type checks, "internal" for the connect and disconnect steps. A registration
// fault (an entry whose object does not match its type number) raises boost::bad_any_cast.
// Message thread only.

#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

class SignalConnector
{
public:
    SignalConnector(Signals* source, Slots* destination);
    virtual ~SignalConnector() = default;

    // Both names registered and of the same type; fills both infos. Logs why not.
    bool CheckConnection(const std::string& signalName, const std::string& slotName,
                         SignalSlotInfo& signalInfo, SignalSlotInfo& slotInfo);

    // Connects the signal to the slot, at the end of the signal's slot list, and records it.
    // False when the check fails, the signal pointer is null, the slot function is empty or the
    // pair is already connected ("connection already exists").
    bool Connect(const std::string& signalName, const std::string& slotName);

    // Undoes a recorded connection and forgets its record. False when the check fails or the
    // pair is not connected ("connection does not exist", level notice).
    bool Disconnect(const std::string& signalName, const std::string& slotName);

private:
    template <int Type>
    bool ConnectAs(const SignalSlotInfo& signalInfo, const SignalSlotInfo& slotInfo);

    Signals* mSource;
    Slots* mDestination;
};

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
