/*
 * Turns a pair of names into a live boost connection, or ends one. Connect and Disconnect both
 * start with CheckConnection, which copies the two entries out of their tables. Connect then picks
 * the ConnectAs for the type number, because the entries hold their objects in a boost::any. A new
 * connection leaves a record at the source, where Disconnect finds it, and a handle at the
 * destination, which cuts it when the destination goes.
 */
#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"

#include "jucemeridanelib/declarativeui/log/UILog.h"

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

SignalConnector::SignalConnector(Signals* source, Slots* destination)
    : mSource(source), mDestination(destination)
{
}

// The signal is looked up first, so signalInfo may already be filled when the slot turns out to be
// missing. A missing name logs twice: a warning from the table, then the error here.
bool SignalConnector::CheckConnection(const std::string& signalName, const std::string& slotName,
                                      SignalSlotInfo& signalInfo, SignalSlotInfo& slotInfo)
{
    if (!mSource->GetSignal(signalName, signalInfo))
    {
        DUI_LOG_LOCATED(kLogDescription, CLog::kError, "The signal ", signalName,
                        " does not exist in this component");
        return false;
    }
    if (!mDestination->GetSlot(slotName, slotInfo))
    {
        DUI_LOG_LOCATED(kLogDescription, CLog::kError, "The slot ", slotName,
                        " does not exist in this component");
        return false;
    }
    // Types must match exactly and nothing is converted: an e_void_int signal is refused for an
    // e_void_double slot.
    if (signalInfo.mType != slotInfo.mType)
    {
        DUI_LOG_LOCATED(kLogDescription, CLog::kError, "The signal type ",
                        SignalTypeName(signalInfo.mType), " is not compatible with the slot type ",
                        SignalTypeName(slotInfo.mType));
        return false;
    }
    return true;
}

template <int Type>
bool SignalConnector::ConnectAs(const SignalSlotInfo& signalInfo, const SignalSlotInfo& slotInfo)
{
    using Traits = SignalTraits<Type>;
    // A holder of another type is a registration fault: boost::bad_any_cast leaves here.
    auto* signal = boost::any_cast<typename Traits::Signal*>(signalInfo.mHolder);
    if (signal == nullptr)
    {
        DUI_LOG_LOCATED(kLogInternal, CLog::kError,
                        "any_cast<boost::signals2::signal<??? *> failed ");
        return false;
    }
    // Casting to a value copies the function, so the connection gets its own copy and the
    // registered entry stays intact.
    typename Traits::Slot slot = boost::any_cast<typename Traits::Slot>(slotInfo.mHolder);
    if (!slot)
    {
        DUI_LOG_LOCATED(kLogInternal, CLog::kError,
                        "any_cast<boost::signals2::slot<??? *> failed ");
        return false;
    }
    ConnectionKey key{mSource, signalInfo.mName, mDestination, slotInfo.mName};
    if (mSource->mConnections.count(key) != 0)
    {
        DUI_LOG_LOCATED(kLogInternal, CLog::kError, "connection already exists");
        return false;
    }
    boost::signals2::connection connection =
        signal->connect(typename Traits::Signal::slot_type(std::move(slot)),
                        boost::signals2::at_back);
    // Both tables get a handle to the same connection. The key is moved from here, so it must not
    // be read afterwards.
    mSource->mConnections.emplace(std::move(key), connection);
    mDestination->AddIncomingConnection(connection);
    return true;
}

bool SignalConnector::Connect(const std::string& signalName, const std::string& slotName)
{
    SignalSlotInfo signalInfo;
    SignalSlotInfo slotInfo;
    if (!CheckConnection(signalName, slotName, signalInfo, slotInfo))
        return false;
    // The type is known only at run time but ConnectAs needs it at compile time, hence one case
    // per SignalType; a new type needs its own case too.
    switch (signalInfo.mType)
    {
    case e_void_void:
        return ConnectAs<e_void_void>(signalInfo, slotInfo);
    case e_void_int:
        return ConnectAs<e_void_int>(signalInfo, slotInfo);
    case e_void_int_int:
        return ConnectAs<e_void_int_int>(signalInfo, slotInfo);
    case e_void_int_float:
        return ConnectAs<e_void_int_float>(signalInfo, slotInfo);
    case e_void_string:
        return ConnectAs<e_void_string>(signalInfo, slotInfo);
    case e_void_string_string:
        return ConnectAs<e_void_string_string>(signalInfo, slotInfo);
    case e_void_string_int:
        return ConnectAs<e_void_string_int>(signalInfo, slotInfo);
    case e_void_double:
        return ConnectAs<e_void_double>(signalInfo, slotInfo);
    case e_void_double_double:
        return ConnectAs<e_void_double_double>(signalInfo, slotInfo);
    default:
        DUI_LOG_LOCATED(kLogDescription, CLog::kError, "This signal type does not exist");
        return false;
    }
}

bool SignalConnector::Disconnect(const std::string& signalName, const std::string& slotName)
{
    SignalSlotInfo signalInfo;
    SignalSlotInfo slotInfo;
    if (!CheckConnection(signalName, slotName, signalInfo, slotInfo))
        return false;
    // Two entries registered with the same out-of-range number, such as 9 and 9, pass the type
    // comparison, so the range is tested separately.
    if (signalInfo.mType < 0 || signalInfo.mType >= kNbSignalTypes)
    {
        DUI_LOG_LOCATED(kLogDescription, CLog::kError, "This signal type does not exist");
        return false;
    }
    const ConnectionKey key{mSource, signalInfo.mName, mDestination, slotInfo.mName};
    const auto record = mSource->mConnections.find(key);
    if (record == mSource->mConnections.end())
    {
        DUI_LOG_LOCATED(kLogInternal, CLog::kNotice, "connection does not exist");
        return false;
    }
    // Disconnect before erasing: dropping the handle alone would leave the slot connected. The
    // destination keeps its ended handle until it next tidies or clears its list.
    record->second.disconnect();
    mSource->mConnections.erase(record);
    return true;
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
