/*
 * Hands a posted parameter change to the controller it was made for, or drops it once that
 * controller is detached, and turns an exception into a log entry.
 */
#include "wrapperlib/Controller/BaseControllerMessageListener.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/Controller/BaseController.h"

#include <exception>

namespace Meridane {
namespace WrapperLib {

void BaseControllerMessageListener::Deliver(const PostParamMessage& inMessage)
{
    // One load serves both the null test and the call, but it doesn't keep the controller alive:
    // that rests on Detach running on this same thread.
    BaseController* controller = mController.load();
    if (controller == nullptr)
        return;
    try
    {
        controller->HandleParamMessage(inMessage.mKind, inMessage.mSender, inMessage.mId,
                                       inMessage.mValue, inMessage.mRestoreCount);
    }
    catch (const std::exception& exception)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogMessage, CLog::kError,
                                             "parameter message failed: kind ", inMessage.mKind,
                                             " id ", inMessage.mId, " : ", exception.what());
    }
    catch (...)
    {
        // Something thrown outside std::exception has no text to log, so kind and id alone
        // identify the message.
        CSingleton<CLog>::GetInstance()->Log(kLogMessage, CLog::kError,
                                             "parameter message failed: kind ", inMessage.mKind,
                                             " id ", inMessage.mId);
    }
}

}  // namespace WrapperLib
}  // namespace Meridane
