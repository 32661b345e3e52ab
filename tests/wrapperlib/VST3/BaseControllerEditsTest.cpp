// The controller as parameter registry: edits from widgets reach host and listeners, what each
// sender does, refused values, program changes, host automation and the MIDI mapping.
#include "ControllerTestSupport.h"

#include <public.sdk/source/common/memorystream.h>

#include <algorithm>
#include <cmath>

using namespace TarnixTest;
using Meridane::WrapperLib::IParamManager;

namespace {

// Drives the edit paths of a ready controller and checks who hears about each change. Edits enter
// through SetParamFromX, the IParamManager, SetInternalValue or setParamNormalized, and the sender
// code that goes with them decides where they travel. The effects are read from the host calls in
// mHandler, the changes a RecordingListener keeps, the marks and requests in mPresets, and the
// stored value itself. Recordings are cleared just before the step under test, so that earlier
// calls do not count. The fixture builds the controller before a test body and terminates it
// afterwards.
class BaseControllerEditsTest : public ControllerTest
{
protected:
    BaseControllerEditsTest() { mController = MakeReadyController(); }
    // Terminates while the base fixture still stands: this body runs ahead of ControllerTest's
    // destructor, so what the base holds is there for the controller's last calls. A null
    // controller is passed over.
    ~BaseControllerEditsTest() override
    {
        if (mController)
            Terminate(mController);
    }

    ParamID Id(const std::string& inName) { return IdOf(*mController, inName); }
    // The getter takes a signed id. An id with its top bit set, such as 0x80000004, passes as a
    // negative number with the same bits, so the cast loses nothing.
    float Value(const std::string& inName)
    {
        return mController->GetParamFloatValue(static_cast<int32_t>(Id(inName)));
    }

