/*
 * Plays the AAX host for tests: it loads the plug-in library, lets it register, and drives
 * instances of its first effect. During registration the plug-in describes itself to recording
 * objects, whose records are copied upwards from component to effect to collection.
 * AaxTestInstance then reads those records back, taking the creation and process procedures from
 * them and the field indexes that say where each buffer goes in a render context. Libraries are
 * shared by path, while each instance has its own collection, buffers and transport. Parameters
 * must exist before the GUI or a render, and the constructor sees to that.
 */
#include "AaxTestHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

using namespace Aax;

namespace TarnixTest {

namespace {

// Writes straight into its component's record, so several maps of one component fill one list, in
// call order and with duplicates kept. It holds a reference and must not outlive the component,
// which therefore owns its maps.
class RecordingPropertyMap : public AAX_IPropertyMap
{
public:
    explicit RecordingPropertyMap(RecordedComponent& ioComponent) : mComponent(ioComponent) {}
    AAX_Result AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue) override
    {
        mComponent.mProperties.emplace_back(inProperty, inValue);
        return AAX_SUCCESS;
    }

private:
    RecordedComponent& mComponent;
};

// Ports with a single role are stored by role name, while MIDI nodes and stems, of which there may
// be several, are listed in call order. The one refusal it can play is a null property map.
class RecordingComponent : public AAX_IComponentDescriptor
{
public:
    RecordingComponent(bool inGivePropertyMap) : mGivePropertyMap(inGivePropertyMap) {}
    RecordedComponent mRecord;

    AAX_Result AddAudioIn(AAX_CFieldIndex inField) override { return Field("audio in", inField); }
    AAX_Result AddAudioOut(AAX_CFieldIndex inField) override { return Field("audio out", inField); }
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex inField) override
    {
        return Field("buffer length", inField);
    }
    AAX_Result AddSampleRate(AAX_CFieldIndex inField) override
    {
        return Field("sample rate", inField);
    }
    AAX_Result AddMIDINode(AAX_CFieldIndex inField, AAX_EMIDINodeType inType, const char* inName,
                           uint32_t inChannelMask) override
    {
        mRecord.mMidiNodes.push_back({inField, inType, inName, inChannelMask});
        return AAX_SUCCESS;
    }
    AAX_Result AddDataInPort(AAX_CFieldIndex inField, uint32_t inPacketSize,
                             int32_t inPortType) override
    {
        mRecord.mPacketSize = inPacketSize;
        mRecord.mPortType = inPortType;
        return Field("data in", inField);
    }
    AAX_Result AddPrivateData(AAX_CFieldIndex inField, int32_t inDataSize,
                              uint32_t /*inOptions*/) override
    {
        mRecord.mPrivateDataSize = inDataSize;
        return Field("private data", inField);
    }
    AAX_Result AddAuxOutputStem(AAX_CFieldIndex inField, int32_t inStemFormat,
                                const char* inName) override
    {
        mRecord.mStems.push_back({inField, inStemFormat, inName});
        return AAX_SUCCESS;
    }
    AAX_IPropertyMap* NewPropertyMap() override
    {
        if (!mGivePropertyMap)
            return nullptr;
        mMaps.push_back(std::make_unique<RecordingPropertyMap>(mRecord));
        return mMaps.back().get();
    }
    AAX_Result AddProcessProc_Native(AAX_CProcessProc inProcessProc,
                                     AAX_IPropertyMap* /*inProperties*/) override
    {
        // The property map is not needed here: its entries reached mRecord as they were added.
        mRecord.mProcessProc = inProcessProc;
        return AAX_SUCCESS;
    }

private:
    // AaxTestInstance looks the role up later with at(), so the spelling must match there. A role
    // described twice keeps the last index.
    AAX_Result Field(const std::string& inRole, AAX_CFieldIndex inField)
    {
        mRecord.mFields[inRole] = inField;
        return AAX_SUCCESS;
    }
    bool mGivePropertyMap;
    std::vector<std::unique_ptr<RecordingPropertyMap>> mMaps;
};

// Components are held by unique_ptr, so a growing list never moves one whose record the property
// maps refer to. The two flags make it, or its components, answer with null, as a host that
// refuses would.
class RecordingDescriptor : public AAX_IEffectDescriptor
{
public:
    RecordingDescriptor(bool inGiveComponent, bool inGivePropertyMap)
        : mGiveComponent(inGiveComponent), mGivePropertyMap(inGivePropertyMap)
    {
    }
    RecordedEffect mRecord;

