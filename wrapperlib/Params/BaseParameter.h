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
// The change marker (SetChangeMarker; the controller's EditorHandoff) is told of every
// notification before the listeners, and is no listener: it is not counted, and it hands the
// change to the editor's thread instead of calling widgets.
//
// Threads: the message thread writes values and notifies; listeners are added and removed
// there too. CopyValue may be called from any thread: the stored value is copied under a lock
// that is held only for the copy (never around a call), so a reader never sees a buffer freed
// under it. Name, items, unit and id never change after construction (VstParam::SetTitle
// renames).

#include "wrapperlib/Params/ParamInterface.h"

#include <cstddef>
#include <mutex>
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

    // Any thread: a copy of the stored value.
    ParamValue CopyValue() override;
    // Set once, on the message thread, before any notification; not owned.
    void SetChangeMarker(IParamListener* inMarker) { mChangeMarker = inMarker; }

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
    // Guards every write of mParamValue made while other threads may copy it.
    mutable std::mutex mValueMutex;

private:
    template <class Tell>
    void TellListeners(Tell&& inTell);

    // Null entries are listeners removed during a notification.
    std::vector<IParamListener*> mListeners;
    int mNotifyDepth = 0;
    IParamListener* mChangeMarker = nullptr;
};

}  // namespace WrapperLib
}  // namespace Meridane