    Steinberg::IPtr<BaseController> mController;
};

// The token from AddParamListener is the sender code for a widget's own edits. Begin, set and end
// must arrive at the host in that order, because a host groups an automation gesture by the begin
// and end around it.
TEST_F(BaseControllerEditsTest, WidgetEditIsBracketedForTheHostAndReachesEveryListener)
{
    RecordingListener widget;
    RecordingListener other;
    const ParamID drive = Id("Drive");
    IParamManager& manager = *mController->GetParamManager();
    const uint32_t token = manager.AddParamListener(drive, &widget);
    manager.AddParamListener(drive, &other);
    mHandler.mCalls.clear();

    manager.BeginEdit(static_cast<int32_t>(token), drive);
    // 0.25 is exact in binary, so both the recorded text and the double read back further down can
    // be compared without a tolerance.
    EXPECT_TRUE(manager.SetParamFromX(static_cast<int32_t>(token), drive, Float(0.25f)));
    manager.EndEdit(static_cast<int32_t>(token), drive);

    const std::string id = std::to_string(drive);
    EXPECT_EQ(mHandler.mCalls,
              (std::vector<std::string>{"begin " + id, "perform " + id + " 0.25", "end " + id}));
    ASSERT_EQ(other.mChanges.size(), 1u);
    EXPECT_EQ(other.mChanges[0].mSender, static_cast<int>(token));
    EXPECT_EQ(other.mChanges[0].mValue.GetFloat(), 0.25f);
    EXPECT_EQ(widget.mChanges.size(), 1u);  // the widget recognises its own token
    EXPECT_EQ(Value("Drive"), 0.25f);
    // Drive's normalised value equals its plain value here, which is why one number serves for the
    // host's view and the registry's.
    EXPECT_DOUBLE_EQ(mController->getParamNormalized(drive), 0.25);
    // Both recorders are locals of this body and the controller outlives it, so they must be
    // unregistered before they go out of scope.
    manager.RemoveParamListener(drive, &widget);
    manager.RemoveParamListener(drive, &other);
}

// Tokens start at 8, above the fixed sender codes 0 to 7, and go up by two. After 4294967294
// another step of two would wrap a 32-bit number to 0, which is a sender code, so counting
// restarts at 9. From there the tokens are odd (9, 11 and so on) and do not meet the even ones of
// the first round.
TEST_F(BaseControllerEditsTest, ListenerTokensAdvanceByTwoAndWrapAboveTheSenderCodes)
{
    RecordingListener listener;
    IParamManager& manager = *mController->GetParamManager();
    EXPECT_EQ(manager.AddParamListener(Id("Drive"), &listener), 8u);
    // An unknown id still gets a token and uses one up, so the number returned does not show that
    // the parameter exists.
    EXPECT_EQ(manager.AddParamListener(0x7FFFFFF0u, &listener), 10u);  // no such parameter
    manager.RemoveParamListener(Id("Drive"), &listener);
    EXPECT_EQ(BaseController::NextSenderToken(4294967294u), 9u);
    EXPECT_EQ(BaseController::NextSenderToken(9u), 11u);
}

// What SetParamFromX does with a changed value of slot 0's host-visible parameter, by sender.
TEST_F(BaseControllerEditsTest, EachSenderMarksAndForwardsAsItsRoleSays)
{
    struct Case
    {
        int32_t mSender;
        bool mToHost;
        bool mMarksModified;
    };
    // Four groups: 0 marks the preset modified but does not echo to the host; 1, 2 and 4 tell the
    // host without marking; 3 and -1 do neither; 5, 7 and the tokens 8 and 12 do both. Sender 6 is
    // not here because it stores nothing and has a test of its own.
    const Case cases[] = {
        {0, false, true}, {1, true, false}, {2, true, false}, {3, false, false}, {4, true, false},
        {5, true, true},  {7, true, true},  {8, true, true},  {12, true, true},  {-1, false, false},
    };
    const ParamID drive = Id("Drive");
    // Grows by 0.05 for each row, from 0.05 to about 0.5, so every edit is a real change. A
    // repeated value would not be marked as modified, whatever the sender.
    float value = 0.0f;
    for (const Case& c : cases)
    {
        mHandler.mCalls.clear();
        mPresets->mModified.clear();
        value += 0.05f;
        // True means that the value was taken. It says nothing about forwarding, since senders
        // that tell nobody outside get true as well.
        EXPECT_TRUE(mController->SetParamFromX(c.mSender, drive, Float(value))) << c.mSender;
        EXPECT_EQ(Value("Drive"), value) << c.mSender;
        // Each edit tells the host in its own gesture.
        const std::string id = std::to_string(drive);
        char performed[64];
        // %g keeps six significant digits, so the float nearest to 0.05 prints as 0.05 and the
        // small accumulated rounding errors stay out of the compared text.
        std::snprintf(performed, sizeof(performed), "perform %s %g", id.c_str(), value);
        const std::vector<std::string> told =
            c.mToHost ? std::vector<std::string>{"begin " + id, performed, "end " + id}
                      : std::vector<std::string>{};
        EXPECT_EQ(mHandler.mCalls, told) << c.mSender;
        EXPECT_EQ(mPresets->mModified.size(), c.mMarksModified ? 1u : 0u) << c.mSender;
    }
}

// Three edits that must leave no mark, each for a different reason, followed by one that must
// leave exactly one.
TEST_F(BaseControllerEditsTest, ModifiedMarkNeedsARealChangeOutsidePresetLoading)
{
    const ParamID drive = Id("Drive");
    mController->SetParamFromX(8, drive, Float(Value("Drive")));  // same value
    mPresets->mLoading = true;
    mController->SetParamFromX(8, drive, Float(0.9f));  // a preset is loading
    mPresets->mLoading = false;
    mController->SetParamFromX(8, Id("VST3_CtrlModWheel"), Float(0.9f));  // notsetmodified
    EXPECT_TRUE(mPresets->mModified.empty());
    // The counter-check: same parameter, same sender, but a new value and no preset loading. The
    // single mark shows that the silence before came from the conditions and not from a recorder
    // that stays empty.
    mController->SetParamFromX(8, drive, Float(0.1f));
    EXPECT_EQ(mPresets->mModified, std::vector<ParamID>{drive});
}

// A refusal has to be complete: the call returns false and the stored value stays as it was. The
// kind is fixed by the parameter, and for data the described size, 8 bytes for Curve, is an upper
// limit.
TEST_F(BaseControllerEditsTest, ValuesOfTheWrongKindOrSizeAreRefused)
{
    struct Case
    {
        const char* mName;
        ParamValue mValue;
    };
    const Case cases[] = {
        {"Curve", Float(0.5f)},                    // a float for a data parameter
        {"Curve", Data(std::vector<uint8_t>(9))},  // more bytes than it holds
        {"Drive", Data({1, 2, 3, 4})},             // data for a float parameter
    };
    for (const Case& c : cases)
    {
        // Copied before the call, because GetValue is read again afterwards and a kept pointer
        // could show the new content on both sides of the comparison.
        const ParamValue before = *mController->GetParamById(Id(c.mName))->GetValue();
        EXPECT_FALSE(mController->SetParamFromX(2, Id(c.mName), c.mValue)) << c.mName;
        EXPECT_EQ(*mController->GetParamById(Id(c.mName))->GetValue(), before) << c.mName;
    }
    // An unknown id is answered with false here, while GetParam of the manager throws for the same
    // id.
    EXPECT_FALSE(mController->SetParamFromX(2, 0x7FFFFFF0u, Float(0.5f)));
    EXPECT_TRUE(mController->SetParamFromX(2, Id("Curve"), Data({1, 2, 3})));  // shorter is fine
}

// Sender 6 only shows a position. The listeners get 0.8 with that code, but the call returns
// false, the stored value stays 0 and the host hears nothing. So false does not mean that nobody
// was told.
TEST_F(BaseControllerEditsTest, TakeoverPositionReachesListenersOnly)
{
    RecordingListener listener;
    const ParamID drive = Id("Drive");
    mController->AddParamListener(drive, &listener);
    mHandler.mCalls.clear();
    EXPECT_FALSE(mController->SetParamFromX(6, drive, Float(0.8f)));
    ASSERT_EQ(listener.mChanges.size(), 1u);
    EXPECT_EQ(listener.mChanges[0].mValue.GetFloat(), 0.8f);
    EXPECT_EQ(listener.mChanges[0].mSender, 6);
    EXPECT_EQ(mController->GetVstParameterValue(static_cast<int32_t>(drive)), 0.0f);
    EXPECT_TRUE(mHandler.mCalls.empty());
    mController->RemoveParamListener(drive, &listener);
}

// Not being ready closes the ways out and leaves the way in open: the value is stored and its
// listeners are called, but neither the host nor the processor gets anything.
TEST_F(BaseControllerEditsTest, BeforeReadyAChangeStaysInsideTheController)
{
    RecordingListener listener;
    const ParamID drive = Id("Drive");
    mController->AddParamListener(drive, &listener);
    mController->SetInitialized(false);
    mHandler.mCalls.clear();
    EXPECT_TRUE(mController->SetParamFromX(8, drive, Float(0.4f)));
    // Curve is a value that a ready controller would send to the processor, which makes the empty
    // mPeer record below meaningful.
    EXPECT_TRUE(mController->SetParamFromX(8, Id("Curve"), Data({1, 2})));
    // One change, not two, because the recorder listens to Drive alone and the Curve edit passes
    // it by.
    EXPECT_EQ(listener.mChanges.size(), 1u);
    EXPECT_TRUE(mHandler.mCalls.empty());
    EXPECT_TRUE(mPeer.mReceived.empty());
    // Put back so that the fixture's destructor terminates a controller in the state
    // MakeReadyController left it in.
    mController->SetInitialized(true);
    mController->RemoveParamListener(drive, &listener);
}

// The recorder keeps ids and no values, so the test counts: three real changes of one parameter,
// with senders 8, 4 and 0, leave two saves. The sender thus takes part in deciding what is written
// to the preferences.
TEST_F(BaseControllerEditsTest, PreferenceBackedValuesAreSavedExceptDuringPresetLoading)
{
    const ParamID brightness = Id("Brightness");
    mController->SetParamFromX(8, brightness, Float(0.1f));
    mController->SetParamFromX(4, brightness, Float(0.2f));
    mController->SetParamFromX(0, brightness, Float(0.3f));
    EXPECT_EQ(mPreferences->mSaved, (std::vector<ParamID>{brightness, brightness}));
}

// A program change goes to the browser's program selection (which shows the current playlist
// and selects that entry) with value x 127 rounded half away from zero; without a browser, or
// while its playlist is still empty, it waits; a refusal of the browser is logged, not thrown.
TEST_F(BaseControllerEditsTest, ProgramChangeSelectsThatEntryOfTheBrowsersPlaylist)
{
    const ParamID programChange =
        static_cast<ParamID>(mController->GetInstrumentParamDesc(0).GetMIDICCHelperVstIndex(0));
    // A row tells two things apart: mAsked is what the browser was asked for, mSelected what it
    // really selected. A request that was made and came to nothing leaves the first filled and the
    // second empty.
    struct Case
    {
        float mValue;
        std::size_t mEntries;
        bool mBrowser;
        bool mThrows;
        std::vector<int32_t> mAsked;
        std::vector<int32_t> mSelected;
    };
    // The last three rows all send 0.5, and the final one is still expected to ask for 64. A
    // program change that repeats the current value is therefore a request like any other.
    const Case cases[] = {
        {0.5f, 128, true, false, {64}, {64}},  // 63.5 rounds away from zero
        {0.0f, 128, true, false, {0}, {0}},
        {1.0f, 100, true, false, {127}, {}},  // past the playlist's entries
        {0.5f, 0, true, false, {64}, {}},     // an empty playlist: the change waits
        {0.5f, 100, false, false, {}, {}},    // no browser yet
        {0.5f, 100, true, true, {64}, {}},    // the browser refuses: logged, not thrown
    };
    for (const Case& c : cases)
    {
        // The presets object serves all the rows, so its records are emptied and its three
        // switches set anew before each edit.
        mPresets->mAskedPrograms.clear();
        mPresets->mSelectedPrograms.clear();
        mPresets->mResultCount = c.mEntries;
        mPresets->mHasBrowser = c.mBrowser;
        mPresets->mThrowOnProgram = c.mThrows;
        EXPECT_NO_THROW(mController->SetParamFromX(2, programChange, Float(c.mValue)));
        EXPECT_EQ(mPresets->mAskedPrograms, c.mAsked) << c.mValue << " " << c.mEntries;
        EXPECT_EQ(mPresets->mSelectedPrograms, c.mSelected) << c.mValue << " " << c.mEntries;
    }
}

// A program change that waits for the preset list gives way to a state the host sets after
// it: once the list comes, the state's sound stays (the host's newest word), whichever of the
// controller's two states it was.
TEST_F(BaseControllerEditsTest, AWaitingProgramChangeGivesWayToAStateTheHostSetsSinceThen)
{
    const ParamID programChange =
        static_cast<ParamID>(mController->GetInstrumentParamDesc(0).GetMIDICCHelperVstIndex(0));
    // One state, taken from the controller itself, serves both setters. What it contains does not
    // matter here, only that the host set it after the program change.
    Steinberg::MemoryStream saved;
    ASSERT_EQ(mController->getState(&saved), Steinberg::kResultOk);
    using SetState = Steinberg::tresult (BaseController::*)(Steinberg::IBStream*);
    // The row with the null setter is the control: nothing comes after the program change, so it
    // must go through and select 64. Without it the two empty results could just mean that a
    // waiting change is never carried out.
    const struct
    {
        const char* mName;
        SetState mSet;
        std::vector<int32_t> mSelected;
    } cases[] = {
        {"no state", nullptr, {64}},
        {"setState", &BaseController::setState, {}},
        {"setComponentState", &BaseController::setComponentState, {}},
    };
    mPresets->mHasBrowser = true;
    for (const auto& c : cases)
    {
        // An empty playlist makes the 0.5 that follows wait, although the browser exists.
        mPresets->mResultCount = 0;
        mPresets->mSelectedPrograms.clear();
        mController->SetParamFromX(2, programChange, Float(0.5f));
        if (c.mSet != nullptr)
        {
            // Saving left the stream position behind the data and every read moves it again, so it
            // is set back to the start before each setter.
            saved.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
            ASSERT_EQ((mController.get()->*c.mSet)(&saved), Steinberg::kResultOk) << c.mName;
        }
        mPresets->mResultCount = 128;
        // The waiting change is carried out from the message thread, so its loop has to run once
        // the list has filled. The 350 ms must be enough for the control row's selection; for the
        // other rows it is the time in which an unwanted selection would show up.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(350);
        EXPECT_EQ(mPresets->mSelectedPrograms, c.mSelected) << c.mName;
    }
}

// Each lookup has its own way to say no: GetParam of the manager throws, GetInternalParam and
// GetVstParamById return null, and GetVstParameterValue returns -1, which lies outside the
// normalised range of 0 to 1.
TEST_F(BaseControllerEditsTest, RegistryLookups)
{
    IParamManager& manager = *mController->GetParamManager();
    EXPECT_THROW(manager.GetParam(0x7FFFFFF0u), std::out_of_range);
    EXPECT_EQ(manager.GetParam(Id("Drive"))->GetId(), Id("Drive"));
    EXPECT_EQ(manager.GetInternalParam(Meridane::WrapperLib::kKeyStateSynchronisation)->GetId(),
              Id("StateSynchronisation"));
    EXPECT_EQ(manager.GetInternalParam(Meridane::WrapperLib::kKeyPresetLoading), nullptr);
    // As a signed number 0x80000004 is -2147483644, so a caller must not take a negative id for a
    // missing one.
    EXPECT_EQ(manager.GetMidiAssignmentManager()->GetMidiAssignmentChangedParamId(),
              static_cast<int>(0x80000004u));
    // Curve is registered, but as an internal data parameter, so the lookup among the host-visible
    // ones does not find it.
    EXPECT_EQ(mController->GetVstParamById(Id("Curve")), nullptr);
    EXPECT_EQ(mController->GetVstParameterValue(0x7FFFFFF0), -1.0f);
}

// Both renames run before the single comparison with the recorded calls: exactly one restart means
// that the unchanged title told the host nothing.
TEST_F(BaseControllerEditsTest, RenamingATitleTellsTheHost)
{
    const ParamID drive = Id("Drive");
    mHandler.mCalls.clear();
    mController->SetParamTitle(drive, "Drive");  // unchanged
    mController->SetParamTitle(drive, "Overdrive");
    EXPECT_EQ(mController->GetVstParamById(drive)->GetName(), "Overdrive");
    EXPECT_EQ(mHandler.mCalls,
              std::vector<std::string>{"restart " +
                                       std::to_string(Steinberg::Vst::kParamTitlesChanged)});
}

TEST_F(BaseControllerEditsTest, InternalValuesFromOutsideAreCheckedBeforeTheyApply)
{
    const int32_t curve = static_cast<int32_t>(Id("Curve"));
    const int32_t local = static_cast<int32_t>(Id("Local"));
    // Nine bytes, one more than Curve holds, so the same array serves the refused length and the
    // accepted three.
    const uint8_t bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(mController->SetInternalValue(curve, 9, bytes, 2));  // longer than described
    EXPECT_FALSE(mController->SetInternalValue(local, 2, bytes, 2));  // a float needs 4 bytes
    // A negative size has to be turned down before it is used as a length, where it would become a
    // very large unsigned number.
    EXPECT_FALSE(mController->SetInternalValue(local, -1, bytes, 2));
    EXPECT_FALSE(mController->SetInternalValue(0x7FFFFFF0, 4, bytes, 2));
    const float half = 0.5f;
    EXPECT_TRUE(mController->SetInternalValue(local, 4, &half, 2));
    EXPECT_EQ(Value("Local"), 0.5f);
    EXPECT_TRUE(mController->SetInternalValue(curve, 3, bytes, 2));
    int32_t size = 0;
    const void* data = nullptr;
    // Reports the three bytes that were set and not the eight that the description allows, so a
    // reader must go by the returned size.
    mController->GetInternalValue(curve, size, data);
    ASSERT_EQ(size, 3);
    EXPECT_EQ(std::memcmp(data, bytes, 3), 0);
    // size and data still hold 3 and a real pointer from the call before. The checks that follow
    // therefore prove that an unknown id overwrites both instead of leaving them.
    mController->GetInternalValue(0x7FFFFFF0, size, data);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data, nullptr);
}

