/*
 * Carries parameter changes from an attached parameter manager to the listeners of a MIDI output
 * manager. Loading resolves parameter names through an instrument description that is borrowed for
 * that call, while listener registration goes through the manager borrowed between attach and
 * detach. The output manager is handed this object in both cases and reaches the parameters
 * through its lookup, add and remove methods. Each accepted registration is kept as one forwarder,
 * keyed by parameter id and listener.
 */
#include "wrapperlib/Controller/ControllerOutputMidi.h"

#include "wrapperlib/Controller/IParamManager.h"
#include "wrapperlib/Params/InstrumentParamDesc.h"
#include "wrapperlib/Params/ParamInterface.h"

#include <exception>

namespace Meridane {
namespace WrapperLib {

// Hands one parameter's changes to one output listener.
class ControllerOutputMidi::Forwarder final : public IParamListener
{
public:
    explicit Forwarder(JuceMeridaneLib::IControllerParamListener& inTarget) : mTarget(inTarget) {}

    void OnParamChanged(ParamID inId, const ParamValue* inValue, int inSender) override
    {
        if (inValue == nullptr)
            return;
        if (inValue->IsFloat())
        {
            mTarget.OnParamChanged(inId,
                                   JuceMeridaneLib::ControllerParamValue::FromFloat(
                                       inValue->GetFloat()),
                                   inSender);
            return;
        }
        const void* data = nullptr;
        int32_t size = 0;
        inValue->GetData(data, size);
        // A negative size is passed on as 0, because casting -1 to size_t would give a huge
        // length.
        mTarget.OnParamChanged(inId,
                               JuceMeridaneLib::ControllerParamValue::FromData(
                                   data, size > 0 ? static_cast<std::size_t>(size) : 0),
                               inSender);
    }

private:
    JuceMeridaneLib::IControllerParamListener& mTarget;
};

ControllerOutputMidi::ControllerOutputMidi(
    std::shared_ptr<JuceMeridaneLib::IMidiOutputDevices> inDevices)
    : mManager(std::move(inDevices))
{
}

ControllerOutputMidi::~ControllerOutputMidi()
{
    // The parameters hold raw pointers to the forwarders, so these are unregistered before the map
    // destroys them.
    if (mParams != nullptr)
        Detach(*mParams);
}

void ControllerOutputMidi::LoadMIDIControllers(const std::string& inPath,
                                               const InstrumentParamDesc& inInstrument)
{
    mInstrument = &inInstrument;
    mManager.LoadMIDIControllers(inPath, this);
    mInstrument = nullptr;
}

void ControllerOutputMidi::Attach(IParamManager& ioManager)
{
    if (mParams != nullptr)
        Detach(*mParams);
    // Set before registering, since AddParamListener ignores every request while mParams is null.
    mParams = &ioManager;
    mManager.RegisterParamListeners(this);
}

void ControllerOutputMidi::Detach(IParamManager& ioManager)
{
    // After Attach(A) and Attach(B), a late Detach(A) changes nothing and B stays attached.
    if (mParams != &ioManager)
        return;
    // Must run while mParams is still set: RemoveParamListener finds the parameter through it, and
    // without it would destroy a forwarder the parameter still points to.
    mManager.UnregisterParamListeners(this);
    mParams = nullptr;
}

ParamInterface* ControllerOutputMidi::FindParam(uint32_t inId) const
{
    if (mParams == nullptr)
        return nullptr;
    try
    {
        return mParams->GetParam(static_cast<ParamID>(inId));
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

bool ControllerOutputMidi::GetParamIndexByName(const std::string& inName, uint32_t& outIndex) const
{
    return mInstrument != nullptr && mInstrument->GetParamIndexByName(inName, outIndex);
}

void ControllerOutputMidi::AddParamListener(uint32_t inId,
                                            JuceMeridaneLib::IControllerParamListener* inListener)
{
    if (mParams == nullptr || inListener == nullptr)
        return;
    const auto key = std::make_pair(inId, inListener);
    // A repeated pair adds nothing, so one removal undoes any number of identical adds.
    if (mForwarders.count(key) != 0)
        return;
    // A description naming a parameter the product lacks is the description's fault: that
    // action never runs.
    ParamInterface* param = FindParam(inId);
    if (param == nullptr)
        return;
    auto forwarder = std::make_unique<Forwarder>(*inListener);
    param->AddListener(forwarder.get());
    // Moving the unique_ptr into the map leaves the forwarder's address unchanged, so the pointer
    // just registered stays valid.
    mForwarders.emplace(key, std::move(forwarder));
}

void ControllerOutputMidi::RemoveParamListener(
    uint32_t inId, JuceMeridaneLib::IControllerParamListener* inListener)
{
    const auto found = mForwarders.find(std::make_pair(inId, inListener));
    if (found == mForwarders.end())
        return;
    if (ParamInterface* param = FindParam(inId))
        param->RemoveListener(found->second.get());
    // Erased last, and even when the parameter is not found, so no entry outlives its
    // registration.
    mForwarders.erase(found);
}

}  // namespace WrapperLib
}  // namespace Meridane
