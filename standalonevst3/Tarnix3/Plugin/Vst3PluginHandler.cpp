#include "standalonevst3/Tarnix3/Plugin/Vst3PluginHandler.h"

#include "basictools/log/CLog.h"

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Meridane {
namespace Standalone {

namespace {

// One point per parameter and list: edits collapse to the last value.
constexpr int32_t kPointsPerParameter = 1;
// Tries of the exchange's lock, a short pause apart (microseconds in all).
constexpr int kExchangeAttempts = 16;

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    for (int i = 0; i < 8; ++i)
        __builtin_ia32_pause();
#endif
}

void ReportFailedCheck(const char* inExpression)
{
    CSingleton<CLog>::GetInstance()->Log(kLogParameters, CLog::kError, "assert fail  => ",
                                         inExpression);
}

}  // namespace

Vst3PluginHandler::Vst3PluginHandler(int32_t inParameterCount)
    : mLists{SdkHelpers::ParameterChanges(std::max(inParameterCount, 1), kPointsPerParameter),
             SdkHelpers::ParameterChanges(std::max(inParameterCount, 1), kPointsPerParameter)} {
          FUNKNOWN_CTOR}

      Vst3PluginHandler::~Vst3PluginHandler() = default;

IMPLEMENT_FUNKNOWN_METHODS(Vst3PluginHandler, IComponentHandler, IComponentHandler::iid)

void Vst3PluginHandler::SetController(IEditController* inController)
{
    mController = inController;
}

IParameterChanges* Vst3PluginHandler::Exchange(bool* outExchanged)
{
    // The front list belongs to this thread: performEdit writes only the back list.
    SdkHelpers::ParameterChanges& previous = mLists[mFront];
    previous.Clear();
    // An edit holds the lock for well under a microsecond: a few tries, never a wait.
    std::unique_lock<std::mutex> lock(mLock, std::try_to_lock);
    for (int attempt = 1; attempt < kExchangeAttempts && !lock.owns_lock(); ++attempt)
    {
        Pause();
        lock.try_lock();
    }
    if (!lock.owns_lock())
    {
        mBusyExchanges.fetch_add(1, std::memory_order_relaxed);
        if (outExchanged != nullptr)
            *outExchanged = false;
        return &previous;
    }
    mFront = 1 - mFront;
    if (outExchanged != nullptr)
        *outExchanged = true;
    return &mLists[mFront];
}

void Vst3PluginHandler::AddAudioThreadEdit(ParamID inId, ParamValue inValue)
{
    mLists[mFront].SetPoint(inId, 0, inValue);
}

tresult PLUGIN_API Vst3PluginHandler::beginEdit(ParamID)
{
    return kResultOk;
}

tresult PLUGIN_API Vst3PluginHandler::performEdit(ParamID id, ParamValue value)
{
    std::lock_guard<std::mutex> lock(mLock);
    mLists[1 - mFront].SetPoint(id, 0, value);
    return kResultOk;
}

tresult PLUGIN_API Vst3PluginHandler::endEdit(ParamID)
{
    return kResultOk;
}

tresult PLUGIN_API Vst3PluginHandler::restartComponent(int32 flags)
{
    switch (flags)
    {
    case kMidiCCAssignmentChanged:
        return kResultOk;
    case kParamValuesChanged:
        ResendAllValues();
        return kResultOk;
    default:
        return kResultFalse;
    }
}

void Vst3PluginHandler::ResendAllValues()
{
    // A restart asked while the controller restores its state, before it was handed to this
    // handler, finds none: its values go out with the controller's own edits later.
    if (mController == nullptr)
        return;
    for (int32 i = 0; i < mController->getParameterCount(); ++i)
    {
        ParameterInfo info = {};
        if (mController->getParameterInfo(i, info) != kResultOk)
        {
            ReportFailedCheck("mController->getParameterInfo(i, info) == Steinberg::kResultOk");
            continue;
        }
        if (performEdit(info.id, mController->getParamNormalized(info.id)) != kResultOk)
            ReportFailedCheck("performEdit(info.id, value) == Steinberg::kResultOk");
    }
}

}  // namespace Standalone
}  // namespace Meridane