// The host's own change goes inwards only: listeners hear it with sender 0, and no edit goes back,
// since an echo would look to the host like a new edit by the user.
TEST_F(BaseControllerEditsTest, HostAutomationAppliesWithSenderZero)
{
    RecordingListener listener;
    const ParamID gain = Id("Gain");
    mController->AddParamListener(gain, &listener);
    mHandler.mCalls.clear();
    EXPECT_EQ(mController->setParamNormalized(gain, 0.75), Steinberg::kResultOk);
    ASSERT_EQ(listener.mChanges.size(), 1u);
    EXPECT_EQ(listener.mChanges[0].mSender, 0);
    EXPECT_EQ(Value("Gain"), 0.75f);
    EXPECT_TRUE(mHandler.mCalls.empty());  // the host knows its own value
    // The host's value is stored before it is applied, so it is no change to mark.
    EXPECT_TRUE(mPresets->mModified.empty());

    // The answers differ but the effect is the same: -1.0 is acknowledged, 1.5 is refused, and
    // neither changes the stored 0.75.
    EXPECT_EQ(mController->setParamNormalized(gain, -1.0), Steinberg::kResultOk);
    EXPECT_EQ(mController->setParamNormalized(gain, 1.5), Steinberg::kResultFalse);
    mPresets->mPreloadPending = true;
    // 0.1 is an ordinary value, so only the pending preload can be the reason for this refusal.
    EXPECT_EQ(mController->setParamNormalized(gain, 0.1), Steinberg::kResultFalse);
    mPresets->mPreloadPending = false;
    EXPECT_EQ(Value("Gain"), 0.75f);
    mController->RemoveParamListener(gain, &listener);
}

