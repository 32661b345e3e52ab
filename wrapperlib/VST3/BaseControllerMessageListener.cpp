/*
 * Passes parameter messages to the controller: handleMessage picks out the PostParamMessage type,
 * and Deliver, which can also be called directly, makes the call and turns an exception into a log
 * entry.
 */
#include "wrapperlib/VST3/BaseControllerMessageListener.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/VST3/BaseController.h"

#include <exception>

namespace Meridane {
namespace WrapperLib {

void BaseControllerMessageListener::handleMessage(const juce::Message& inMessage)
{
    const auto* message = dynamic_cast<const PostParamMessage*>(&inMessage);
    if (message != nullptr)
        Deliver(*message);
}

void BaseControllerMessageListener::Deliver(const PostParamMessage& inMessage)
{
    if (mController == nullptr)
        return;
    try
    {
        mController->HandleParamMessage(inMessage.mKind, inMessage.mSender, inMessage.mId,
                                        inMessage.mValue);
    }
    catch (const std::exception& exception)
    {
        // Standard exceptions are caught first because they carry a what() text; the catch-all
        // below can log just the kind and id. The failed change isn't retried.
        CSingleton<CLog>::GetInstance()->Log(kLogMessage, CLog::kError,
                                             "parameter message failed: kind ", inMessage.mKind,
                                             " id ", inMessage.mId, " : ", exception.what());
    }
    catch (...)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogMessage, CLog::kError,
                                             "parameter message failed: kind ", inMessage.mKind,
                                             " id ", inMessage.mId);
    }
}

}  // namespace WrapperLib
}  // namespace Meridane
