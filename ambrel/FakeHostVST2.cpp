/*
 * Runs a VST2 effect library inside the AAX wrapper, translating the wrapper's calls into
 * dispatcher opcodes and the effect's callbacks into AAX calls. The constructor loads the library
 * and creates the effect, CreateEffect opens and resumes it, Process then renders, and Quit or the
 * destructor closes it before the library goes. A null mEffect stands for a failed load or a
 * finished Quit, and the methods then answer with empty or failure values. Process fills the time
 * record that the effect reads back through the host callback, and marks its thread for the
 * duration of the render so that callbacks can tell whether they come from within it.
 */
#include "FakeHostVST2.h"

#include "Ambrel_Parameters.h"
#include "WrapperChunk.h"
#include "WrapperConstants.h"
#include "WrapperLog.h"

#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <cstring>

namespace Ambrel {

using Meridane::CLog;
using namespace Vst2;

namespace {

using EntryProc = AEffect* (*)(audioMasterCallback);

// The render call under way on this thread: the effect's output events go to its MIDI node,
// and only there (a call from any other thread, or after the block, finds nothing).
struct RenderCall
{
    const CFakeHostVST2* mHost = nullptr;
    const SAmbrelContext* mContext = nullptr;
};
// Set by Process around its pieces and cleared afterwards. HostCallback compares mHost with
// itself, so another instance rendering on the same thread is not mistaken for this one.
thread_local RenderCall tRenderCall;
// Both the length of mScratch and the longest piece Process hands to the effect; the two must stay
// equal, or a spare channel would be overrun. A block of 10000 frames goes out as 4096, 4096 and
// 1808.
constexpr int32_t kScratchFrames = 4096;
// The capability hosts ask an editor about before they open it.
constexpr const char* kCanDoViewAsConfig = "hasCockosViewAsConfig";
constexpr int32_t kMaxScratchChannels = 64;

}  // namespace

std::unique_ptr<IFakeHost> MakeFakeHostVST2(Ambrel_Parameters* inParameters,
                                            const std::string& inPath)
{
    return std::make_unique<CFakeHostVST2>(inParameters, inPath);
}

// Failure is not thrown but left as a null mEffect, so a caller still gets an object; GetUniqueID
// and GetParameterCount then answer -1 and Process writes silence.
CFakeHostVST2::CFakeHostVST2(Ambrel_Parameters* inParameters, const std::string& inPath)
    : IFakeHost(inParameters), mScratch(static_cast<size_t>(kScratchFrames), 0.0f)
{
    CLog& log = WrapperLog();
    log.Log(kLogBundle, CLog::kInfo, "HOST> Load library...");
    mModule = std::make_unique<Meridane::SharedLibrary>();
    if (!mModule->LoadLibrary(inPath))
    {
        log.Log(Meridane::kLogProcess, CLog::kNotice, "Library not found - Path = ", inPath);
        return;
    }
    log.Log(Meridane::kLogProcess, CLog::kNotice, "Loaded.");
    void* entry = nullptr;
    // The names are tried in this order and the first one found wins; "main" is the older VST2
    // entry name and "main_macho" its Mac counterpart.
    for (const char* name : {"VSTPluginMain", "main", "main_macho"})
        if ((entry = mModule->FindSymbol(name)) != nullptr)
            break;
    if (entry == nullptr)
    {
        log.Log(kLogBundle, CLog::kError, "VST Plugin main entry not found (", inPath, ")");
        return;
    }
    log.Log(kLogBundle, CLog::kDebug, "HOST> Create effect in progress...");
    // The effect may call back before this returns, when no instance is attached to it yet;
    // staticHostCallback answers version, idle and name requests without one.
    mEffect = reinterpret_cast<EntryProc>(entry)(&CFakeHostVST2::staticHostCallback);
    if (mEffect != nullptr)
        log.Log(kLogBundle, CLog::kNotice, "Audio Effect ok");
    else
        log.Log(kLogBundle, CLog::kError, "Failed to create effect instance (", inPath, ")");
}

CFakeHostVST2::~CFakeHostVST2()
{
    WrapperLog().Log(kLogBundle, CLog::kInfo, "HOST> Unload library...");
    // After an earlier Quit mEffect is already null, so neither branch runs and effClose is not
    // sent twice.
    if (mEffect != nullptr && mOpened)
        Quit();
    else if (mEffect != nullptr)
        Dispatch(effClose);  // created but never opened: the effect still frees itself
    mEffect = nullptr;
    // Released last: effClose runs code that lives in the library, so the effect has to be gone
    // before its module.
    mModule.reset();
}

intptr_t CFakeHostVST2::Dispatch(int32_t inOpcode, int32_t inIndex, intptr_t inValue, void* inPtr,
                                 float inOpt) const
{
    // The 0 for a missing effect looks the same as an effect's own answer of 0, so callers that
    // must tell them apart test mEffect themselves.
    if (mEffect == nullptr || mEffect->dispatcher == nullptr)
        return 0;
    return mEffect->dispatcher(mEffect, inOpcode, inIndex, inValue, inPtr, inOpt);
}

void CFakeHostVST2::CreateEffect()
{
    if (mEffect == nullptr)
        return;
    WrapperLog().Log(kLogBundle, CLog::kDebug, "HOST> Create effect done");
    // Must come before effOpen: staticHostCallback finds this object through the field and answers
    // 0 to instance requests while it is null.
    mEffect->user = this;
    Dispatch(effOpen);
    // From here on Process may render, and Quit is the one that suspends and closes the effect.
    mOpened = true;
    Dispatch(effMainsChanged, 0, 1);
    int threshold = 0;
    if (WrapperLog().FindThreshold(kLogBundle, threshold) && threshold <= CLog::kDebug)
    {
        // A failed platform check is only logged; the check sequence runs all the same.
        if (!VerifyPlatform())
            WrapperLog().Log(kLogFakeHost, CLog::kError,
                             "Platform verification failed! Please check your Compiler Settings!");
        RunChecks();
    }
    // Comes after RunChecks, which may have stepped through the programs to read their names, so
    // the effect starts on program 0 either way.
    Dispatch(effSetProgram, 0, 0);
    mMidiEvent = {};
}

void CFakeHostVST2::Quit()
{
    WrapperLog().Log(kLogFakeHost, CLog::kInfo, AMBREL_TRACE("CFakeHostVST2::Quit"));
    // The editor goes first, while the effect can still take effEditClose. CloseEditor copes with
    // a null effect, so this may precede the test below.
    CloseEditor();
    mRenderReports.Flush();
    // Makes a second Quit harmless, and leaves an effect that was created but never opened to the
    // destructor.
    if (mEffect == nullptr || !mOpened)
        return;
    Dispatch(effMainsChanged, 0, 0);
    Dispatch(effClose);
    mOpened = false;
    mEffect = nullptr;  // effClose deletes the effect
}

std::string CFakeHostVST2::GetVendorString()
{
    char text[256] = {};
    // An answer of 0 means no vendor only if the buffer stayed empty too; an effect that fills in
    // the text but answers 0 is still named.
    if (Dispatch(effGetVendorString, 0, 0, text) == 0 && text[0] == '\0')
        return {};
    // Ends the text even if the effect filled all 256 bytes, since building the string reads up to
    // the first zero.
    text[sizeof(text) - 1] = '\0';
    return text;
}

std::string CFakeHostVST2::VersionText(uint32_t inVersion)
{
    if (inVersion == 0)
        return {};
    std::vector<unsigned> bytes;
    // Collects the bytes from the lowest up and stops once the rest is zero, so leading zero bytes
    // vanish but inner ones stay: 0x010003 gives 3, 0, 1 and is written in reverse as "V1.0.3".
    for (uint32_t rest = inVersion; rest != 0; rest >>= 8)
        bytes.push_back(rest & 0xFF);
    std::string text = "V";
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte)
        text += (byte == bytes.rbegin() ? "" : ".") + std::to_string(*byte);
    return text;
}

