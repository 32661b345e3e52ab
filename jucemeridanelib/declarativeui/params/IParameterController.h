#pragma once
// How the UI reaches one plug-in parameter. The UI library never touches the parameter model
// itself: a widget bound to a parameter holds a controller made for it by the
// IParameterControllerGenerator (the UI builder; the plug-in side implements it) and calls only
// this interface.
//
// Contract an implementation keeps towards the binding (the IViewControlled given to
// CreateParameterController, which may be null):
//  - a change of the parameter made by any other party (host, preset, another widget's
//    controller, MIDI, macro) calls the binding's UpdateViewFromModel(param id);
//  - SetValue(value, notify) stores the value as a change made by the UI: the model tells the
//    host and every other party bound to the parameter, but not this controller; with notify
//    the binding's UpdateViewFromModel(param id) runs as well, and the model's UI-change hook;
//  - SetDataValue does the same for a data parameter, copying the bytes;
//  - values only to be shown reach the binding through OnParamAttached(param id, value), and a
//    change of the parameter's MIDI assignment through OnParamAttached(param id, -1);
//  - the constructor calls nothing on the binding; the destructor detaches from the model so
//    that no call reaches the binding afterwards.
// Widgets call BeginEdit when a gesture starts, any number of SetValue, then EndEdit. Reads may
// come at any time, also from inside UpdateViewFromModel. All calls run on the message thread.
//
// The caller of CreateParameterController owns the controller; it does not own its binding or
// component.

#include "basictools/mapping/Mapping.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

// A parameter id as the UI binds it: a plug-in parameter index, or
// IParameterController::kInternalParamIdFlag plus an index for an internal parameter. The one id
// type of the binding, from the description's attributes to the controllers.
using ParamId = unsigned int;
// No parameter: what a lookup that finds none answers, and the id of an unreadable name.
constexpr ParamId kNoParamId = 0xFFFFFFFFu;

// The value of a data parameter as a view: valid until the parameter's value changes.
struct ParamDataValue
{
    const void* mData = nullptr;
    std::uint64_t mSize = 0;
};

class IParameterController
{
public:
    // Internal parameters have this bit set in their id.
    static constexpr ParamId kInternalParamIdFlag = 0x80000000u;

    virtual ~IParameterController() = default;

    // The normalised value, 0 to 1.
    virtual float GetValue() = 0;
    // The bytes of a data parameter.
    virtual ParamDataValue GetDataValue() = 0;
    // Those bytes as text, up to the first zero byte; empty when there are none.
    virtual std::string GetDataValueAsString() = 0;
    // The controller stands for a described parameter (its name is not empty). A controller of
    // an id that no parameter has answers false and gives empty texts.
    virtual bool IsValid() = 0;
    // The parameter has an item list.
    virtual bool IsDiscrete() = 0;
    // The number of item texts, 0 for a continuous parameter.
    virtual int GetNbItems() = 0;
    // n = GetNbItems(): 0 when n < 1, else GetValue() x n (float product, truncated) held to
    // 0 .. n - 1, so that it always indexes the item texts.
    virtual int GetDiscreteIndex() = 0;
    // The user may reset the parameter to its default.
    virtual bool IsResetable() = 0;
    // The normalised value a reset gives.
    virtual float GetDefaultValue() = 0;
    // The bound sound-engine parameter, -1 when none.
    virtual int GetEngineParamId() { return -1; }
    // The parameter's identifier in the plug-in's description.
    virtual std::string GetName() = 0;
    // The name shown to the user (for a mappable parameter, the name its mapping gives it).
    virtual std::string GetValueText() { return GetName(); }
    // The current value as shown: the item text of a discrete parameter, else the value text
    // with its unit.
    virtual std::string GetDisplayText() = 0;
    // The unit text ("Hz", "%", "ms", "dB", "semitones", "cents", "octaves", "s", "s-ms"),
    // empty for none.
    virtual std::string GetShortName() = 0;
    // A copy of the item texts, in item order.
    virtual std::vector<std::string> GetTextArray() = 0;
    // A copy of the value mapping between normalised and shown values.
    virtual MappingTools::Mapping GetMapping() = 0;
    virtual bool IsMidiAssignable() { return false; }
    virtual bool IsMappable() { return false; }
    virtual bool IsAutomatable() { return false; }
    // The value is a data block, not a float.
    virtual bool IsDataParam() = 0;
    // Start and end of a user gesture (the host is told). True.
    virtual bool BeginEdit() = 0;
    virtual bool EndEdit() = 0;
    // Makes the parameter (or the binding's macro parameter) the MIDI-learn target, or releases
    // it; true while MIDI learn is in progress.
    virtual bool SelectForMidiLearn(bool select) = 0;
    virtual void SetValue(float value, bool notify) = 0;
    virtual void SetDataValue(const ParamDataValue& value, bool notify) = 0;

    // The parameter's id: a plug-in parameter index, or kInternalParamIdFlag plus an index.
    ParamId mParamId = kNoParamId;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