    AAX_IComponentDescriptor* NewComponentDescriptor() override
    {
        if (!mGiveComponent)
            return nullptr;
        mComponents.push_back(std::make_unique<RecordingComponent>(mGivePropertyMap));
        return mComponents.back().get();
    }
    AAX_Result AddComponent(AAX_IComponentDescriptor* inComponent) override
    {
        // The cast holds for components made by NewComponentDescriptor. The record is copied now,
        // so whatever is added to the component afterwards is not seen.
        mRecord.mComponents.push_back(static_cast<RecordingComponent*>(inComponent)->mRecord);
        return AAX_SUCCESS;
    }
    AAX_Result AddName(const char* inName) override
    {
        mRecord.mName = inName;
        return AAX_SUCCESS;
    }
    AAX_Result AddCategory(uint32_t inCategory) override
    {
        // Categories are bits and accumulate: adding 1 and then 4 leaves both set.
        mRecord.mCategory |= inCategory;
        return AAX_SUCCESS;
    }
    AAX_Result AddProcPtr(AAX_CProcPtr inProc, AAX_EProcPtrID inProcID) override
    {
        mRecord.mProcs[inProcID] = inProc;
        return AAX_SUCCESS;
    }

private:
    bool mGiveComponent;
    bool mGivePropertyMap;
    std::vector<std::unique_ptr<RecordingComponent>> mComponents;
};

}  // namespace

// --- collection ---------------------------------------------------------------------------------

RecordingCollection::~RecordingCollection() = default;

AAX_IEffectDescriptor* RecordingCollection::NewDescriptor()
{
    if (!mGiveDescriptor)
        return nullptr;
    // The flags are passed on as the descriptor is made, so a test has to set them before
    // registration.
    mDescriptors.push_back(std::make_unique<RecordingDescriptor>(mGiveComponent, mGivePropertyMap));
    return mDescriptors.back().get();
}

AAX_Result RecordingCollection::AddEffect(const char* inEffectID,
                                          AAX_IEffectDescriptor* inDescriptor)
{
    // Copied here as in AddComponent: the descriptor has to be complete before it is added.
    mEffects.emplace_back(inEffectID, static_cast<RecordingDescriptor*>(inDescriptor)->mRecord);
    return AAX_SUCCESS;
}

AAX_Result RecordingCollection::SetManufacturerName(const char* inName)
{
    mManufacturer = inName;
    return AAX_SUCCESS;
}

AAX_Result RecordingCollection::AddPackageName(const char* inName)
{
    mPackageName = inName;
    return AAX_SUCCESS;
}

AAX_Result RecordingCollection::SetPackageVersion(uint32_t inVersion)
{
    mPackageVersion = inVersion;
    return AAX_SUCCESS;
}

// --- library ------------------------------------------------------------------------------------

AmbrelLibrary& AmbrelLibrary::Get(const std::string& inPath)
{
    // One entry per path string, loaded at first use and kept until the process ends. If loading
    // throws, the entry stays null and the next call for that path tries again.
    static std::map<std::string, std::unique_ptr<AmbrelLibrary>> libraries;
    std::unique_ptr<AmbrelLibrary>& library = libraries[inPath];
    if (!library)
        library = std::make_unique<AmbrelLibrary>(inPath);
    return *library;
}