std::string CFakeHostVST2::GetVendorVersion()
{
    const intptr_t version = Dispatch(effGetVendorVersion);
    WrapperLog().Log(kLogFakeHost, CLog::kDebug, "Vendor version = _", version, "_");
    // Only the low 32 bits of the answer count. Without an effect Dispatch gives 0, which becomes
    // an empty text.
    return VersionText(static_cast<uint32_t>(version));
}

int32_t CFakeHostVST2::GetUniqueID()
{
    return mEffect != nullptr ? mEffect->uniqueID : -1;
}

int32_t CFakeHostVST2::GetParameterCount()
{
    return mEffect != nullptr ? mEffect->numParams : -1;
}

bool CFakeHostVST2::GetParameterInfo(int32_t inParamIndex, std::string& outName, float& outValue)
{
    if (mEffect == nullptr)
        return false;
    const int32_t count = GetParameterCount();
    const bool inRange = 0 <= inParamIndex && inParamIndex < count;
    WrapperLog().Assert(inRange, "0<=inID && inID<GetParameterCount()", __LINE__, __FILE__,
                        kLogFakeHost, "Bad access to parameters info",
                        "\n[LOG] ## inID = ", inParamIndex,
                        "\n[LOG] ## GetParameterCount() = ", count);
    // The assertion raises only under some log configurations, so the range is tested again here;
    // otherwise a bad index would go on to the effect. The output arguments stay untouched.
    if (!inRange)
        return false;
    char name[256] = {};
    Dispatch(effGetParamName, inParamIndex, 0, name);
    name[sizeof(name) - 1] = '\0';
    outName = name;
    outValue = mEffect->getParameter(mEffect, inParamIndex);
    return true;
}

