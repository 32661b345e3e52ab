/*
 * Hosts one VST3 plug-in behind the calls of the AAX side. The constructor loads the module and
 * picks a class, CreateEffect builds the loader around it, and public methods that need the loader
 * check it for null and fall back to a neutral answer. Process feeds the loader in a fixed order
 * for each piece of a block: context, MIDI, buffers, run. MIDI-caused changes cross from the
 * render thread to the user-interface thread through mControllerQueue, which TimerWakeup drains.
 * The editor is the pair mView and mPlugFrame, and teardown goes editor, loader, module.
 */
#include "FakeHostVST3.h"

#include "Ambrel_Parameters.h"
#include "WrapperChunk.h"
#include "WrapperConstants.h"
#include "WrapperLog.h"

#include "public.sdk/source/common/memorystream.h"

#include "pluginterfaces/base/ustring.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Meridane::CLog;

namespace Ambrel {

// --- CPlugFrame ---------------------------------------------------------------------------------

CPlugFrame::CPlugFrame(Aax::AAX_IViewContainer* inContainer)
    : mViewContainer(inContainer), mRunLoop(new CViewRunLoop)
{
}

CPlugFrame::~CPlugFrame()
{
    // The release gives up only the frame's own reference. An editor that got the loop from
    // queryInterface may still hold one, so the registrations go first, while the frame still
    // exists.
    mRunLoop->UnregisterAll();
    mRunLoop->release();
}

// Two objects answer here: the frame for its own interfaces, and the run loop, with a reference
// count of its own, for IRunLoop. An editor that asks for the loop therefore holds the loop and
// not the frame.
tresult PLUGIN_API CPlugFrame::queryInterface(const TUID inIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(inIid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(inIid, IPlugFrame::iid))
    {
        // The pointer handed out carries a reference that the caller must release.
        addRef();
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(inIid, Linux::IRunLoop::iid))
        return mRunLoop->queryInterface(inIid, obj);
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPlugFrame::release()
{
    // The count is kept in a local because mRefCount is gone after the delete. A frame starts at
    // 1, the reference CFakeHostVST3 holds, so it lives on after that release if the view has
    // added its own.
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return static_cast<uint32>(count);
}

// Only the size is passed on, not the position: a rectangle from (100, 50) to (500, 350) asks the
// container for 400 by 300. The answer is kResultOk even without a container, and the container's
// own answer is not passed back.
tresult PLUGIN_API CPlugFrame::resizeView(IPlugView* /*view*/, ViewRect* newSize)
{
    if (newSize == nullptr)
        return kInvalidArgument;
    WrapperLog().Log(Meridane::kLogGui, CLog::kInfo,
                     "Plugin ask to resize width=", newSize->right - newSize->left,
                     " height=", newSize->bottom - newSize->top);
    if (mViewContainer != nullptr)
    {
        Aax::AAX_Point size;
        size.vert = static_cast<float>(newSize->bottom - newSize->top);
        size.horz = static_cast<float>(newSize->right - newSize->left);
        mViewContainer->SetViewSize(size);
    }
    return kResultOk;
}

// --- construction -------------------------------------------------------------------------------

CFakeHostVST3::CFakeHostVST3(Ambrel_Parameters* inParameters, const std::string& inPath)
    : IFakeHost(inParameters)
{
    CLog& log = WrapperLog();
    log.Log(kLogFakeHost, CLog::kInfo, AMBREL_TRACE("CFakeHostVST3::CFakeHostVST3"));
    int threshold = 0;
    if (log.FindThreshold(kLogBundle, threshold) && threshold <= CLog::kDebug)
        log.Log(kLogBundle, CLog::kDebug, "vstvalidator is not available: validation skipped");
    log.Log(kLogBundle, CLog::kInfo, "Load Bundle ", inPath);
    std::string error;
    // A failed load does not throw. The object stays usable with mHasClass false, so CreateEffect
    // creates nothing and the queries answer empty. A library that could not be loaded gets the
    // notice alone, while other failures also log the reason as an error.
    if (!mModule.Load(inPath, error))
    {
        log.Log(Meridane::kLogProcess, CLog::kNotice, "Library not found - Path = ", inPath);
        if (mModule.GetLastFailure() !=
            Meridane::Vst3Hosting::Vst3Module::LoadFailure::kLibraryNotLoaded)
            log.Log(kLogBundle, CLog::kError, AMBREL_TRACE("CFakeHostVST3::CFakeHostVST3"),
                    "Invalid Module ", inPath, " (", error, ")");
        return;
    }
    log.Log(Meridane::kLogProcess, CLog::kNotice, "Loaded.");
    // The temporary pointer only tests for the interface and gives its reference back at the end
    // of the condition. A factory without it is logged and the search for a class still goes on.
    if (!Steinberg::FUnknownPtr<Steinberg::IPluginFactory2>(mModule.GetFactory()))
        log.Log(kLogFakeHost, CLog::kInfo, "VST3 cast to IPluginFactory2 failed...");
    // mClassInfo2 is filled here once. CreateEffect takes the class id from it and
    // GetVendorVersion the version.
    mHasClass =
        mModule.FindClass(Meridane::Vst3Hosting::Vst3Module::kAudioModuleClass, mClassInfo2);
    if (!mHasClass)
        log.Log(kLogBundle, CLog::kError, AMBREL_TRACE("CFakeHostVST3::CFakeHostVST3"),
                "No Audio Module Class in ", inPath);
}

CFakeHostVST3::~CFakeHostVST3()
{
    WrapperLog().Log(kLogFakeHost, CLog::kInfo, AMBREL_TRACE("CFakeHostVST3::~CFakeHostVST3"));
    // The order matters: the view was created by the controller, which the loader holds, and the
    // code of both lives in the module. Unloading earlier would leave calls into unmapped code.
    // After Quit the first two steps find nothing left to do.
    CloseEditor();
    mVst3Loader.reset();
    std::string error;
    mModule.Unload(error);
}

void CFakeHostVST3::CreateEffect()
{
    if (mHasClass && mModule.GetFactory() != nullptr)
    {
        mVst3Loader =
            std::make_unique<CVST3Loader>(mModule.GetFactory(), mClassInfo2.cid, Parameters());
        // A loader without an instance is dropped at once, so the other methods need to test only
        // mVst3Loader.
        if (!mVst3Loader->IsCreated())
            mVst3Loader.reset();
    }
    // Reported, never raised: the instance stays, silent and without parameters.
    if (!mVst3Loader)
        WrapperLog().Log(kLogBundle, CLog::kError, "assert fail  => ", "mVst3Loader!=0", "\n",
                         "at file : ", __FILE__, " +", __LINE__, "\n");
}

void CFakeHostVST3::StartProcessing()
{
    // Needs a successful CreateEffect before it; otherwise the call does nothing.
    if (mVst3Loader)
        mVst3Loader->SetupProcessing();
}

void CFakeHostVST3::Quit()
{
    WrapperLog().Log(kLogFakeHost, CLog::kInfo, AMBREL_TRACE("CFakeHostVST3::Quit"));
    // The module stays loaded until destruction, so the vendor name and version can still be read
    // after this.
    CloseEditor();
    mVst3Loader.reset();
}

std::string CFakeHostVST3::GetVendorString()
{
    IPluginFactory* factory = mModule.GetFactory();
    if (factory == nullptr || !mHasClass)
        return {};
    PFactoryInfo info = {};
    if (factory->getFactoryInfo(&info) != kResultOk)
        return {};
    // The vendor field is a fixed array that may be filled to its last byte with no terminator, so
    // the length is bounded by the array size.
    return std::string(info.vendor, strnlen(info.vendor, sizeof(info.vendor)));
}

std::string CFakeHostVST3::GetVendorVersion()
{
    if (!mHasClass)
        return {};
    return std::string(mClassInfo2.version,
                       strnlen(mClassInfo2.version, sizeof(mClassInfo2.version)));
}

// --- parameters ---------------------------------------------------------------------------------

int32_t CFakeHostVST3::GetParameterCount()
{
    // The value -1 keeps a missing instance apart from a plug-in that has zero parameters.
    if (!mVst3Loader || mVst3Loader->GetController() == nullptr)
        return -1;
    return mVst3Loader->GetController()->getParameterCount();
}

bool CFakeHostVST3::GetParameterInfo(int32_t inParamIndex, std::string& outName, float& outValue)
{
    if (!mVst3Loader || mVst3Loader->GetController() == nullptr)
        return false;
    ParameterInfo info = {};
    if (mVst3Loader->GetController()->getParameterInfo(inParamIndex, info) != kResultOk)
        return false;
    // Both outputs are filled before the flags are looked at, so a caller that gets false for a
    // read-only or hidden parameter still has its name and default.
    outValue = static_cast<float>(info.defaultNormalizedValue);
    // One byte for each of the 128 title characters, plus a terminating zero.
    char name[129] = {};
    UString(info.title, 128).toAscii(name, sizeof(name));
    outName = name;
    // GetCurrentValue passes the index to the controller as a parameter id, so the two must be
    // equal. A plug-in that numbers its parameters otherwise is reported here.
    WrapperLog().Assert(static_cast<ParamID>(inParamIndex) == info.id, "inParamIndex == info.id",
                        __LINE__, __FILE__, kLogFakeHost, "Bad access to parameters info",
                        "\n[LOG] ## inParamIndex = ", inParamIndex,
                        "\n[LOG] ## info.id = ", info.id, "\n[LOG] ## outName = ", outName);
    return (info.flags & (ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden)) == 0;
}

bool CFakeHostVST3::GetCurrentValue(int32_t inParamIndex, double& outValue)
{
    // The range is checked before the cast to the unsigned ParamID, which would turn -1 into
    // 4294967295.
    if (!mVst3Loader || mVst3Loader->GetController() == nullptr || inParamIndex < 0 ||
        inParamIndex >= GetParameterCount())
        return false;
    outValue = mVst3Loader->GetController()->getParamNormalized(static_cast<ParamID>(inParamIndex));
    return true;
}

void CFakeHostVST3::AddInputChangeForProcessing(uint32_t inParamIndex, double inValue)
{
    // Goes to the loader's input changes for processing and leaves the controller alone.
    // SetParamNormalizedOnController is the other half, so a change meant for both sides needs
    // both calls.
    if (mVst3Loader)
        mVst3Loader->AddInputChange(inParamIndex, inValue);
}

void CFakeHostVST3::SetParamNormalizedOnController(uint32_t inParamID, double inValue)
{
    if (mVst3Loader && mVst3Loader->GetController() != nullptr)
        mVst3Loader->GetController()->setParamNormalized(inParamID, inValue);
}

// --- render -------------------------------------------------------------------------------------

void CFakeHostVST3::FillProcessContext(const SAmbrelContext& inContext, int64_t inSampleOffset)
{
    // Uses the loader unchecked: Process calls this only when it exists.
    ProcessContext& context = mVst3Loader->GetProcessContext();
    // The flags are assigned afresh for each piece, which clears the kPlaying of the previous one.
    // The other fields keep their last value when the transport is absent or does not answer.
    context.state = ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid |
                    ProcessContext::kTimeSigValid;
    if (inContext.mSampleRate != nullptr)
        context.sampleRate = static_cast<double>(*inContext.mSampleRate);
    Aax::AAX_ITransport* transport =
        inContext.mTransport != nullptr ? inContext.mTransport->GetTransport() : nullptr;
    if (transport == nullptr)
        return;
    // The transport writes into locals that start from the current values, and they are copied
    // back only on success, so a failed query cannot disturb the context.
    double tempo = context.tempo;
    if (transport->GetCurrentTempo(&tempo) == Aax::AAX_SUCCESS)
        context.tempo = tempo;
    int32_t numerator = context.timeSigNumerator;
    int32_t denominator = context.timeSigDenominator;
    if (transport->GetCurrentMeter(&numerator, &denominator) == Aax::AAX_SUCCESS)
    {
        context.timeSigNumerator = numerator;
        context.timeSigDenominator = denominator;
    }
    int64_t ticks = 0;
    // AAX counts 960000 ticks to a quarter note and VST3 wants quarter notes, so 1440000 ticks
    // become 1.5.
    if (transport->GetCurrentTickPosition(&ticks) == Aax::AAX_SUCCESS)
        context.projectTimeMusic = static_cast<double>(ticks) / 960000.0;
    int64_t samples = 0;
    // The transport gives the position of the whole block, so the start of the piece is added: a
    // piece 1024 frames into a block at sample 48000 reports 49024.
    if (transport->GetCurrentNativeSampleLocation(&samples) == Aax::AAX_SUCCESS)
        context.projectTimeSamples = samples + inSampleOffset;
    bool playing = false;
    if (transport->IsTransportPlaying(&playing) == Aax::AAX_SUCCESS && playing)
        context.state |= ProcessContext::kPlaying;
}

int32_t CFakeHostVST3::ApplyMidiChange(int32_t inId, double inValue, int32_t inOffset)
{
    // An unmapped controller arrives as a negative id. Stopping here lets callers pass the
    // mapping's answer straight in, and keeps the cast below from making a huge id of it.
    if (inId < 0)
        return -1;
    const int32_t queue =
        mVst3Loader->AddInputChangeFromRenderThread(static_cast<uint32_t>(inId), inValue, inOffset);
    // Queued even when the block's input changes had no room, so the editor can still follow. The
    // ring takes one producer, so only the render thread may push.
    mControllerQueue.Push({static_cast<uint32_t>(inId), inValue});
    return queue;
}

void CFakeHostVST3::PushInputMidiEvents(Aax::AAX_IMIDINode* inNode, uint32_t inStart,
                                        uint32_t inFrames, bool inLastPiece)
{
    if (inNode == nullptr)
        return;
    const Aax::AAX_CMidiStream* stream = inNode->GetNodeBuffer();
    if (stream == nullptr || stream->mBuffer == nullptr)
        return;
    // MIDI data bytes run from 0 to 127, so this scale maps 127 to 1.0 and 64 to about 0.504.
    constexpr float kByteToUnit = 1.0f / 127.0f;
    Meridane::SdkHelpers::EventList& events = mVst3Loader->GetInputEvents();
    RenderThreadReports& reports = mVst3Loader->GetRenderReports();
    for (uint32_t i = 0; i < stream->mBufferSize; ++i)
    {
        const Aax::AAX_CMidiPacket& packet = stream->mBuffer[i];
        // With a piece of 512 frames from 512 on, a packet at 700 gets offset 188. One at 1024
        // waits for the next piece, or in the last piece is held at offset 511. Skipping earlier
        // packets first keeps the unsigned subtraction from wrapping, and inFrames must be at
        // least 1 for the same reason; the loop in Process ensures that.
        if (packet.mTimestamp < inStart ||
            (!inLastPiece && packet.mTimestamp >= inStart + inFrames))
            continue;
        const int32_t offset =
            static_cast<int32_t>(std::min(packet.mTimestamp - inStart, inFrames - 1));
        const uint8_t status = packet.mData[0];
        const uint8_t kind = status & 0xF0;
        const int channel = status & 0x0F;
        // The mask drops the top bit, so a malformed byte cannot push a pitch above 127 or a
        // normalised value above 1.
        const uint8_t d1 = packet.mData[1] & 0x7F;
        const uint8_t d2 = packet.mData[2] & 0x7F;
        // The range covers note-off, note-on and poly pressure. Controllers, pitch bend, channel
        // pressure and program changes pass, since they become parameter changes and need no event
        // bus.
        if (kind >= 0x80 && kind <= 0xA0 && !mVst3Loader->HasEventInput())
            continue;  // no event input bus: notes have nowhere to go
        Event event = {};
        event.busIndex = 0;
        event.sampleOffset = offset;
        event.ppqPosition = 0;
        event.flags = packet.mIsImmediate ? Event::kIsLive : 0;
        switch (kind)
        {
        // The note id of -1 means that none is given, so the matching note-off is found by channel
        // and pitch.
        case 0x90:
            if (d2 != 0)
            {
                reports.Note(RenderReport::kMidiNoteOn, d1);
                event.type = Event::kNoteOnEvent;
                event.noteOn = {static_cast<int16>(channel),
                                static_cast<int16>(d1),
                                0.0f,
                                d2 * kByteToUnit,
                                0,
                                -1};
                events.addEvent(event);
                break;
            }
            [[fallthrough]];  // velocity 0: a note-off
        case 0x80:
            reports.Note(RenderReport::kMidiNoteOff, d1);
            event.type = Event::kNoteOffEvent;
            event.noteOff = {static_cast<int16>(channel), static_cast<int16>(d1), d2 * kByteToUnit,
                             -1, 0.0f};
            events.addEvent(event);
            break;
        case 0xA0:
            reports.Note(RenderReport::kMidiPolyPressure);
            event.type = Event::kPolyPressureEvent;
            event.polyPressure = {static_cast<int16>(channel), static_cast<int16>(d1),
                                  d2 * kByteToUnit, -1};
            events.addEvent(event);
            break;
        case 0xB0:
        {
            const int32_t id = mVst3Loader->GetMidiMapping(channel, d1);
            // A plug-in with no mapping at all is reported apart from one that merely leaves this
            // controller unmapped. Neither case needs an exit, because ApplyMidiChange ignores a
            // negative id.
            if (!mVst3Loader->HasMidiMapping())
                reports.Note(RenderReport::kMidiNoMapping);
            else if (id < 0)
                reports.Note(RenderReport::kMidiControllerUnmapped, d1);
            const int32_t queue =
                ApplyMidiChange(id, d2 * static_cast<double>(kByteToUnit), offset);
            // Reported only when the point found a place in the block's input changes.
            if (queue >= 0)
                reports.Note(RenderReport::kMidiControllerPoint,
                             ControllerPointDetail(queue, d2, offset));
            break;
        }
        // Channel pressure has a single data byte, so the value is in d1 and not in d2.
        case 0xD0:
            reports.Note(RenderReport::kMidiAfterTouch);
            ApplyMidiChange(mVst3Loader->GetMidiMapping(channel, kAfterTouch),
                            d1 * static_cast<double>(kByteToUnit), offset);
            break;
        case 0xE0:
            reports.Note(RenderReport::kMidiPitchBend);
            // The two data bytes form a 14-bit number with d1 as the low half. The centre, d2 = 64
            // and d1 = 0, gives 8192 / 16383, just above 0.5, and the maximum 127 * 128 + 127 =
            // 16383 gives exactly 1.0.
            ApplyMidiChange(mVst3Loader->GetMidiMapping(channel, kPitchBend),
                            (d2 * 128.0 + d1) / 16383.0, offset);
            break;
        case 0xC0:
        {
            reports.Note(RenderReport::kMidiProgramChange);
            const CVST3Loader::ProgramChange& program = mVst3Loader->GetProgramChange(channel);
            // A step count of 4 means five programs, 0 to 4: program 3 becomes 0.75 and program 5
            // is ignored. The test for a positive count also prevents a division by zero.
            if (program.mParamId >= 0 && program.mStepCount > 0 && d1 <= program.mStepCount)
                ApplyMidiChange(program.mParamId, static_cast<double>(d1) / program.mStepCount,
                                offset);
            break;
        }
        // System messages, and packets whose first byte is not a status byte, are dropped.
        default:
            break;
        }
    }
}

void CFakeHostVST3::Process(const SAmbrelContext& inContext)
{
    if (inContext.mOutputs == nullptr || inContext.mBufferLength == nullptr)
        return;
    // A negative length counts as 0: no piece runs and the fill at the end writes nothing.
    const int32_t frames = std::max<int32_t>(0, *inContext.mBufferLength);
    int32_t written = 0;
    if (mVst3Loader)
    {
        // Done once per call and ahead of the pieces, before PushInputMidiEvents looks up its
        // first controller.
        mVst3Loader->AdoptMidiMapping();
        for (int32_t start = 0; start < frames; start += CVST3Loader::kMaxBlockFrames)
        {
            // If the maximum were 1024, a block of 2500 frames would run as 1024, 1024 and 452.
            // Only the piece that reaches the end of the block is marked as last and takes late
            // packets.
            const int32_t length = std::min(frames - start, CVST3Loader::kMaxBlockFrames);
            FillProcessContext(inContext, start);
            PushInputMidiEvents(inContext.mMidiInput, static_cast<uint32_t>(start),
                                static_cast<uint32_t>(length), start + length >= frames);
            float* inputs[kInputChannels] = {};
            int32_t inputCount = 0;
            // The channel list ends at its first null pointer, so the channels handed over are
            // contiguous. Each pointer is moved on to the start of the piece.
            if (inContext.mInputs != nullptr)
                for (; inputCount < kInputChannels && inContext.mInputs[inputCount] != nullptr;
                     ++inputCount)
                    inputs[inputCount] = inContext.mInputs[inputCount] + start;
            float* outputs[kOutputChannels] = {};
            int32_t outputCount = 0;
            for (; outputCount < kOutputChannels && inContext.mOutputs[outputCount] != nullptr;
                 ++outputCount)
                outputs[outputCount] = inContext.mOutputs[outputCount] + start;
            // The buffers must be set before each run because the pointers move with the piece.
            // The count of channels written is kept for the silence below.
            written = mVst3Loader->SetBuffers(inputs, inputCount, outputs, outputCount);
            mVst3Loader->Process(length);
        }
    }
    // Without a loader written is still 0, so the whole output becomes silent. The fill covers the
    // full block and not just the last piece.
    for (int32_t channel = written; channel < kOutputChannels; ++channel)
        if (inContext.mOutputs[channel] != nullptr)
            std::fill_n(inContext.mOutputs[channel], frames, 0.0f);
}

int32_t CFakeHostVST3::TimerWakeup()
{
    std::map<uint32_t, double> latest;
    ControllerChange change;
    // The ring is emptied even when there is no controller, so old changes do not pile up in it.
    // Values of 0.2, 0.5 and 0.7 for one id reach the controller as a single call with 0.7.
    while (mControllerQueue.Pop(change))
        latest[change.mId] = change.mValue;
    if (mVst3Loader && mVst3Loader->GetController() != nullptr)
    {
        for (const auto& [id, value] : latest)
            mVst3Loader->GetController()->setParamNormalized(id, value);
        const char* mode = std::getenv("TARNIX_AMBREL_TIMER");
        // The loader's timer runs from here only when the variable is exactly "manual".
        if (mode != nullptr && std::strcmp(mode, "manual") == 0)
            mVst3Loader->OnTimer();
    }
    // Served after the new values are handed over, so the editor's handlers run with the
    // controller up to date.
    if (mPlugFrame != nullptr)
        mPlugFrame->RunLoop().Serve();
    return 0;
}

// --- editor -------------------------------------------------------------------------------------

void CFakeHostVST3::CreateGUI(Aax::AAX_IViewContainer* inContainer)
{
    if (inContainer == nullptr)
        return;
    const char* platform = nullptr;
    // The container type is settled before a view is created, so an unknown type leaves the editor
    // state as it was.
    switch (inContainer->GetType())
    {
    case Aax::AAX_eViewContainer_Type_X11:
        platform = kPlatformTypeX11EmbedWindowID;
        break;
    case Aax::AAX_eViewContainer_Type_HWND:
        platform = kPlatformTypeHWND;
        break;
    case Aax::AAX_eViewContainer_Type_NSView:
        platform = kPlatformTypeNSView;
        break;
    default:
        WrapperLog().Log(Meridane::kLogGui, CLog::kError, AMBREL_TRACE("CFakeHostVST3::CreateGUI"),
                         "no platform type ", inContainer->GetType());
        return;
    }
    // An existing view is used again. A new one comes with a reference that this object must
    // release.
    if (mView == nullptr && mVst3Loader && mVst3Loader->GetController() != nullptr)
        mView = mVst3Loader->GetController()->createView(ViewType::kEditor);
    if (mView == nullptr || inContainer->GetPtr() == nullptr)
    {
        WrapperLog().Log(Meridane::kLogGui, CLog::kError,
                         "Standard View not created by Controller");
        return;
    }
    // A frame here means the view is still attached to an earlier container. It has to be detached
    // first, and the old frame replaced, because that frame points to the old container.
    if (mPlugFrame != nullptr)
    {
        mView->removed();
        mView->setFrame(nullptr);
        mPlugFrame->release();
        mPlugFrame = nullptr;
    }
    // The frame first: the view looks for its run loop and may ask for a size while attaching.
    mPlugFrame = new CPlugFrame(inContainer);
    mView->setFrame(mPlugFrame);
    // The view was never attached, so removed() is not called. It must forget the frame before the
    // frame is released, and clearing both pointers lets the next CreateGUI start with a fresh
    // view.
    if (mView->attached(inContainer->GetPtr(), platform) != kResultOk)
    {
        WrapperLog().Log(Meridane::kLogGui, CLog::kError, AMBREL_TRACE("CFakeHostVST3::CreateGUI"),
                         "the editor did not attach to the container");
        mView->setFrame(nullptr);
        mPlugFrame->release();
        mPlugFrame = nullptr;
        mView->release();
        mView = nullptr;
    }
}

void CFakeHostVST3::GetViewSize(float& outWidth, float& outHeight)
{
    if (mView == nullptr)
        return;
    // The rectangle starts at zero, so a view that does not fill it in gives a size of 0 by 0.
    ViewRect rect = {};
    mView->getSize(&rect);
    outWidth = static_cast<float>(rect.right - rect.left);
    outHeight = static_cast<float>(rect.bottom - rect.top);
}

void CFakeHostVST3::CloseEditor()
{
    if (mView != nullptr)
    {
        // The frame exists only while the view is attached; a view created but not attached is
        // released without removed().
        if (mPlugFrame != nullptr)
            mView->removed();
        mView->setFrame(nullptr);
        // The view was ours alone: a plug-in that still holds it would leak the editor.
        const Steinberg::uint32 ret = mView->release();
        if (ret != 0)
            WrapperLog().Log(kLogFakeHost, CLog::kError, "assert fail  => ", "ret == 0", "\n",
                             "at file : ", __FILE__, " +", __LINE__, "\n", " mView not released");
    }
    // The frame goes after the view, which may call it while being detached. With both pointers
    // cleared, a second call does nothing, as when the destructor follows Quit.
    if (mPlugFrame != nullptr)
        mPlugFrame->release();
    mPlugFrame = nullptr;
    mView = nullptr;
}

// --- state --------------------------------------------------------------------------------------

namespace {

// The bytes a plug-in wrote into the stream, whatever it answered.
std::vector<char> WrittenBytes(MemoryStream& inStream)
{
    const char* data = inStream.getData();
    return data != nullptr ? std::vector<char>(data, data + inStream.getSize())
                           : std::vector<char>();
}

}  // namespace

// Callers ask for the size first and then for the data, and the plug-in is asked for its state
// both times. The state may grow in between, so the room is checked against the bytes of the
// present call. Without an instance both halves are empty and a chunk is still produced.
void CFakeHostVST3::GetState(uint32_t& ioSize, unsigned char* outData)
{
    std::vector<char> component;
    std::vector<char> controller;
    if (mVst3Loader && mVst3Loader->GetComponent() != nullptr &&
        mVst3Loader->GetController() != nullptr)
    {
        WrapperLog().Log(kLogFakeHost, CLog::kDebug,
                         "GetState \n[LOG] ## outpData = ", static_cast<const void*>(outData));
        MemoryStream componentStream;
        mVst3Loader->GetComponent()->getState(&componentStream);
        component = WrittenBytes(componentStream);
        MemoryStream controllerStream;
        mVst3Loader->GetController()->getState(&controllerStream);
        controller = WrittenBytes(controllerStream);
    }
    const uint32_t size = WrapperChunkSize(component.size(), controller.size());
    WrapperLog().Log(kLogFakeHost, CLog::kDebug,
                     "GetState \n[LOG] ## controller_size = ", controller.size(),
                     "\n[LOG] ## component_size = ", component.size());
    if (outData == nullptr)
    {
        ioSize = size;
        return;
    }
    // On entry ioSize is the room in the buffer; it becomes the size written only once the write
    // has succeeded.
    if (!WriteWrapperChunk(component, controller, outData, ioSize))
    {
        WrapperLog().Log(kLogFakeHost, CLog::kError, AMBREL_TRACE("CFakeHostVST3::GetState"),
                         "the state (", size, " bytes) does not fit the chunk of ", ioSize,
                         " bytes: nothing written");
        ioSize = 0;
        return;
    }
    ioSize = size;
}

bool CFakeHostVST3::SetState(uint32_t inSize, const unsigned char* inData)
{
    WrapperLog().Log(kLogFakeHost, CLog::kDebug, "SetState \n[LOG] ## inSize = ", inSize,
                     "\n[LOG] ## inpData = ", static_cast<const void*>(inData));
    if (!mVst3Loader || mVst3Loader->GetComponent() == nullptr ||
        mVst3Loader->GetController() == nullptr)
        return false;
    // Declared before the streams, which read directly from the memory of these vectors and so
    // must not outlive them.
    std::vector<char> component;
    std::vector<char> controller;
    // The chunk is split in full before the plug-in is touched, so a refused one leaves the
    // present state as it was.
    if (!ReadWrapperChunk(inData, inSize, component, controller))
    {
        WrapperLog().Log(kLogFakeHost, CLog::kError, AMBREL_TRACE("CFakeHostVST3::SetState"),
                         "chunk of ", inSize, " bytes refused: its lengths run past its end");
        return false;
    }
    // All three calls are made whatever the plug-in answers: each half decides on its own.
    MemoryStream componentStream(component.data(), static_cast<TSize>(component.size()));
    if (mVst3Loader->GetComponent()->setState(&componentStream) != kResultOk)
        WrapperLog().Log(kLogFakeHost, CLog::kWarning, AMBREL_TRACE("CFakeHostVST3::SetState"),
                         "the component refused its state");
    // The component's read moved the stream position, and the controller has to read the same
    // bytes from the start.
    componentStream.seek(0, IBStream::kIBSeekSet, nullptr);
    mVst3Loader->GetController()->setComponentState(&componentStream);
    MemoryStream controllerStream(controller.data(), static_cast<TSize>(controller.size()));
    if (mVst3Loader->GetController()->setState(&controllerStream) != kResultOk)
        WrapperLog().Log(kLogFakeHost, CLog::kWarning, AMBREL_TRACE("CFakeHostVST3::SetState"),
                         "the controller refused its state");
    WrapperLog().Log(kLogFakeHost, CLog::kDebug,
                     "SetState \n[LOG] ## component_size = ", component.size(),
                     "\n[LOG] ## controller_size = ", controller.size());
    // True means that the chunk could be split and was handed over. A plug-in that refuses a half
    // only causes a warning.
    return true;
}

}  // namespace Ambrel
