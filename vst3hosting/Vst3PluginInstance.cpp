#include "vst3hosting/Vst3PluginInstance.h"

#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/common/memorystream.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Meridane {
namespace Vst3Hosting {

Vst3PluginInstance::~Vst3PluginInstance()
{
    Terminate();
}

bool Vst3PluginInstance::Fail(CreateFailure failure, const std::string& reason, std::string& error)
{
    error = reason;
    Terminate();
    mLastFailure = failure;
    return false;
}

bool Vst3PluginInstance::Create(IPluginFactory* factory, const TUID classId, FUnknown* hostContext,
                                std::string& error)
{
    Terminate();
    mLastFailure = CreateFailure::kNone;
    if (factory == nullptr)
        return Fail(CreateFailure::kNoFactory, "no factory", error);

    IComponent* component = nullptr;
    if (factory->createInstance(reinterpret_cast<FIDString>(classId), IComponent::iid,
                                reinterpret_cast<void**>(&component)) != kResultOk ||
        component == nullptr)
        return Fail(CreateFailure::kComponent,
                    "the factory does not create the processor class as IComponent", error);
    mComponent = owned(component);
    if (mComponent->initialize(hostContext) != kResultOk)
        return Fail(CreateFailure::kComponentInit, "the component refuses initialize", error);
    mComponentInitialized = true;
    mProcessor = FUnknownPtr<IAudioProcessor>(mComponent);
    if (!mProcessor)
        return Fail(CreateFailure::kNoProcessor, "the component is no IAudioProcessor", error);

    mController = FUnknownPtr<IEditController>(mComponent);
    if (mController)
    {
        mSingleObject = true;
        return true;
    }
    TUID controllerClass = {};
    IEditController* controller = nullptr;
    if (mComponent->getControllerClassId(controllerClass) != kResultTrue ||
        factory->createInstance(reinterpret_cast<FIDString>(controllerClass), IEditController::iid,
                                reinterpret_cast<void**>(&controller)) != kResultOk ||
        controller == nullptr)
        return Fail(CreateFailure::kController, "no controller for the component", error);
    mController = owned(controller);
    if (mController->initialize(hostContext) != kResultOk)
        return Fail(CreateFailure::kControllerInit, "the controller refuses initialize", error);
    mControllerInitialized = true;
    return true;
}

void Vst3PluginInstance::Terminate()
{
    if (mProcessing && mProcessor)
        mProcessor->setProcessing(false);
    mProcessing = false;
    if (mActive && mComponent)
        mComponent->setActive(false);
    mActive = false;
    Disconnect();
    if (mControllerInitialized)
        mController->terminate();
    if (mComponentInitialized)
        mComponent->terminate();
    mControllerInitialized = false;
    mComponentInitialized = false;
    mSingleObject = false;
    mController = nullptr;
    mProcessor = nullptr;
    mComponent = nullptr;
}

bool Vst3PluginInstance::Connect()
{
    if (mConnected)
        return true;
    if (!mComponent || !mController)
        return false;
    if (mSingleObject)
        return true;
    FUnknownPtr<IConnectionPoint> componentPoint(mComponent);
    FUnknownPtr<IConnectionPoint> controllerPoint(mController);
    if (!componentPoint || !controllerPoint)
        return false;
    componentPoint->connect(controllerPoint);
    controllerPoint->connect(componentPoint);
    mConnected = true;
    return true;
}

void Vst3PluginInstance::Disconnect()
{
    if (!mConnected)
        return;
    mConnected = false;
    FUnknownPtr<IConnectionPoint> componentPoint(mComponent);
    FUnknownPtr<IConnectionPoint> controllerPoint(mController);
    if (componentPoint && controllerPoint)
    {
        componentPoint->disconnect(controllerPoint);
        controllerPoint->disconnect(componentPoint);
    }
}

void Vst3PluginInstance::ActivateBus(MediaType type, BusDirection direction, int32 index)
{
    if (mComponent && index < mComponent->getBusCount(type, direction))
        mComponent->activateBus(type, direction, index, true);
}

void Vst3PluginInstance::ActivateMainBuses()
{
    ActivateBus(kAudio, kInput, 0);
    ActivateBus(kEvent, kInput, 0);
    ActivateBus(kAudio, kOutput, 0);
}

void Vst3PluginInstance::ActivateDefaultBuses()
{
    if (!mComponent)
        return;
    for (MediaType type : {MediaTypes::kAudio, MediaTypes::kEvent})
        for (BusDirection direction : {BusDirections::kInput, BusDirections::kOutput})
            for (int32 index = 0; index < mComponent->getBusCount(type, direction); ++index)
            {
                BusInfo info = {};
                if (mComponent->getBusInfo(type, direction, index, info) == kResultOk &&
                    (info.flags & BusInfo::kDefaultActive) != 0)
                    mComponent->activateBus(type, direction, index, true);
            }
}

tresult Vst3PluginInstance::Setup(const ProcessSetup& setup)
{
    if (!mProcessor)
        return kNotInitialized;
    ProcessSetup copy = setup;
    return mProcessor->setupProcessing(copy);
}

tresult Vst3PluginInstance::SetActive(bool active)
{
    if (!mComponent)
        return kNotInitialized;
    const tresult result = mComponent->setActive(active);
    mActive = active;
    return result;
}

tresult Vst3PluginInstance::SetProcessing(bool processing)
{
    if (!mProcessor)
        return kNotInitialized;
    const tresult result = mProcessor->setProcessing(processing);
    mProcessing = processing;
    return result;
}

namespace {

bool CopyStream(MemoryStream& stream, std::vector<char>& bytes)
{
    bytes.assign(stream.getData(), stream.getData() + stream.getSize());
    return true;
}

}  // namespace

bool Vst3PluginInstance::GetComponentState(std::vector<char>& bytes) const
{
    MemoryStream stream;
    return mComponent && mComponent->getState(&stream) == kResultOk && CopyStream(stream, bytes);
}

bool Vst3PluginInstance::GetControllerState(std::vector<char>& bytes) const
{
    MemoryStream stream;
    return mController && mController->getState(&stream) == kResultOk && CopyStream(stream, bytes);
}

bool Vst3PluginInstance::SetComponentState(const std::vector<char>& bytes)
{
    if (!mComponent || !mController)
        return false;
    std::vector<char> copy = bytes;
    MemoryStream stream(copy.data(), static_cast<TSize>(copy.size()));
    if (mComponent->setState(&stream) != kResultOk)
        return false;
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    return mController->setComponentState(&stream) == kResultOk;
}

bool Vst3PluginInstance::SetControllerState(const std::vector<char>& bytes)
{
    if (!mController)
        return false;
    std::vector<char> copy = bytes;
    MemoryStream stream(copy.data(), static_cast<TSize>(copy.size()));
    return mController->setState(&stream) == kResultOk;
}

}  // namespace Vst3Hosting
}  // namespace Meridane