bool CFakeHostVST2::GetCurrentValue(int32_t inParamIndex, double& outValue)
{
    // The same range as in GetParameterInfo, but refused silently and with outValue left as it
    // was.
    if (mEffect == nullptr || inParamIndex < 0 || inParamIndex >= mEffect->numParams)
        return false;
    outValue = mEffect->getParameter(mEffect, inParamIndex);
    return true;
}

void CFakeHostVST2::AddInputChangeForProcessing(uint32_t inParamIndex, double inValue)
{
    WrapperLog().Log(Meridane::kLogProcess, CLog::kDebug, "VST2> AddInputChangeForProcessing... ",
                     inParamIndex, " ", inValue);
    // The index is unsigned, so one comparison covers it: a -1 converted by a caller becomes a
    // huge number and is dropped. The value is narrowed to float for the effect.
    if (mEffect != nullptr && inParamIndex < static_cast<uint32_t>(mEffect->numParams))
        mEffect->setParameter(mEffect, static_cast<int32_t>(inParamIndex),
                              static_cast<float>(inValue));
}

// --- render -------------------------------------------------------------------------------------

void CFakeHostVST2::Process(const SAmbrelContext& inContext)
{
    // Rendering has three stages: bring the time record up to date, pass the block through the
    // effect in pieces, then silence the outputs the effect did not cover. Without outputs or a
    // length there is nothing to write to.
    if (inContext.mOutputs == nullptr || inContext.mBufferLength == nullptr)
        return;
    // A negative length counts as 0: no piece is rendered, though the rate and time record are
    // still updated.
    const int32_t frames = std::max<int32_t>(0, *inContext.mBufferLength);
    int32_t written = 0;
    if (mEffect != nullptr && mOpened)
    {
        // Noted rather than logged, to keep log writing off the render thread; TimerWakeup and
        // Quit write the notes out.
        mRenderReports.Note(RenderReport::kVst2ProcessReplacing);
        // Assigned afresh for each block, so the playing flag added below does not outlive a
        // stopped transport.
        mTimeInfo.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
        const double rate = inContext.mSampleRate != nullptr ? *inContext.mSampleRate : 0.0;
        if (rate != mTimeInfo.sampleRate)
        {
            // Stored before the effect is told, so a callback made during the switch already reads
            // the new rate. VST2 expects rate changes while suspended, hence the off and on around
            // effSetSampleRate.
            mTimeInfo.sampleRate = rate;
            Dispatch(effMainsChanged, 0, 0);
            Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
            Dispatch(effMainsChanged, 0, 1);
        }
        // Without a transport the position, tempo and meter keep their values from an earlier
        // block.
        if (Aax::AAX_ITransport* transport =
                inContext.mTransport != nullptr ? inContext.mTransport->GetTransport() : nullptr)
        {
            int64_t samples = 0;
            transport->GetCurrentNativeSampleLocation(&samples);
            mTimeInfo.samplePos = static_cast<double>(samples);
            transport->GetCurrentTempo(&mTimeInfo.tempo);
            transport->GetCurrentMeter(&mTimeInfo.timeSigNumerator, &mTimeInfo.timeSigDenominator);
            int64_t ticks = 0;
            transport->GetCurrentTickPosition(&ticks);
            // ppqPos counts quarter notes and AAX counts 960000 ticks to each, so 2400000 ticks
            // become 2.5.
            mTimeInfo.ppqPos = static_cast<double>(ticks) / 960000.0;
            bool playing = false;
            if (transport->IsTransportPlaying(&playing) == Aax::AAX_SUCCESS && playing)
                mTimeInfo.flags |= kVstTransportPlaying;
        }
        // Set before the first piece because the effect may send MIDI both while it takes events
        // and while it renders.
        tRenderCall = {this, &inContext};
        // Long host blocks go to the effect in pieces its scratch channels can hold.
        for (int32_t start = 0; start < frames; start += kScratchFrames)
        {
            const int32_t length = std::min(frames - start, kScratchFrames);
            PushInputMidiEvents(inContext, start, length, start + length >= frames);
            float* inputs[kMaxScratchChannels] = {};
            float* outputs[kMaxScratchChannels] = {};
            const int32_t inCount = std::min(mEffect->numInputs, kMaxScratchChannels);
            const int32_t outCount = std::min(mEffect->numOutputs, kMaxScratchChannels);
            // Cleared for every piece: surplus outputs of the piece before may have written into
            // it, and missing inputs read it as silence.
            std::fill(mScratch.begin(), mScratch.end(), 0.0f);
            // Effect channels the host does not supply read the scratch buffer; the others point
            // into the host's own buffer at this piece's start, without a copy.
            for (int32_t c = 0; c < inCount; ++c)
                inputs[c] = c < kInputChannels && inContext.mInputs != nullptr &&
                                    inContext.mInputs[c] != nullptr
                                ? inContext.mInputs[c] + start
                                : mScratch.data();
            // Effect outputs beyond the host's, or without a buffer, are written to scratch and
            // dropped.
            for (int32_t c = 0; c < outCount; ++c)
                outputs[c] = c < kOutputChannels && inContext.mOutputs[c] != nullptr
                                 ? inContext.mOutputs[c] + start
                                 : mScratch.data();
            mEffect->processReplacing(mEffect, inputs, outputs, length);
        }
        // The context pointer is only good during this call, so it must not remain for later
        // callbacks on this thread.
        tRenderCall = {};
        // The number of leading host outputs the effect covered. A mono effect gives 1, so the
        // channels after the first are silenced below; with no opened effect it stays 0 and all of
        // them are.
        written = std::min(std::min(mEffect->numOutputs, kMaxScratchChannels), kOutputChannels);
    }
    for (int32_t channel = written; channel < kOutputChannels; ++channel)
        if (inContext.mOutputs[channel] != nullptr)
            std::fill_n(inContext.mOutputs[channel], frames, 0.0f);
}