// A VST2 host asks for a value from any of its threads at any time, also while the message
// thread changes it (every sender's path and the SDK's own setParamNormalized): each read is a
// value that was set, never older than the read before, and the last one set is read in the end.
// Under ThreadSanitizer the reads and the changes do not race.
TEST_F(BaseControllerEditsTest, AHostThreadReadsValuesWhileTheMessageThreadSetsThem)
{
    const ParamID drive = Id("Drive");
    constexpr int kSteps = 2000;
    ASSERT_TRUE(mController->SetParamFromX(0, drive, Float(0.0f)));
    // Plain variables are enough: the host thread alone touches them while it runs, and join
    // orders its writes before the checks at the end.
    int reads = 0;
    int wrongReads = 0;
    float last = 0.0f;
    std::thread host([&] {
        // A limit on time, so that a final value that never arrives ends in a failed check and not
        // in a test that hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (last < 1.0f && std::chrono::steady_clock::now() < deadline)
        {
            const auto value = static_cast<float>(mController->getParamNormalized(drive));
            const float steps = value * kSteps;
            // Every value set is a whole number of 2000ths, so value times 2000 must come out
            // whole but for float rounding. 0.3335 gives 667 and passes; a mixture of two writes
            // would most likely fall in between. A value below the last one read counts as wrong
            // too.
            if (value < last || std::abs(steps - std::round(steps)) > 1e-3f)
                ++wrongReads;
            last = std::max(last, value);
            ++reads;
        }
    });
    // All of these codes store the value they bring. Sender 6 would not, and its steps would be
    // missing from what the host reads.
    const int senders[] = {0, 1, 2, 4, 5, 7};
    for (int step = 1; step <= kSteps; ++step)
    {
        const float value = static_cast<float>(step) / kSteps;
        // Every seventh step uses the host's entry point and the others take the senders in turn:
        // step 8 goes with senders[2]. The last step, 2000, leaves 5 when divided by 7, so the
        // final 1.0 is set through SetParamFromX.
        if (step % 7 == 0)
            mController->setParamNormalized(drive, static_cast<double>(value));
        else
            mController->SetParamFromX(senders[step % 6], drive, Float(value));
    }
    host.join();
    EXPECT_EQ(last, 1.0f);
    EXPECT_EQ(wrongReads, 0) << "of " << reads << " reads";
}