// RTLD_NOW makes an undefined function fail the load here and not in the middle of a test.
// RTLD_LOCAL keeps the library's names out of other lookups, so Symbol asks by handle.
AmbrelLibrary::AmbrelLibrary(const std::string& inPath)
    : mHandle(::dlopen(inPath.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (mHandle == nullptr)
        throw std::runtime_error(std::string("Ambrel does not load: ") + ::dlerror());
}

void* AmbrelLibrary::Symbol(const char* inName) const
{
    return ::dlsym(mHandle, inName);
}

AAX_Result AmbrelLibrary::Register(RecordingCollection& ioCollection) const
{
    using RegisterProc = AAX_Result (*)(AAX_ICollection*);
    auto proc = reinterpret_cast<RegisterProc>(Symbol("ACFRegisterPlugin"));
    if (proc == nullptr)
        throw std::runtime_error("no ACFRegisterPlugin");
    // The plug-in calls back into the collection during this call.
    return proc(&ioCollection);
}

// --- MIDI, transport, view ----------------------------------------------------------------------

AAX_Result FakeTransport::GetCurrentTempo(double* outBPM) const
{
    *outBPM = mTempo;
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::GetCurrentMeter(int32_t* outNumerator, int32_t* outDenominator) const
{
    *outNumerator = mNumerator;
    *outDenominator = mDenominator;
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::IsTransportPlaying(bool* outIsPlaying) const
{
    *outIsPlaying = mPlaying;
    return AAX_SUCCESS;
}

// A render moves mSamples alone; the tick position stays where it was put.
AAX_Result FakeTransport::GetCurrentTickPosition(int64_t* outTicks) const
{
    *outTicks = mTicks;
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::GetCurrentNativeSampleLocation(int64_t* outSampleLocation) const
{
    *outSampleLocation = mSamples;
    return AAX_SUCCESS;
}

// Rebuilt from mPackets at each call. The stream points into the vector, so mPackets must not
// change while the plug-in reads it; without packets the pointer is null and the size 0.
AAX_CMidiStream* FakeMidiNode::GetNodeBuffer()
{
    mStream.mBufferSize = static_cast<uint32_t>(mPackets.size());
    mStream.mBuffer = mPackets.empty() ? nullptr : mPackets.data();
    return &mStream;
}

AAX_Result FakeMidiNode::PostMIDIPacket(AAX_CMidiPacket* inPacket)
{
    mPosted.push_back(*inPacket);
    return AAX_SUCCESS;
}

AAX_Result FakeViewContainer::SetViewSize(AAX_Point& inSize)
{
    mSizeRequests.push_back(inSize);
    return AAX_SUCCESS;
}

// mLength is 3 whatever the status: 0x90, 60, 100 makes a note-on for key 60 at velocity 100.
AAX_CMidiPacket MidiPacket(uint32_t inTimestamp, unsigned char inStatus, unsigned char inData1,
                           unsigned char inData2, bool inImmediate)
{
    AAX_CMidiPacket packet;
    packet.mTimestamp = inTimestamp;
    packet.mLength = 3;
    packet.mData[0] = inStatus;
    packet.mData[1] = inData1;
    packet.mData[2] = inData2;
    packet.mIsImmediate = inImmediate;
    return packet;
}

// --- instance -----------------------------------------------------------------------------------

AaxTestInstance::AaxTestInstance(float inSampleRate, const std::string& inLibrary)
    : mInputs(kInputChannels),
      mOutputs(kOutputChannels),
      mSampleRate(inSampleRate),
      mLibrary(AmbrelLibrary::Get(inLibrary))
{
    // A registration that succeeds but adds no effect counts as failed, since creation and
    // rendering use the first one.
    if (mLibrary.Register(mCollection) != AAX_SUCCESS || mCollection.mEffects.empty())
        throw std::runtime_error("registration failed");
    const RecordedEffect& effect = mCollection.mEffects.front().second;
    auto create = reinterpret_cast<AAX_CCreateParametersProc>(
        effect.mProcs.at(kAAX_ProcPtrID_Create_EffectParameters));
    mParameters = create();
    // mParameters is already set, so value requests the plug-in makes during Initialize find it.
    // The result is stored, not thrown.
    mInitializeResult = mParameters->Initialize(this, this);
    const RecordedComponent& component = effect.mComponents.front();
    // Asks the parameters object to fill the private block that each render hands to the process
    // procedure.
    mParameters->ResetFieldData(component.mFields.at("private data"), mPrivateData,
                                sizeof(mPrivateData));
}

AaxTestInstance::~AaxTestInstance()
{
    Destroy();
}

// The GUI was initialized with the parameters object, so it loses its container and goes first.
// Pointers become null, so the destructor may call this again after a test did. Chunk calls and
// value requests use mParameters unchecked and must not follow.
void AaxTestInstance::Destroy()
{
    if (mGui != nullptr)
    {
        mGui->SetViewContainer(nullptr);
        delete mGui;
        mGui = nullptr;
    }
    delete mParameters;
    mParameters = nullptr;
    std::memset(mPrivateData, 0, sizeof(mPrivateData));
}

// Made at first use and kept until Destroy, so a test that never asks for a GUI runs without one.
AAX_IEffectGUI& AaxTestInstance::Gui()
{
    if (mGui == nullptr)
    {
        const RecordedEffect& effect = mCollection.mEffects.front().second;
        auto create =
            reinterpret_cast<AAX_CCreateGUIProc>(effect.mProcs.at(kAAX_ProcPtrID_Create_EffectGUI));
        mGui = create();
        mGui->Initialize(mParameters);
    }
    return *mGui;
}

// Places each address at the index the plug-in described for it. The array and buffers belong to
// the instance, so the result holds until the next call. A missing role makes at() throw.
void* AaxTestInstance::PrepareContext(int32_t inFrames)
{
    const RecordedComponent& component = mCollection.mEffects.front().second.mComponents.front();
    mInputPointers.clear();
    for (auto& channel : mInputs)
    {
        // resize() keeps the input already written and pads with silence: 64 samples at 100 frames
        // get 36 zeros. A smaller block cuts the rest off for good. The pointer is taken
        // afterwards because resizing can move the samples.
        channel.resize(static_cast<size_t>(inFrames), 0.0f);
        mInputPointers.push_back(channel.data());
    }
    mOutputPointers.clear();
    for (auto& channel : mOutputs)
    {
        // Outputs start at kMarker, so samples the plug-in leaves unwritten can be told apart.
        channel.assign(static_cast<size_t>(inFrames), kMarker);
        mOutputPointers.push_back(channel.data());
    }
    // Copied into a member because the context stores addresses, which must last through the
    // render.
    mBypassValue = BypassPacket();
    mFrames = inFrames;
    std::fill(std::begin(mFields), std::end(mFields), nullptr);
    mFields[component.mFields.at("data in")] = &mBypassValue;
    mFields[component.mFields.at("sample rate")] = &mSampleRate;
    mFields[component.mFields.at("audio in")] = mInputPointers.data();
    mFields[component.mFields.at("audio out")] = mOutputPointers.data();
    mFields[component.mFields.at("buffer length")] = &mFrames;
    mFields[component.mFields.at("private data")] = mPrivateData;
    // Each node is converted to the interface pointer before it becomes void*, so that casting
    // back to that interface is valid. A type other than the two local ones gets the transport
    // node.
    for (const RecordedComponent::MidiNode& node : component.mMidiNodes)
        mFields[node.mField] = node.mType == AAX_eMIDINodeType_LocalInput
                                   ? static_cast<AAX_IMIDINode*>(&mMidiInput)
                               : node.mType == AAX_eMIDINodeType_LocalOutput
                                   ? static_cast<AAX_IMIDINode*>(&mMidiOutput)
                                   : static_cast<AAX_IMIDINode*>(&mTransportNode);
    return mFields;
}

void AaxTestInstance::Render(int32_t inFrames)
{
    // Without a container of its own, so a render call of the host allocates nothing.
    void* contexts[1] = {PrepareContext(inFrames)};
    // Contexts are passed as a begin and an end pointer; here the range holds one.
    mCollection.mEffects.front().second.mComponents.front().mProcessProc(contexts, contexts + 1);
    // Moved on after the call: with blocks of 512, the second one sees a position 512 above the
    // first.
    mTransportNode.mTransport.mSamples += inFrames;
}

// Gives the contexts of several instances to one process call. The first one's procedure serves
// them all, so the list must not be empty and the instances must share a library.
void AaxTestInstance::RenderTogether(const std::vector<AaxTestInstance*>& inInstances,
                                     int32_t inFrames)
{
    std::vector<void*> contexts;
    for (AaxTestInstance* instance : inInstances)
        contexts.push_back(instance->PrepareContext(inFrames));
    const RecordedComponent& component =
        inInstances.front()->mCollection.mEffects.front().second.mComponents.front();
    component.mProcessProc(contexts.data(), contexts.data() + contexts.size());
    for (AaxTestInstance* instance : inInstances)
        instance->mTransportNode.mTransport.mSamples += inFrames;
}

std::vector<float> AaxTestInstance::RenderLeft(int32_t inTotal, int32_t inBlock)
{
    std::vector<float> left;
    // inBlock must be above zero, or the loop would not end.
    for (int32_t done = 0; done < inTotal; done += inBlock)
    {
        // The last block takes the rest: 1000 frames by 256 give 256, 256, 256 and 232.
        const int32_t frames = std::min(inBlock, inTotal - done);
        Render(frames);
        // Queued MIDI belongs to the first block; left in place, it would be played again in each
        // one.
        mMidiInput.mPackets.clear();
        left.insert(left.end(), mOutputs[0].begin(), mOutputs[0].end());
    }
    return left;
}

// Reads the latest packet posted to the data-in field. Without one, or with one that is not four
// bytes long, the value is 0.
int32_t AaxTestInstance::BypassPacket() const
{
    const RecordedComponent& component = mCollection.mEffects.front().second.mComponents.front();
    const auto found = mPackets.find(component.mFields.at("data in"));
    int32_t value = 0;
    if (found != mPackets.end() && found->second.size() == sizeof(value))
        std::memcpy(&value, found->second.data(), sizeof(value));
    return value;
}

// An empty result can mean a failed size query, a failed or negative-sized chunk, or a chunk
// without data.
std::vector<unsigned char> AaxTestInstance::GetChunk(AAX_CTypeID inID)
{
    uint32_t size = 0;
    if (mParameters->GetChunkSize(inID, &size) != AAX_SUCCESS)
        return {};
    // Room for the header, the announced size and 8 spare bytes. The header is zeroed next; data
    // bytes the plug-in does not write keep 0xEE.
    std::vector<unsigned char> memory(kAAX_ChunkHeaderSize + size + 8, 0xEE);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(memory.data());
    std::memset(chunk, 0, kAAX_ChunkHeaderSize);
    chunk->fSize = static_cast<int32_t>(size);
    if (mParameters->GetChunk(inID, chunk) != AAX_SUCCESS || chunk->fSize < 0)
        return {};
    // fSize is read back because the plug-in may write less than it announced: 80 of 100 bytes
    // return 80.
    return std::vector<unsigned char>(memory.begin() + kAAX_ChunkHeaderSize,
                                      memory.begin() + kAAX_ChunkHeaderSize + chunk->fSize);
}

AAX_Result AaxTestInstance::SetChunk(AAX_CTypeID inID, const std::vector<unsigned char>& inData)
{
    // Exactly header + data, so reading past the data is caught by the address sanitizer.
    auto memory = std::make_unique<unsigned char[]>(kAAX_ChunkHeaderSize + inData.size());
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(memory.get());
    std::memset(memory.get(), 0, kAAX_ChunkHeaderSize);
    chunk->fSize = static_cast<int32_t>(inData.size());
    chunk->fChunkID = inID;
    // An empty vector's data() may be null, which memcpy must not get even for zero bytes.
    if (!inData.empty())
        std::memcpy(memory.get() + kAAX_ChunkHeaderSize, inData.data(), inData.size());
    return mParameters->SetChunk(inID, chunk);
}

AAX_Result AaxTestInstance::GetSampleRate(float* outSampleRate) const
{
    *outSampleRate = mSampleRate;
    return AAX_SUCCESS;
}

AAX_Result AaxTestInstance::PostPacket(AAX_CFieldIndex inField, const void* inData, uint32_t inSize)
{
    const auto* bytes = static_cast<const unsigned char*>(inData);
    // Copied, replacing the field's earlier packet, so a render sees the last one posted.
    mPackets[inField].assign(bytes, bytes + inSize);
    return AAX_SUCCESS;
}

AAX_Result AaxTestInstance::PostSetValueRequest(AAX_CParamID inID, double inValue)
{
    mSetRequests.emplace_back(inID, inValue);
    // Applied at once within the request, with no queue; the parameters' own result is returned.
    return mParameters->UpdateParameterNormalizedValue(inID, inValue, AAX_eUpdateSource_Parameter);
}

AAX_Result AaxTestInstance::PostTouchRequest(AAX_CParamID inID)
{
    // Touches and releases go into separate lists, so their order relative to each other is not
    // recorded.
    mTouched.emplace_back(inID);
    return AAX_SUCCESS;
}

AAX_Result AaxTestInstance::PostReleaseRequest(AAX_CParamID inID)
{
    mReleased.emplace_back(inID);
    return AAX_SUCCESS;
}

}  // namespace TarnixTest