void CFakeHostVST2::PushInputMidiEvents(const SAmbrelContext& inContext, int32_t inStart,
                                        int32_t inFrames, bool inLastPiece)
{
    const Aax::AAX_CMidiStream* stream =
        inContext.mMidiInput != nullptr ? inContext.mMidiInput->GetNodeBuffer() : nullptr;
    if (stream == nullptr || stream->mBuffer == nullptr)
        return;
    const auto start = static_cast<uint32_t>(inStart);
    const auto frames = static_cast<uint32_t>(inFrames);
    for (uint32_t i = 0; i < stream->mBufferSize; ++i)
    {
        const Aax::AAX_CMidiPacket& packet = stream->mBuffer[i];
        // In a block of 5000 frames a packet at 4100 is skipped by the first piece (0 to 4095) and
        // taken by the second, which starts at 4096.
        if (packet.mTimestamp < start || (!inLastPiece && packet.mTimestamp >= start + frames))
            continue;
        mMidiEvent = {};
        mMidiEvent.type = kVstMidiType;
        mMidiEvent.byteSize = static_cast<int32_t>(sizeof(mMidiEvent));
        mMidiEvent.flags = packet.mIsImmediate ? 1 : 0;
        // Late packets are pulled back to the piece's last frame: with start 4096 and 904 frames,
        // time 4100 gives offset 4 and time 6000 gives 903. Process sends no empty piece, so
        // frames - 1 cannot wrap.
        mMidiEvent.deltaFrames =
            static_cast<int32_t>(std::min(packet.mTimestamp - start, frames - 1));
        for (int b = 0; b < 4; ++b)
            mMidiEvent.midiData[b] = static_cast<char>(packet.mData[b]);
        // The event and its block are members overwritten for each packet, so sending needs no
        // allocation on the render thread.
        mEventBlock.numEvents = 1;
        mEventBlock.events[0] = reinterpret_cast<VstEvent*>(&mMidiEvent);
        Dispatch(effProcessEvents, 0, 0, &mEventBlock);
    }
}

