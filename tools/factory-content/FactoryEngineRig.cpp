/*
 * Runs one engine instance offline and collects its sound. The constructor puts the engine library
 * where the host looks for it; LoadPreset starts an engine through StartEngine and sends the
 * preset's values; Play then feeds it notes block by block and returns the two channels. The calls
 * need that order, and mLoaded guards it: it is true only after a load in which every value was
 * accepted, and SetHostParameter and Play do nothing without it. Parameter descriptions come from
 * instrument 0 throughout, so the description must stay loaded while the rig is used.
 */
#include "tools/factory-content/FactoryEngineRig.h"

#include "basictools/CException.h"
#include "basictools/resources/Resources.h"
#include "engine/interface/ProcessorInterface.h"
#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Shared/IParametersModifier.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace fs = std::filesystem;
using WrapperLib::InstrumentParamDesc;
using WrapperLib::InstrumentParamDescArray;
using WrapperLib::ParameterDescriptor;
using WrapperLib::PlugInHandler;

// The engine parameter that tells the engine a preset is being applied (oscillator widths then
// keep their values when a wave changes zone).
constexpr const char* kPresetLoadingEngineParam = "PRESET_LOADING";
constexpr double kTempo = 120.0;

const InstrumentParamDesc& Instrument()
{
    return CSingleton<InstrumentParamDescArray>::GetInstance()->At(0);
}

bool IsSavedInPreset(const ParameterDescriptor& inDescriptor)
{
    // A parameter counts only when it is saved, not ignored on load, sent to the engine and bound
    // to an engine id. LoadPreset skips the rest, so they stay as the fresh engine has them.
    return (inDescriptor.mFlags & ParameterDescriptor::kFlagSavedInPreset) != 0 &&
           (inDescriptor.mFlags & ParameterDescriptor::kFlagIgnoreOnLoad) == 0 &&
           inDescriptor.mTransmitToEngine && inDescriptor.mEngineParamId >= 0;
}

Processor::MidiPacket NotePacket(bool inOn, int inNote, int32_t inOffset)
{
    Processor::MidiPacket packet;
    // 0x90 and 0x80 are the MIDI note-on and note-off status bytes for the first channel. The mask
    // below keeps the note within the seven bits of a data byte.
    packet.mBytes[0] = inOn ? 0x90 : 0x80;
    packet.mBytes[1] = static_cast<uint8_t>(inNote & 0x7F);
    packet.mBytes[2] = inOn ? FactoryEngineRig::kVelocity : 0;
    packet.mSampleOffset = inOffset;
    packet.mSize = 3;
    return packet;
}

}  // namespace

// The owner's values as a fresh plug-in instance holds them: every descriptor's default.
class FactoryEngineRig::Modifier : public WrapperLib::IParametersModifier
{
public:
    Modifier() : IParametersModifier(kDefaultNbSlots) {}

    float GetVstParameterValue(int32_t inId) override
    {
        const InstrumentParamDesc& instrument = Instrument();
        // The cast turns a negative id into a huge position, so one comparison refuses both ends:
        // -1 becomes 4294967295. Unknown ids and values that are not floats answer -1.
        const uint32_t position = static_cast<uint32_t>(inId);
        if (position >= instrument.GetNbVstParams())
            return -1.0f;
        const ParameterDescriptor& descriptor = instrument.GetDescriptor(position);
        return descriptor.mData.IsFloat() ? descriptor.mData.GetFloat() : -1.0f;
    }
    void SetVstValue(int32_t, float, int32_t) override {}
    void GetInternalValue(int32_t inId, int32_t& outSize, const void*& outData) override
    {
        // Size 0 and a null pointer are the answer for an unknown id, so they are set before any
        // early return.
        outSize = 0;
        outData = nullptr;
        const InstrumentParamDesc& instrument = Instrument();
        const uint32_t id = static_cast<uint32_t>(inId);
        // The flag bit is stripped for the range test only; the descriptor is looked up with the
        // id as given.
        if ((id & ~WrapperLib::kInternalParamIdFlag) >= instrument.GetNbInternalParams())
            return;
        const ParameterDescriptor& descriptor = instrument.GetDescriptor(id);
        if (descriptor.mData.IsFloat())
        {
            // The caller gets a pointer, so the float is kept in a member that outlives this call.
            // The next float query overwrites it, so the data must be used or copied before then.
            mFloat = descriptor.mData.GetFloat();
            outSize = sizeof(mFloat);
            outData = &mFloat;
            return;
        }
        descriptor.mData.GetData(outData, outSize);
    }
    // Changes are accepted and dropped: the reported values stay the defaults, whatever is
    // written.
    bool SetInternalValue(int32_t, int32_t, const void*, int32_t) override { return true; }

private:
    float mFloat = 0.0f;
};

