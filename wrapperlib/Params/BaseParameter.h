#pragma once
// BaseParameter: what host-visible and internal parameter objects share: id, name, item texts
// of a discrete parameter, unit text, current value and the listeners told of each change.
// The edit controller creates and owns every parameter object (slot 0's host-visible ones
// through the SDK's parameter container, the others in per-slot vectors); listeners are not
// owned.
//
// Notification: NotifyListeners tells every listener, in the order they were added, with the
// parameter's id, GetValue() (asked anew for each listener) and the sender. Listeners added
// during a notification are told from the next one on; listeners removed during it are not
// called any more (their entries are dropped when the outermost notification ends), so a
// listener may remove itself or be destroyed by another's reaction.
//
// Message thread only; no lock. Name, items, unit and id never change after construction
// (VstParam::SetTitle renames).

#include "wrapperlib/Params/ParamInterface.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Meridane {
namespace WrapperLib {

class BaseParameter : public ParamInterface
{
public:
    // Value: the float 0.0 until set; no listeners.
    BaseParameter(const ParamID& inId, const std::string& inName, bool inDiscrete,
                  const std::vector<std::string>& inItemNames, const std::string& inUnit);
    ~BaseParameter() override;
    BaseParameter(const BaseParameter&) = delete;
    BaseParameter& operator=(const BaseParameter&) = delete;

    void AddListener(IParamListener* inListener) override;
    // Removes the first entry equal to the listener (the others keep their order); when it is
    // not registered logs "could not find listener to remove " with the source position
    // ("internal", warning) and gives false.
    bool RemoveListener(IParamListener* inListener) override;
    ParamID GetId() const override { return mId; }

    const std::string& GetName() const { return mName; }
    const std::string& GetUnit() const { return mUnit; }
    bool IsDiscrete() const { return mDiscrete; }
    const std::vector<std::string>& GetItemNames() const { return mItemNames; }
    // Entries currently registered (a listener added twice counts twice).
    std::size_t GetListenerCount() const;

    // Tells every listener the current value (see above).
    virtual void NotifyListeners(int inSender);
    // Tells every listener inValue without storing it (a MIDI controller's position before
    // takeover).
    virtual void NotifyListenersWithValue(const ParamValue* inValue, int inSender);
    // Stores a new value in the kind's own way (see VstParam and InternalParam).
    virtual void SetValue(const ParamValue* inValue, int inSender) = 0;

    // Copies inValue into the stored value, then SetValue, then NotifyListeners. A null value
    // is logged ("internal", error) and changes nothing.
    void SetValueAndNotify(const ParamValue* inValue, int inSender);

protected:
    ParamID mId;
    std::string mName;
    bool mDiscrete;
    std::vector<std::string> mItemNames;
    std::string mUnit;
    ParamValue mParamValue;

private:
    template <class Tell>
    void TellListeners(Tell&& inTell);

    // Null entries are listeners removed during a notification.
    std::vector<IParamListener*> mListeners;
    int mNotifyDepth = 0;
};

}  // namespace WrapperLib
}  // namespace Meridane
