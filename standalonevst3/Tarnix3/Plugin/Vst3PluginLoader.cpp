/*
 * Turns one factory class into a running plug-in instance and translates the hosting object's
 * failure code into log lines. Create does this in two passes over the same code: first it names
 * the half that could not be made, then it tests which halves the factory delivered at all. The
 * instance, its failure code and the error text live in members, so GetController and
 * GetCreateError answer for the latest Create. Terminate hands over to the hosting object and also
 * runs on destruction.
 */
#include "standalonevst3/Tarnix3/Plugin/Vst3PluginLoader.h"

#include "standalonevst3/Tarnix3/Host/Located.h"

#include "basictools/log/CLog.h"

namespace Meridane {
namespace Standalone {

using CreateFailure = Vst3Hosting::Vst3PluginInstance::CreateFailure;

Vst3PluginLoader::Vst3PluginLoader(Steinberg::IPluginFactory* inFactory,
                                   const Steinberg::PClassInfo& inClass,
                                   Steinberg::FUnknown* inHostContext)
    : mFactory(inFactory), mClass(inClass), mHostContext(inHostContext)
{
}

Vst3PluginLoader::~Vst3PluginLoader()
{
    // Comes before the log line, so that line appears only once the instance has been taken down.
    Terminate();
    CSingleton<CLog>::GetInstance()->Log(kLogExit, CLog::kDebug, TARNIX3_LOCATED);
}

namespace {

// A check that reports its failure ("assert fail  => " with the expression and the place) and
// never raises: the program goes on without what is missing.
void Check(bool inHolds, const char* inExpression, int inLine)
{
    if (!inHolds)
        CSingleton<CLog>::GetInstance()->Log(kLogInit, CLog::kError, "assert fail  => ",
                                             inExpression, "\n", "at file : ", __FILE__, " +",
                                             inLine, "\n");
}

}  // namespace

bool Vst3PluginLoader::Create()
{
    std::string error;
    const bool created = mInstance.Create(mFactory, mClass.cid, mHostContext, error);
    mCreateError = created ? std::string() : error;
    if (!created)
    {
        CLog* log = CSingleton<CLog>::GetInstance();
        // A component without a processor counts as a PROCESSOR failure here. Codes under default,
        // such as kControllerInit, get only the general line below.
        switch (mInstance.GetLastFailure())
        {
        case CreateFailure::kNoFactory:
        case CreateFailure::kComponent:
        case CreateFailure::kNoProcessor:
            log->Log(kLogInit, CLog::kError, "HOST Failed to create instance of PROCESSOR");
            break;
        case CreateFailure::kController:
            log->Log(kLogInit, CLog::kError, "HOST Failed to create instance of CONTROLLER");
            break;
        default:
            break;
        }
        log->Log(kLogExit, CLog::kError, "HOST error on widget creation: ", error);
    }
    // What the factory made, whatever was taken down again after a later step failed.
    const CreateFailure failure = created ? CreateFailure::kNone : mInstance.GetLastFailure();
    // Example: kNoProcessor passes this test but fails the controller one, so one check is logged.
    // kControllerInit passes both: no check is logged, yet Create returns false.
    const bool componentMade =
        failure != CreateFailure::kNoFactory && failure != CreateFailure::kComponent;
    const bool controllerMade =
        failure == CreateFailure::kNone || failure == CreateFailure::kControllerInit;
    Check(componentMade, "mComponent != NULL", __LINE__);
    Check(controllerMade, "mController != NULL", __LINE__);
    return created;
}

Steinberg::Vst::IEditController* Vst3PluginLoader::GetController() const
{
    Steinberg::Vst::IEditController* controller = mInstance.GetController();
    if (controller == nullptr)
        CSingleton<CLog>::GetInstance()->Log(kLogExit, CLog::kError, "HOST - no controller");
    return controller;
}

void Vst3PluginLoader::Terminate()
{
    mInstance.Terminate();
}

}  // namespace Standalone
}  // namespace Meridane