FactoryEngineRig::FactoryEngineRig(const std::string& inEngineLibrary,
                                   const std::string& inWorkFolder)
    : mModifier(std::make_unique<Modifier>())
{
    auto* descriptors = CSingleton<WrapperLib::ProcessorDescriptors>::GetInstance();
    // The count is tested first, so nothing is asked of instrument 0 when no processor is
    // described.
    if (descriptors->GetSize() == 0 || Instrument().GetNbVstParams() == 0)
        THROW_CEXCEPTION("No contents description is loaded");
    const fs::path target = fs::path(inWorkFolder) / descriptors->GetDescriptor(0).mProcessorType;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    // The copy sets the error code anew, so a folder that could not be created shows up as a
    // failed copy. A library left by an earlier run is overwritten.
    fs::copy_file(inEngineLibrary, target, fs::copy_options::overwrite_existing, error);
    if (error)
        THROW_CEXCEPTION("Cannot copy " + inEngineLibrary + " to " + target.string() + ": " +
                         error.message());
    CSingleton<Resources>::GetInstance()->SetResourcesFolder(inWorkFolder);
}

// Defined here because the header only declares Modifier and PlugInsManager; unique_ptr needs the
// full types to delete them.
FactoryEngineRig::~FactoryEngineRig() = default;

bool FactoryEngineRig::StartEngine()
{
    mManager = std::make_unique<WrapperLib::PlugInsManager>();
    const float sampleRate = kSampleRate;
    mManager->SetUpProcessing(&sampleRate);
    // The checks run from left to right and stop at the first failure, so plug-ins are loaded only
    // after the descriptors are accepted, and slot 0 is asked for only after loading.
    return mManager->CheckProcessorDescriptors(mModifier.get()) && mManager->LoadPlugIns() &&
           mManager->GetPlugInHandler(0) != nullptr;
}

bool FactoryEngineRig::SendFloat(uint32_t inDescriptorIndex, float inValue)
{
    PlugInHandler* handler = mManager ? mManager->GetPlugInHandler(0) : nullptr;
    if (handler == nullptr)
        return false;
    const ParameterDescriptor& descriptor = Instrument().GetDescriptor(inDescriptorIndex);
    Processor::ParameterPacket packet;
    // The packet turns the normalised value into the engine's id and scale; a parameter for which
    // no packet can be made counts as a failure.
    return mManager->CreateParameterPacket(0, descriptor, inValue, packet) &&
           handler->SetParameter(packet.mId, packet.mValue);
}