// --- host callback ------------------------------------------------------------------------------

intptr_t CFakeHostVST2::staticHostCallback(AEffect* inEffect, int32_t inOpcode, int32_t inIndex,
                                           intptr_t inValue, void* inPtr, float inOpt)
{
    // These requests are answered without an instance because the effect may make them from inside
    // its entry function, before CreateEffect has attached one.
    switch (inOpcode)
    {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterIdle:
        return 1;
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        if (inPtr != nullptr)
        {
            std::strncpy(static_cast<char*>(inPtr), kWrapperHostName, kVstMaxVendorStrLen - 1);
            // strncpy adds no terminator when it has to cut the name, so the last byte is set by
            // hand.
            static_cast<char*>(inPtr)[kVstMaxVendorStrLen - 1] = '\0';
        }
        return 1;
    default:
        break;
    }
    if (inEffect == nullptr || inEffect->user == nullptr)
        return 0;
    return static_cast<CFakeHostVST2*>(inEffect->user)
        ->HostCallback(inOpcode, inIndex, inValue, inPtr, inOpt);
}

intptr_t CFakeHostVST2::HostCallback(int32_t inOpcode, int32_t inIndex, intptr_t inValue,
                                     void* inPtr, float inOpt)
{
    switch (inOpcode)
    {
    case audioMasterAutomate:
        WrapperLog().Log(kLogFakeHost, CLog::kDebug, "Plugin asked us to automate parameter ",
                         inIndex, " ", inOpt);
        // The AAX side knows a parameter by the decimal text of the effect's index, so index 7 is
        // set as "7".
        if (Parameters() != nullptr)
            Parameters()->SetParameterNormalizedValue(std::to_string(inIndex).c_str(), inOpt);
        return 0;
    case audioMasterGetTime:
        // The effect gets the address of the member itself, holding what the latest Process put
        // there; the kinds of time it asks for in inValue are not looked at.
        return reinterpret_cast<intptr_t>(&mTimeInfo);
    case audioMasterProcessEvents:
    {
        // Only during the render call: the output node belongs to that call.
        const SAmbrelContext* context = tRenderCall.mHost == this ? tRenderCall.mContext : nullptr;
        const auto* events = static_cast<const VstEvents*>(inPtr);
        if (context == nullptr || context->mMidiOutput == nullptr || events == nullptr)
            return 0;
        for (int32_t i = 0; i < events->numEvents; ++i)
        {
            const VstEvent* event = events->events[i];
            // Other event types, such as system exclusive, are skipped because their records do
            // not have the layout the cast below relies on.
            if (event == nullptr || event->type != kVstMidiType)
                continue;
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
            Aax::AAX_CMidiPacket packet;
            // Negative offsets become 0; converted to unsigned as they are, they would turn into
            // huge timestamps.
            packet.mTimestamp = static_cast<uint32_t>(std::max(midi->deltaFrames, 0));
            packet.mLength = 3;
            for (int b = 0; b < 4; ++b)
                packet.mData[b] = static_cast<unsigned char>(midi->midiData[b]);
            context->mMidiOutput->PostMIDIPacket(&packet);
        }
        return 0;
    }
    case audioMasterSizeWindow:
        WrapperLog().Log(kLogFakeHost, CLog::kInfo,
                         "VST2 - staticHostCallback - audioMasterSizeWindow \n[LOG] ## index = ",
                         inIndex, "\n[LOG] ## value = ", inValue);
        // VST2 passes the width as index and the height as value, so 800 and 600 become horz 800
        // and vert 600. Sizes that are not positive, or come with no view, are ignored but still
        // answered with 1.
        if (mViewContainer != nullptr && inIndex > 0 && inValue > 0)
        {
            Aax::AAX_Point size;
            size.vert = static_cast<float>(inValue);
            size.horz = static_cast<float>(inIndex);
            mViewContainer->SetViewSize(size);
        }
        return 1;
    case audioMasterGetSampleRate:
        if (tRenderCall.mHost == this)
            mRenderReports.Note(RenderReport::kVst2SampleRate);
        else
            WrapperLog().Log(kLogFakeHost, CLog::kWarning, "VST2 - audioMasterGetSampleRate ");
        // The answer is an integer, so any fraction of the rate is cut off.
        return static_cast<intptr_t>(mTimeInfo.sampleRate);
    default:
        if (tRenderCall.mHost == this)
            mRenderReports.Note(RenderReport::kVst2Opcode, inOpcode);
        else
            WrapperLog().Log(kLogFakeHost, CLog::kDebug,
                             "VST2 - staticHostCallback - .. opcode = ", inOpcode);
        return 0;
    }
}