// Each MIDI channel has a block of 130 helper parameters: the 128 controllers, then aftertouch
// (128) and pitch bend (129). Channel index 15 with number 129 is the last of them, at first +
// 2079. One number or one channel further is refused.
TEST_F(BaseControllerEditsTest, MidiControllersMapToHelpersOrReservedParameters)
{
    const int32_t first = mController->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
    Steinberg::Vst::ParamID id = 0;
    ASSERT_EQ(mController->getMidiControllerAssignment(0, 0, 7, id), Steinberg::kResultOk);
    EXPECT_EQ(id, static_cast<ParamID>(first + 7));
    ASSERT_EQ(mController->getMidiControllerAssignment(0, 15, 129, id), Steinberg::kResultOk);
    EXPECT_EQ(id, static_cast<ParamID>(first + 15 * 130 + 129));
    ASSERT_EQ(mController->getMidiControllerAssignment(0, 0, 1, id), Steinberg::kResultOk);
    EXPECT_EQ(id, Id("VST3_CtrlModWheel"));  // controller 1 has its own parameter
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 0, 130, id), Steinberg::kResultFalse);
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 16, 7, id), Steinberg::kResultFalse);

    // Only MIDI channel index 2 when "MIDI Channel" selects its item 3; the host is told to ask
    // for the assignments again.
    mHandler.mCalls.clear();
    // The channel choice is stored as item / 16, so 3 / 16 selects item 3. Channel items count
    // from one while the host asks with an index from zero, hence index 2.
    mController->SetParamFromX(2, Id("MIDI Channel"), Float(3.0f / 16.0f));
    // 32 is the SDK's kMidiCCAssignmentChanged. It is searched for and not compared with the whole
    // list, because the edit itself may have told the host something too.
    EXPECT_NE(std::find(mHandler.mCalls.begin(), mHandler.mCalls.end(), "restart 32"),
              mHandler.mCalls.end());
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 2, 7, id), Steinberg::kResultOk);
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 0, 7, id), Steinberg::kResultFalse);
}