bool FactoryEngineRig::LoadPreset(const PresetData& inPreset)
{
    // Cleared first, so that a load that stops early leaves the rig refusing to play instead of
    // playing a half-set engine.
    mLoaded = false;
    if (!StartEngine())
        return false;
    PlugInHandler* handler = mManager->GetPlugInHandler(0);
    int32_t loadingId = -1;
    if (!handler->GetProcessorParamId(kPresetLoadingEngineParam, loadingId))
        return false;
    handler->SetParameter(loadingId, 1.0f);

    bool sent = true;
    const InstrumentParamDesc& instrument = Instrument();
    for (uint32_t i = 0; i < instrument.GetNbInternalParams(); ++i)
    {
        const uint32_t id = i | WrapperLib::kInternalParamIdFlag;
        const ParameterDescriptor& descriptor = instrument.GetDescriptor(id);
        // This loop sends only data blocks; the host parameter loop below sends only floats.
        if (!IsSavedInPreset(descriptor) || descriptor.mData.IsFloat())
            continue;
        const auto found = inPreset.dataParams.find(descriptor.mName);
        const void* data = nullptr;
        int32_t size = 0;
        if (found != inPreset.dataParams.end())
        {
            data = found->second.data();
            size = static_cast<int32_t>(found->second.size());
        }
        else
        {
            descriptor.mData.GetData(data, size);
        }
        // The call stands before "&& sent" so that it runs even after an earlier failure. With the
        // operands swapped, the first refused block would silence all later ones.
        sent = handler->SetParameterData(descriptor.mEngineParamId, data,
                                         static_cast<uint32_t>(size)) &&
               sent;
    }
    for (uint32_t i = 0; i < instrument.GetNbVstParams(); ++i)
    {
        const ParameterDescriptor& descriptor = instrument.GetDescriptor(i);
        if (!IsSavedInPreset(descriptor) || !descriptor.mData.IsFloat())
            continue;
        const auto found = inPreset.values.find(descriptor.mName);
        const float value =
            found != inPreset.values.end() ? found->second : descriptor.mData.GetFloat();
        sent = SendFloat(i, value) && sent;
    }

    handler->SetParameter(loadingId, 0.0f);
    // The flag is lowered before this result is stored, so the engine leaves its loading state
    // even when a value was refused.
    mLoaded = sent;
    return sent;
}

bool FactoryEngineRig::SetHostParameter(uint32_t inPosition, float inValue)
{
    return mLoaded && inPosition < Instrument().GetNbVstParams() && SendFloat(inPosition, inValue);
}

FactoryRender FactoryEngineRig::Play(const FactoryAudition& inAudition, double inTailSeconds)
{
    FactoryRender render;
    render.mSampleRate = kSampleRate;
    PlugInHandler* handler = mManager ? mManager->GetPlugInHandler(0) : nullptr;
    if (!mLoaded || handler == nullptr)
        return render;

    const int64_t release = static_cast<int64_t>(std::llround(inAudition.mSeconds * kSampleRate));
    // Both lengths are in frames. A hold of 2 s and a tail of 1 s give release 88200 and total
    // 132300; a negative tail counts as none.
    const int64_t total =
        release + static_cast<int64_t>(std::llround(std::max(0.0, inTailSeconds) * kSampleRate));
    render.mLeft.assign(static_cast<std::size_t>(total), 0.0f);
    render.mRight.assign(static_cast<std::size_t>(total), 0.0f);

    std::vector<Processor::MidiPacket> midi;
    // Blocks of 512 frames with a shorter last one: 132300 frames take 259 blocks, the last of
    // 204.
    for (int64_t start = 0; start < total; start += kBlockFrames)
    {
        const int32_t frames = static_cast<int32_t>(std::min<int64_t>(kBlockFrames, total - start));
        midi.clear();
        for (const int note : inAudition.mNotes)
        {
            if (start == 0)
                midi.push_back(NotePacket(true, note, 0));
            // The release falls in just one block, at an offset from its start: frame 88200 lies
            // in the block starting at 88064, so the offset is 136.
            if (release >= start && release < start + frames)
                midi.push_back(NotePacket(false, note, static_cast<int32_t>(release - start)));
        }
        // The engine writes straight into the result, so both vectors have their full size before
        // the loop and must not grow during it.
        float* outputs[2] = {render.mLeft.data() + start, render.mRight.data() + start};
        Processor::ProcessData data;
        data.mSampleRate = kSampleRate;
        data.mTempo = static_cast<float>(kTempo);
        data.mPlaying = 1;
        data.mOutputs = outputs;
        data.mOutputsNb = 2;
        data.mFramesNb = frames;
        data.mMidiInputs.mCount = static_cast<int32_t>(midi.size());
        data.mMidiInputs.mData = midi.data();
        handler->Process(data);
    }
    return render;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
