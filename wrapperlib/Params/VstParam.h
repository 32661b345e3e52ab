#pragma once
// VstParam: a host-visible parameter. It is at once a parameter of the VST3 SDK's edit
// controller (title, units, step count, flags, unit id, normalized value in double) and a
// BaseParameter of ours, and converts between the host's normalized value, the plain value
// (an item index for a discrete parameter, the mapped value otherwise) and the display text.
//
// - Discrete (has items): step count = items - 1; plain = index = trunc(items * normalized),
//   kept within 0 .. items - 1; text = the item's text; a typed text is matched against the
//   items (exact UTF-8 comparison), else read as an index from 0 to the step count.
// - Continuous: plain = the mapping's NormalizedToValue; text = plain with 4 decimals
//   ("0.5000"); a typed text is read as a number (a decimal comma is taken too; the first
//   number in the text counts) and mapped back.
// Texts are shortened to fit the SDK's 128-character strings, never cut inside a character.
//
// SetValue: senders 0 (host automation) and 1 (saved state) store the float as it is,
// unclamped and without the SDK's change notification, as the host expects its own value
// back; other senders go through the SDK's setNormalized (clamped to 0..1, dependents told).
// Non-finite values are refused with a log and leave the value as it was.
//
// Reference counted like every SDK object: slot 0's parameters belong to the SDK's parameter
// container, the others to the controller's per-slot vectors (released, never deleted).
//
// Threads: everything runs on the controller's message thread, except PublishNormalized and
// GetNormalizedAnyThread, which any thread may call (a host sets a value on its own thread and
// a VST2 host asks for one from any of its threads at any time). Every change of the value
// (SetValue, setNormalized, construction) also stores it in an atomic copy, which
// GetNormalizedAnyThread reads; PublishNormalized stores only that copy, ahead of the change
// the message thread then applies. The SDK's own value stays for the SDK's uses on the
// message thread. No lock.

#include "basictools/mapping/Mapping.h"
#include "wrapperlib/Params/BaseParameter.h"

#include <public.sdk/source/vst/vstparameters.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace Meridane {
namespace WrapperLib {

class VstParam : public Steinberg::Vst::Parameter, public BaseParameter
{
public:
    // Title and short title = inName (at most 127 UTF-16 characters), units = inUnit, tag =
    // inId; the value starts at inDefaultNormalized (clamped to 0..1 for the SDK side).
    VstParam(const ParamID& inId, bool inDiscrete, const std::string& inName,
             const std::string& inUnit, float inDefaultNormalized, Steinberg::int32 inFlags,
             const std::vector<std::string>& inItemNames, Steinberg::int32 inUnitId,
             const MappingTools::Mapping& inMapping);
    ~VstParam() override;

    // Renames: our name, the SDK title and short title.
    void SetTitle(const std::string& inName);

    // The current normalized value as a float value: the atomic copy, so a value a host has
    // published is current at once, as the host expects. Message thread.
    const ParamValue* GetValue() override;
    // Any thread: the published float, without touching the stored value.
    ParamValue CopyValue() override;
    // Message thread.
    void SetValue(const ParamValue* inValue, int inSender) override;

    // The SDK's setNormalized (clamped to 0..1, dependents told), then the atomic copy. Message
    // thread.
    bool setNormalized(Steinberg::Vst::ParamValue inValue) override;
    // Stores a value (clamped to 0..1) in the atomic copy only, for the getters of other
    // threads until the message thread applies the same change. Any thread.
    void PublishNormalized(double inValue)
    {
        mNormalizedAnyThread.store(std::clamp(inValue, 0.0, 1.0), std::memory_order_relaxed);
    }
    // The normalized value last stored by any of the paths above. Any thread.
    double GetNormalizedAnyThread() const
    {
        return mNormalizedAnyThread.load(std::memory_order_relaxed);
    }

    const MappingTools::Mapping& GetMapping() const { return mMapping; }

    // SDK conversions (see above). A null text or out string is refused.
    void toString(Steinberg::Vst::ParamValue inNormalized,
                  Steinberg::Vst::String128 outText) const override;
    bool fromString(const Steinberg::Vst::TChar* inText,
                    Steinberg::Vst::ParamValue& outNormalized) const override;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue inNormalized) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue inPlain) const override;

    OBJ_METHODS(VstParam, Steinberg::Vst::Parameter)

private:
    int ItemCount() const { return static_cast<int>(mItemNames.size()); }

    MappingTools::Mapping mMapping;
    // A copy of the SDK's valueNormalized for readers on other threads; nothing else is
    // published with it, so relaxed order is enough.
    std::atomic<double> mNormalizedAnyThread{0.0};
};

}  // namespace WrapperLib
}  // namespace Meridane
