/*
 * Publishes the level parameter to the host and keeps it in step with the component: the bytes the
 * processor writes as its state arrive at setComponentState, which sets the normalized value from
 * them. The controller's own state is a separate 12-byte record under a different tag, so neither
 * record is accepted in the other's place. On the stand-alone side, a notification stores the MIDI
 * input in use, and a later host registration sends it back as a request.
 */
#include "TestSynthController.h"

#include "TestSynthIds.h"

#include "wrapperlib/VST3/PluginEntry.h"

#include "pluginterfaces/base/ustring.h"

#include <atomic>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace TarnixTest {

namespace {
std::atomic<int> gLiveControllers{0};
constexpr char kControllerTag[4] = {'T', 'C', 'T', 'L'};
}  // namespace

TestSynthController::TestSynthController()
{
    ++gLiveControllers;
}

TestSynthController::~TestSynthController()
{
    --gLiveControllers;
}

int TestSynthController::GetLiveCount()
{
    return gLiveControllers;
}

FUnknown* TestSynthController::createInstance(void*)
{
    return Meridane::WrapperLib::CreateInstanceOrLog<TestSynthController, IEditController>(
        "internal", "could not create instance of controller\n");
}

tresult PLUGIN_API TestSynthController::initialize(FUnknown* context)
{
    const tresult result = EditController::initialize(context);
    if (result != kResultOk)
        return result;
    // The step count of 0 makes the parameter continuous, and the default is a normalized value.
    parameters.addParameter(STR16("Level"), STR16("%"), 0, kDefaultLevel,
                            ParameterInfo::kCanAutomate, kLevelParamId);
    return kResultOk;
}

tresult PLUGIN_API TestSynthController::setComponentState(IBStream* state)
{
    double level = kDefaultLevel;
    // A wrong tag, a short read or a level outside 0 to 1 leaves the parameter where it was.
    if (!ReadLevelState(state, level))
        return kResultFalse;
    return setParamNormalized(kLevelParamId, level);
}

tresult PLUGIN_API TestSynthController::getState(IBStream* state)
{
    char bytes[12];
    std::memcpy(bytes, kControllerTag, 4);
    std::memcpy(bytes + 4, &mViewScale, 8);
    int32 written = 0;
    return state != nullptr && state->write(bytes, 12, &written) == kResultOk && written == 12
               ? kResultOk
               : kResultFalse;
}

tresult PLUGIN_API TestSynthController::setState(IBStream* state)
{
    char bytes[12];
    int32 read = 0;
    if (state == nullptr || state->read(bytes, 12, &read) != kResultOk || read != 12 ||
        std::memcmp(bytes, kControllerTag, 4) != 0)
        return kResultFalse;
    // Reached only once length and tag have matched, so a refused stream leaves the scale
    // unchanged.
    std::memcpy(&mViewScale, bytes + 4, 8);
    return kResultOk;
}

tresult PLUGIN_API TestSynthController::getMidiControllerAssignment(int32 busIndex,
                                                                    int16 /*channel*/,
                                                                    CtrlNumber midiControllerNumber,
                                                                    ParamID& id)
{
    // The channel is ignored: controller 7 moves the level from every channel of bus 0.
    if (busIndex != 0 || midiControllerNumber != kLevelMidiController)
        return kResultFalse;
    id = kLevelParamId;
    return kResultTrue;
}

void TestSynthController::SetStandaloneHost(Meridane::JuceMeridaneLib::IStandaloneHost* inHost)
{
    StandaloneHostNotifier::SetStandaloneHost(inHost);
    if (!mMidiInput.empty())
        SendRequestToHost(Meridane::JuceMeridaneLib::kRequestEnableMidiInput, mMidiInput.data());
}

void TestSynthController::OnStandaloneHostNotification(int32_t inKind, void* inArgument)
{
    // The string is copied, so the caller's buffer need not outlive the call.
    if (inKind == Meridane::JuceMeridaneLib::kNotifyMidiInputInUse && inArgument != nullptr)
        mMidiInput = static_cast<const char*>(inArgument);
}

}  // namespace TarnixTest