// --- editor -------------------------------------------------------------------------------------

void CFakeHostVST2::CreateGUI(Aax::AAX_IViewContainer* inContainer)
{
    // Has TimerWakeup pass the editor's size to the view later on; the rectangle fetched below is
    // not used for that.
    mViewSizePending = true;
    mViewContainer = inContainer;
    if (mEffect == nullptr || inContainer == nullptr || inContainer->GetPtr() == nullptr)
        return;
    ERect* rect = nullptr;
    Dispatch(effEditGetRect, 0, 0, &rect);
    // Asked as hosts ask it; the editor embeds the same way whatever the answer.
    Dispatch(effCanDo, 0, 0, const_cast<char*>(kCanDoViewAsConfig));
    Dispatch(effEditOpen, 0, 0, inContainer->GetPtr());
}

namespace {

// The check of an editor rectangle the effect answered; false (logged) for none.
bool CheckEditorRect(const ERect* inRect, int inLine)
{
    // Logs in the wording of an assertion but never raises, so callers can simply give up on the
    // size. inLine is the caller's line, while the file is this one.
    if (inRect != nullptr)
        return true;
    WrapperLog().Log(Meridane::kLogGui, CLog::kError, "assert fail  => ", "eRect != 0", "\n",
                     "at file : ", __FILE__, " +", inLine, "\n");
    return false;
}

}  // namespace

void CFakeHostVST2::GetViewSize(float& outWidth, float& outHeight)
{
    CLog& log = WrapperLog();
    log.Log(Meridane::kLogGui, CLog::kInfo, AMBREL_TRACE("CFakeHostVST2::GetViewSize"),
            "Ask Get View Size...");
    // With no effect, or no rectangle from it, both outputs keep the values the caller gave them.
    if (mEffect == nullptr)
        return;
    ERect* rect = nullptr;
    Dispatch(effEditGetRect, 0, 0, &rect);
    if (!CheckEditorRect(rect, __LINE__))
        return;
    outWidth = static_cast<float>(rect->right - rect->left);
    outHeight = static_cast<float>(rect->bottom - rect->top);
    log.Log(Meridane::kLogGui, CLog::kInfo, AMBREL_TRACE("CFakeHostVST2::GetViewSize"),
            "VST2 Get View Size Width = ", outWidth, " - Height = ", outHeight);
    log.Log(Meridane::kLogGui, CLog::kDebug, AMBREL_TRACE("CFakeHostVST2::GetViewSize"),
            "\n[LOG] ## eRect->bottom = ", rect->bottom, "\n[LOG] ## eRect->top = ", rect->top,
            "\n[LOG] ## eRect->right = ", rect->right, "\n[LOG] ## eRect->left = ", rect->left);
}

int32_t CFakeHostVST2::TimerWakeup()
{
    // Comes before the effect test, so notes from rendering are written even when there is no
    // effect.
    mRenderReports.Flush();
    if (mEffect == nullptr)
        return 0;
    Dispatch(effEditIdle);
    // Tried again at each wakeup until the effect answers a rectangle; the flag then drops and
    // later changes arrive through audioMasterSizeWindow.
    if (mViewSizePending && mViewContainer != nullptr)
    {
        ERect* rect = nullptr;
        Dispatch(effEditGetRect, 0, 0, &rect);
        if (CheckEditorRect(rect, __LINE__))
        {
            WrapperLog().Log(Meridane::kLogGui, CLog::kInfo, "VST2 - TimerWakeup set view size to ",
                             rect->bottom - rect->top, "x", rect->right - rect->left);
            Aax::AAX_Point size;
            size.vert = static_cast<float>(rect->bottom - rect->top);
            size.horz = static_cast<float>(rect->right - rect->left);
            mViewContainer->SetViewSize(size);
            mViewSizePending = false;
        }
    }
    return 0;
}

