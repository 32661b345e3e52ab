/*
 * Keeps a parameter's value and passes its changes on. SetValueAndNotify copies the value under
 * the mutex, hands it to the subclass's SetValue, then NotifyListeners tells the change marker and
 * the listeners. Both notify methods run through TellListeners, which counts its nesting in
 * mNotifyDepth; RemoveListener reads that count to choose between erasing an entry and only
 * blanking it.
 */
#include "wrapperlib/Params/BaseParameter.h"

#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/Params/IParamListener.h"

#include <algorithm>

namespace Meridane {
namespace WrapperLib {

BaseParameter::BaseParameter(const ParamID& inId, const std::string& inName, bool inDiscrete,
                             const std::vector<std::string>& inItemNames, const std::string& inUnit)
    : mId(inId), mName(inName), mDiscrete(inDiscrete), mItemNames(inItemNames), mUnit(inUnit)
{
}

BaseParameter::~BaseParameter() = default;

void BaseParameter::AddListener(IParamListener* inListener)
{
    mListeners.push_back(inListener);
}

bool BaseParameter::RemoveListener(IParamListener* inListener)
{
    const auto found = std::find(mListeners.begin(), mListeners.end(), inListener);
    // Null is refused even when find hits an entry: a null in the list marks a removed listener,
    // not a registered one.
    if (inListener == nullptr || found == mListeners.end())
    {
        CSingleton<CLog>::GetInstance()->Log(kLogInternal, CLog::kWarning,
                                             "could not find listener to remove ",
                                             MERIDANE_LOG_LOCATION);
        return false;
    }
    if (mNotifyDepth > 0)
        *found = nullptr;  // dropped when the notification ends, so indexes stay put
    else
        mListeners.erase(found);
    return true;
}

std::size_t BaseParameter::GetListenerCount() const
{
    return static_cast<std::size_t>(
        std::count_if(mListeners.begin(), mListeners.end(),
                      [](const IParamListener* listener) { return listener != nullptr; }));
}

template <class Tell>
void BaseParameter::TellListeners(Tell&& inTell)
{
    // A guard object, so that the depth drops and blanked entries go even when a listener throws.
    struct DepthGuard
    {
        BaseParameter& parameter;
        explicit DepthGuard(BaseParameter& p) : parameter(p) { ++parameter.mNotifyDepth; }
        ~DepthGuard()
        {
            // When a nested notification ends (depth 2 to 1), the outer loop is still indexing the
            // list, so only the drop to 0 may compact it.
            if (--parameter.mNotifyDepth == 0)
                parameter.mListeners.erase(std::remove(parameter.mListeners.begin(),
                                                       parameter.mListeners.end(), nullptr),
                                           parameter.mListeners.end());
        }
    } guard(*this);

    // Listeners added meanwhile sit beyond `count`; the vector may grow, so index it anew.
    const std::size_t count = mListeners.size();
    for (std::size_t i = 0; i < count; ++i)
        if (IParamListener* listener = mListeners[i])
            inTell(*listener);
}

ParamValue BaseParameter::CopyValue()
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    // The copy is made before the lock is released, so the caller gets a value no writer can
    // touch.
    return mParamValue;
}

void BaseParameter::NotifyListeners(int inSender)
{
    if (mChangeMarker != nullptr)
        mChangeMarker->OnParamChanged(mId, GetValue(), inSender);
    TellListeners(
        [&](IParamListener& listener) { listener.OnParamChanged(mId, GetValue(), inSender); });
}

void BaseParameter::NotifyListenersWithValue(const ParamValue* inValue, int inSender)
{
    if (mChangeMarker != nullptr)
        mChangeMarker->OnParamChanged(mId, inValue, inSender);
    TellListeners(
        [&](IParamListener& listener) { listener.OnParamChanged(mId, inValue, inSender); });
}

void BaseParameter::SetValueAndNotify(const ParamValue* inValue, int inSender)
{
    if (inValue == nullptr)
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError, "no value given for parameter ", mName);
        return;
    }
    {
        // The lock ends with this block: SetValue and the listeners may call CopyValue, which
        // would deadlock on this non-recursive mutex if it were still held.
        std::lock_guard<std::mutex> lock(mValueMutex);
        mParamValue = *inValue;
    }
    SetValue(inValue, inSender);
    NotifyListeners(inSender);
}

}  // namespace WrapperLib
}  // namespace Meridane