TEST_F(BaseControllerEditsTest, NotifyAllTellsEveryParameterThatLoadsWithAPreset)
{
    RecordingListener listener;
    for (const char* name : {"Drive", "Curve", "Meter"})
        mController->AddParamListener(Id(name), &listener);
    // No value was changed beforehand. The notice goes out all the same, with the values as they
    // stand, so listeners can catch up after a load.
    mController->NotifyAllParameters(0);
    ASSERT_EQ(listener.mChanges.size(), 2u);  // "Meter" is ignored on load
    EXPECT_EQ(listener.mChanges[0].mId, Id("Drive"));
    EXPECT_EQ(listener.mChanges[1].mId, Id("Curve"));
    EXPECT_EQ(listener.mChanges[1].mSender, 2);
    for (const char* name : {"Drive", "Curve", "Meter"})
        mController->RemoveParamListener(Id(name), &listener);
}

TEST_F(BaseControllerEditsTest, SelectedLearnParameterNeedsFourBytes)
{
    const ParamID selected = Id("CurrentParamIdSelectedForMidiCCAssignment");
    EXPECT_EQ(mController->MIDICCAssignmentParamChanged(), -1);
    // The selection is a parameter id carried in a float, and -1 stands for none: 3.0 is read back
    // as id 3.
    mController->SetParamFromX(2, selected, Float(3.0f));
    EXPECT_EQ(mController->MIDICCAssignmentParamChanged(), 3);
    // The processor may send the selection as data: a float in 4 bytes, nothing shorter.
    const float seven = 7.0f;
    ParamValue bytes;
    bytes.SetData(&seven, 4);
    // Set directly on the parameter, because SetParamFromX refuses data for a float parameter, as
    // the test of wrong kinds shows.
    mController->GetParamById(selected)->SetValueAndNotify(&bytes, 2);
    EXPECT_EQ(mController->MIDICCAssignmentParamChanged(), 7);
    // Half of a float. The answer must be -1 and not the 7 from before, so bytes that cannot be
    // read end the selection instead of leaving an old one in force.
    bytes.SetData(&seven, 2);
    mController->GetParamById(selected)->SetValueAndNotify(&bytes, 2);
    EXPECT_EQ(mController->MIDICCAssignmentParamChanged(), -1);
}