void CFakeHostVST2::CloseEditor()
{
    if (mEffect != nullptr)
    {
        WrapperLog().Log(Meridane::kLogGui, CLog::kInfo, AMBREL_TRACE("CFakeHostVST2::CloseEditor"),
                         "HOST> Close editor...");
        // The container is remembered by CreateGUI and forgotten below, so closing twice sends
        // effEditClose once.
        if (mViewContainer != nullptr)
            Dispatch(effEditClose);
    }
    // Forgotten so that neither TimerWakeup nor a resize request from the effect touches a view
    // that may be gone.
    mViewContainer = nullptr;
    mViewSizePending = false;
}

// --- state --------------------------------------------------------------------------------------

void CFakeHostVST2::GetState(uint32_t& ioSize, unsigned char* outData)
{
    void* chunk = nullptr;
    // Index 0 asks for the whole bank rather than one program. The memory belongs to the effect,
    // so it is only copied from.
    const intptr_t length = mEffect != nullptr ? Dispatch(effGetChunk, 0, 0, &chunk) : 0;
    const size_t n = length > 0 && chunk != nullptr ? static_cast<size_t>(length) : 0;
    const uint32_t size = WrapperChunkSize(n, 0);
    // The first of two calls: a null buffer asks for the size, and the second call comes with a
    // buffer and its capacity in ioSize.
    if (outData == nullptr)
    {
        ioSize = size;
        return;
    }
    // The chunk is fetched anew on each call, so the bank may have grown since its size was asked.
    // A size of 0 in ioSize then tells the caller that nothing was written.
    if (size == 0 || size > ioSize)
    {
        WrapperLog().Log(kLogFakeHost, CLog::kError, AMBREL_TRACE("CFakeHostVST2::GetState"),
                         "the bank (", n, " bytes) does not fit the chunk of ", ioSize, " bytes");
        ioSize = 0;
        return;
    }
    if (n > 0)
        std::memcpy(outData, chunk, n);
    // The zeroed tail is what SetState takes off again, so both must use the same constant.
    std::memset(outData + n, 0, kWrapperChunkSizeExtra);
    ioSize = size;
}

bool CFakeHostVST2::SetState(uint32_t inSize, const unsigned char* inData)
{
    // A chunk no longer than the tail holds no bank, and refusing it also keeps the subtraction
    // below from wrapping around.
    if (mEffect == nullptr || inData == nullptr || inSize <= kWrapperChunkSizeExtra)
    {
        WrapperLog().Log(kLogFakeHost, CLog::kError, AMBREL_TRACE("CFakeHostVST2::SetState"),
                         "chunk of ", inSize, " bytes refused");
        return false;
    }
    // The effect reads the bank from a copy it may not write into.
    std::vector<unsigned char> bank(inData, inData + (inSize - kWrapperChunkSizeExtra));
    // The copy is gone when this method returns, so the effect has to take what it needs during
    // the call. Its answer is not checked: true means the bank was handed over.
    Dispatch(effSetChunk, 0, static_cast<intptr_t>(bank.size()), bank.data());
    return true;
}

// --- checks -------------------------------------------------------------------------------------

bool CFakeHostVST2::VerifyPlatform(std::size_t inIntPtrBytes, std::size_t inInt32Bytes,
                                   std::size_t inPointerBytes)
{
    CLog& log = WrapperLog();
    log.Log(Meridane::kLogInit, CLog::kDebug, "*** This is a ", inPointerBytes * 8,
            " Bit Build! ***");
    log.Log(Meridane::kLogInit, CLog::kDebug, "VstIntPtr = ", inIntPtrBytes,
            " Bytes, VstInt32 = ", inInt32Bytes, " Bytes, Pointer = ", inPointerBytes,
            " Bytes, AEffect = ", sizeof(AEffect), " Bytes");
    // The sizes are arguments so that other builds can be tried: 8, 4 and 8 pass, while 4, 4 and 8
    // fail because a pointer would not fit the interface's integer.
    return inIntPtrBytes == inPointerBytes && inInt32Bytes == 4;
}

