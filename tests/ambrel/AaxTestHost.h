#pragma once
// An AAX-style host for the wrapper's tests: it loads Ambrel.so as a host does (dlopen, the ACF
// entry points), registers it with a recording collection, and plays one effect instance:
// parameters object and GUI through the recorded create procedures, a controller with a sample
// rate that keeps the data-in packets, an automation delegate that answers set-value requests
// at once, and render calls over a context built from the recorded field indices, with real
// channel buffers, MIDI packets and a scripted transport.
//
// Threads: the test's thread plays every host thread unless a test says otherwise.

#include "ambrel/AaxStandIn/AaxDescription.h"
#include "ambrel/AaxStandIn/AaxEffectGUI.h"
#include "ambrel/AaxStandIn/AaxMidi.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TarnixTest {

// What registration told the host.
struct RecordedComponent
{
    struct MidiNode
    {
        Aax::AAX_CFieldIndex mField;
        Aax::AAX_EMIDINodeType mType;
        std::string mName;
        uint32_t mMask;
    };
    struct Stem
    {
        Aax::AAX_CFieldIndex mField;
        int32_t mFormat;
        std::string mName;
    };
    std::map<std::string, Aax::AAX_CFieldIndex> mFields;  // "audio in", "sample rate", ...
    std::vector<MidiNode> mMidiNodes;
    std::vector<Stem> mStems;
    uint32_t mPacketSize = 0;
    int32_t mPortType = -1;
    int32_t mPrivateDataSize = 0;
    std::vector<std::pair<int32_t, int32_t>> mProperties;  // in order
    Aax::AAX_CProcessProc mProcessProc = nullptr;
};

struct RecordedEffect
{
    std::string mName;
    uint32_t mCategory = 0;
    std::vector<RecordedComponent> mComponents;
    std::map<int32_t, Aax::AAX_CProcPtr> mProcs;
};

class RecordingCollection : public Aax::AAX_ICollection
{
public:
    bool mGiveDescriptor = true;
    bool mGiveComponent = true;
    bool mGivePropertyMap = true;

    std::string mManufacturer;
    std::string mPackageName;
    uint32_t mPackageVersion = 0;
    std::vector<std::pair<std::string, RecordedEffect>> mEffects;

    ~RecordingCollection() override;
    Aax::AAX_IEffectDescriptor* NewDescriptor() override;
    Aax::AAX_Result AddEffect(const char* inEffectID,
                              Aax::AAX_IEffectDescriptor* inDescriptor) override;
    Aax::AAX_Result SetManufacturerName(const char* inName) override;
    Aax::AAX_Result AddPackageName(const char* inName) override;
    Aax::AAX_Result SetPackageVersion(uint32_t inVersion) override;

private:
    std::vector<std::unique_ptr<Aax::AAX_IEffectDescriptor>> mDescriptors;
};

// The wrapper library, loaded once per test program (the process keeps it, as hosts do).
class AmbrelLibrary
{
public:
    // The library at that path (Ambrel.so unless said otherwise), loaded on first use.
    static AmbrelLibrary& Get(const std::string& inPath = TARNIX_AMBREL_LIBRARY);
    void* Symbol(const char* inName) const;
    // ACFRegisterPlugin with the collection.
    Aax::AAX_Result Register(RecordingCollection& ioCollection) const;

    explicit AmbrelLibrary(const std::string& inPath);

private:
    void* mHandle = nullptr;
};

class FakeTransport : public Aax::AAX_ITransport
{
public:
    double mTempo = 120.0;
    int32_t mNumerator = 4;
    int32_t mDenominator = 4;
    bool mPlaying = false;
    int64_t mTicks = 0;
    int64_t mSamples = 0;

    Aax::AAX_Result GetCurrentTempo(double* outBPM) const override;
    Aax::AAX_Result GetCurrentMeter(int32_t* outNumerator, int32_t* outDenominator) const override;
    Aax::AAX_Result IsTransportPlaying(bool* outIsPlaying) const override;
    Aax::AAX_Result GetCurrentTickPosition(int64_t* outTicks) const override;
    Aax::AAX_Result GetCurrentNativeSampleLocation(int64_t* outSampleLocation) const override;
};

class FakeMidiNode : public Aax::AAX_IMIDINode
{
public:
    std::vector<Aax::AAX_CMidiPacket> mPackets;  // input for the next render call
    std::vector<Aax::AAX_CMidiPacket> mPosted;   // output
    FakeTransport mTransport;