TEST_F(BaseControllerEditsTest, LearnSelectionSelectsOrForgetsTheParameterController)
{
    const ParamID drive = Id("Drive");
    // While learn is off, touching a parameter must not select it; the selection stays at -1.
    mController->SetLastSelectedParameterId(static_cast<int32_t>(drive), false, nullptr);
    EXPECT_EQ(Value("CurrentParamIdSelectedForMidiCCAssignment"), -1.0f);  // learn is off
    mController->SetParamFromX(2, Id("MIDI Assign"), Float(1.0f));
    mController->SetLastSelectedParameterId(static_cast<int32_t>(drive), false, nullptr);
    // The expected id goes through the same cast to float as the stored one. A float holds whole
    // numbers exactly up to 16777216.
    EXPECT_EQ(Value("CurrentParamIdSelectedForMidiCCAssignment"), static_cast<float>(drive));

    ASSERT_TRUE(mController->AssignMidiController(static_cast<int32_t>(drive), 20, 1));
    EXPECT_EQ(mController->GetAssignedParamId(20, 1), static_cast<int32_t>(drive));
    // With the flag set, the call drops the parameter's assignment, and the pair 20 and 1 answers
    // -1 again.
    mController->SetLastSelectedParameterId(static_cast<int32_t>(drive), true, nullptr);
    EXPECT_EQ(mController->GetAssignedParamId(20, 1), -1);
}

}  // namespace