void CFakeHostVST2::RunChecks()
{
    // Needs a created and opened effect, since it reads mEffect without a test; CreateEffect sees
    // to that.
    CLog& log = WrapperLog();
    const auto line = [&log](const auto&... inValues) {
        log.Log(Meridane::kLogInit, CLog::kDebug, inValues...);
    };
    line("HOST> Init check sequence...");
    line("HOST> Gathering properties...");
    char name[256] = {};
    char vendor[256] = {};
    char product[256] = {};
    Dispatch(effGetEffectName, 0, 0, name);
    Dispatch(effGetVendorString, 0, 0, vendor);
    Dispatch(effGetProductString, 0, 0, product);
    name[255] = vendor[255] = product[255] = '\0';
    line("Name = ", name);
    line("Vendor = ", vendor);
    line("Product = ", product);
    line("numPrograms = ", mEffect->numPrograms);
    line("numParams = ", mEffect->numParams);
    line("numInputs = ", mEffect->numInputs);
    line("numOutputs = ", mEffect->numOutputs);
    for (int32_t i = 0; i < mEffect->numPrograms; ++i)
    {
        char program[256] = {};
        // An answer of 0 means the effect gives no names by index, so the program is selected and
        // asked for its name. This changes the current program, which CreateEffect resets
        // afterwards.
        if (Dispatch(effGetProgramNameIndexed, i, 0, program) == 0)
        {
            Dispatch(effSetProgram, 0, i);
            Dispatch(effGetProgramName, 0, 0, program);
        }
        program[255] = '\0';
        line("Program ", i, ": ", program);
    }
    line("Iterate Program OK");
    for (int32_t j = 0; j < mEffect->numParams; ++j)
    {
        char paramName[256] = {};
        char label[256] = {};
        char display[256] = {};
        Dispatch(effGetParamName, j, 0, paramName);
        Dispatch(effGetParamLabel, j, 0, label);
        Dispatch(effGetParamDisplay, j, 0, display);
        paramName[255] = label[255] = display[255] = '\0';
        line("Param ", j, ": ", paramName, "[", display, ",", label,
             "] normalized = ", mEffect->getParameter(mEffect, j));
    }
    line("Iterate parameters OK");
    for (const char* capability : {"receiveVstEvents", "receiveVstMidiEvent", "midiProgramNames"})
    {
        line("Can do ", capability);
        const intptr_t answer = Dispatch(effCanDo, 0, 0, const_cast<char*>(capability));
        line(answer == -1  ? "definitely not!"
             : answer == 0 ? "don't know"
             : answer == 1 ? "yes"
                           : "?????");
        line("");
    }
    line("Can-Do OK");
    // Negative channel counts are raised to 0, as the conversion to size_t would otherwise ask for
    // an enormous vector.
    std::vector<std::vector<float>> ins(static_cast<size_t>(std::max(mEffect->numInputs, 0)),
                                        std::vector<float>(512, 0.0f));
    std::vector<std::vector<float>> outs(static_cast<size_t>(std::max(mEffect->numOutputs, 0)),
                                         std::vector<float>(512, 0.0f));
    std::vector<float*> inPointers;
    std::vector<float*> outPointers;
    for (auto& channel : ins)
        inPointers.push_back(channel.data());
    for (auto& channel : outs)
        outPointers.push_back(channel.data());
    line("HOST> Resume effect...");
    Dispatch(effMainsChanged, 0, 1);
    for (int i = 0; i < 5; ++i)
    {
        line("HOST> Process Replacing...");
        // Process is not involved, so tRenderCall is unset here: MIDI events the effect sends are
        // dropped, and its other requests are logged at once instead of noted.
        mEffect->processReplacing(mEffect, inPointers.data(), outPointers.data(), 512);
    }
    line("HOST> Suspend effect...");
    // Leaves the effect suspended; Process resumes it when it passes on a new sample rate.
    Dispatch(effMainsChanged, 0, 0);
    line("HOST> Done...");
}

}  // namespace Ambrel
