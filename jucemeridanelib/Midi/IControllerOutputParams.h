#pragma once
// What the controller output manager needs of the edit controller's parameters, without
// reaching into the plug-in framework:
//   - a parameter's VST index by name (the description file names parameters);
//   - registration as a listener of a parameter's changes;
//   - each change: the parameter id, its value (a float, or a data block such as a display
//     text) and who made it (the sender code).
//
// The edit controller implements IControllerOutputParams:
//   GetParamIndexByName   -> InstrumentParamDesc::GetParamIndexByName of the slot-0
//                            instrument (VST parameters only; internal ones cannot be named);
//   AddParamListener(id, listener) / RemoveParamListener(id, listener)
//                         -> AddListener / RemoveListener on IParamManager::GetParam(id), with
//                            one forwarding IParamListener per output listener that turns each
//                            ParamValue into a ControllerParamValue (float kind: GetFloat();
//                            data kind: its block and size) and calls OnParamChanged with the
//                            same id and sender.
// Listeners are called on the message thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Meridane {
namespace JuceMeridaneLib {

// Who made a parameter change, as the edit controller tells its listeners.
namespace ParamChangeSender {
// The host, through the ordinary parameter path.
constexpr int kHost = 0;
// A value applied from a learned MIDI controller.
constexpr int kLearnedController = 5;
// A learned controller's value only shown while takeover has not caught the parameter; it is
// not applied.
constexpr int kLearnedControllerShownOnly = 6;
}  // namespace ParamChangeSender

// A parameter value as the listener sees it. Borrowed: valid for the duration of the call.
struct ControllerParamValue
{
    bool mIsFloat = true;
    float mFloat = 0.0f;
    const void* mData = nullptr;  // data kind: the block
    std::size_t mSize = 0;        // data kind: the block's size

    static ControllerParamValue FromFloat(float value)
    {
        ControllerParamValue result;
        result.mFloat = value;
        return result;
    }
    static ControllerParamValue FromData(const void* data, std::size_t size)
    {
        ControllerParamValue result;
        result.mIsFloat = false;
        result.mData = data;
        result.mSize = data != nullptr ? size : 0;
        return result;
    }

    // The float of a float value; 0 for a data value.
    float GetFloat() const { return mIsFloat ? mFloat : 0.0f; }
    // The value's bytes: a data value's block, a float value's 4 bytes.
    std::string_view GetBytes() const
    {
        if (mIsFloat)
            return std::string_view(reinterpret_cast<const char*>(&mFloat), sizeof(mFloat));
        return std::string_view(static_cast<const char*>(mData), mSize);
    }
};

class IControllerParamListener
{
public:
    virtual ~IControllerParamListener() = default;
    // Message thread.
    virtual void OnParamChanged(uint32_t paramId, const ControllerParamValue& value,
                                int sender) = 0;
};

class IControllerOutputParams
{
public:
    virtual ~IControllerOutputParams() = default;

    // The VST parameter index of the parameter of that name; false when there is none.
    virtual bool GetParamIndexByName(const std::string& name, uint32_t& index) const = 0;
    // Calls (no longer calls) `listener` for every change of parameter `paramId`. The output
    // manager registers each parameter once; unknown ids are the implementer's to ignore.
    virtual void AddParamListener(uint32_t paramId, IControllerParamListener* listener) = 0;
    virtual void RemoveParamListener(uint32_t paramId, IControllerParamListener* listener) = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