    Aax::AAX_CMidiStream* GetNodeBuffer() override;
    Aax::AAX_Result PostMIDIPacket(Aax::AAX_CMidiPacket* inPacket) override;
    Aax::AAX_ITransport* GetTransport() override { return &mTransport; }

private:
    Aax::AAX_CMidiStream mStream;
};

class FakeViewContainer : public Aax::AAX_IViewContainer
{
public:
    int32_t mType = Aax::AAX_eViewContainer_Type_NULL;
    void* mNative = nullptr;
    std::vector<Aax::AAX_Point> mSizeRequests;

    int32_t GetType() override { return mType; }
    void* GetPtr() override { return mNative; }
    Aax::AAX_Result SetViewSize(Aax::AAX_Point& inSize) override;
};

Aax::AAX_CMidiPacket MidiPacket(uint32_t inTimestamp, unsigned char inStatus, unsigned char inData1,
                                unsigned char inData2, bool inImmediate = false);

// One effect instance in the host.
class AaxTestInstance : public Aax::AAX_IController, public Aax::AAX_IAutomationDelegate
{
public:
    static constexpr int kInputChannels = 2;
    static constexpr int kOutputChannels = 34;

    // Registers (once per instance) and creates the parameters object; Initialize follows.
    explicit AaxTestInstance(float inSampleRate = 48000.0f,
                             const std::string& inLibrary = TARNIX_AMBREL_LIBRARY);
    ~AaxTestInstance();

    const RecordingCollection& Registration() const { return mCollection; }
    Aax::AAX_IEffectParameters& Parameters() { return *mParameters; }
    bool HasParameters() const { return mParameters != nullptr; }
    // Deletes the parameters object (and the GUI first).
    void Destroy();

    // One render call of inFrames frames with the pending MIDI packets; the outputs are
    // refilled with a marker value first, so unwritten channels show.
    void Render(int32_t inFrames);
    // One render call for several instances (one context each), in that order.
    static void RenderTogether(const std::vector<AaxTestInstance*>& inInstances, int32_t inFrames);
    // Renders inTotal frames in blocks; packets of mMidiInput stay in the first block only.
    std::vector<float> RenderLeft(int32_t inTotal, int32_t inBlock);

    // The latest packet value of the bypass port.
    int32_t BypassPacket() const;

    // Chunks through the parameters object (size, then the chunk).
    std::vector<unsigned char> GetChunk(Aax::AAX_CTypeID inID);
    Aax::AAX_Result SetChunk(Aax::AAX_CTypeID inID, const std::vector<unsigned char>& inData);

    Aax::AAX_IEffectGUI& Gui();

    std::vector<std::vector<float>> mInputs;
    std::vector<std::vector<float>> mOutputs;
    FakeMidiNode mMidiInput;
    FakeMidiNode mMidiOutput;
    FakeMidiNode mTransportNode;
    float mSampleRate;
    Aax::AAX_Result mInitializeResult = Aax::AAX_SUCCESS;  // what Initialize answered
    static constexpr float kMarker = 12345.0f;

    std::vector<std::string> mTouched;
    std::vector<std::string> mReleased;
    std::vector<std::pair<std::string, double>> mSetRequests;

    // AAX_IController
    Aax::AAX_Result GetSampleRate(float* outSampleRate) const override;
    Aax::AAX_Result PostPacket(Aax::AAX_CFieldIndex inField, const void* inData,
                               uint32_t inSize) override;
    // AAX_IAutomationDelegate: set-value requests are applied at once
    Aax::AAX_Result PostSetValueRequest(Aax::AAX_CParamID inID, double inValue) override;
    Aax::AAX_Result PostTouchRequest(Aax::AAX_CParamID inID) override;
    Aax::AAX_Result PostReleaseRequest(Aax::AAX_CParamID inID) override;

private:
    RecordingCollection mCollection;
    AmbrelLibrary& mLibrary;
    Aax::AAX_IEffectParameters* mParameters = nullptr;
    Aax::AAX_IEffectGUI* mGui = nullptr;
    alignas(8) unsigned char mPrivateData[8] = {};
    std::map<Aax::AAX_CFieldIndex, std::vector<unsigned char>> mPackets;

    void* PrepareContext(int32_t inFrames);
    std::vector<float*> mInputPointers;
    std::vector<float*> mOutputPointers;
    int32_t mBypassValue = 0;
    int32_t mFrames = 0;
    void* mFields[16] = {};
};

}  // namespace TarnixTest
