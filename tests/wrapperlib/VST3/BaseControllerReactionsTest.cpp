// The controller's reactions to the well-known internal parameters: preset browsing from
// hardware controls with the texts of the hardware display, the interface size, and the key
// colours of an NKS host's keyboard.
#include "ControllerTestSupport.h"

#include "engine/interface/NKSHostNotifier.h"

#include <map>

using namespace TarnixTest;

namespace {

// The VST2 host's side of the key notifications: the last colour and press of every key.
class RecordingNotifier : public Meridane::NKSHostNotifier
{
public:
    // The base class gets no host to call; the two overrides below take the place of its
    // notifications and keep them in maps.
    RecordingNotifier() : NKSHostNotifier(nullptr, nullptr) {}

    bool NotifyHost20(int inKey, int inColour) override
    {
        EXPECT_TRUE(inKey >= 0 && inKey < 128) << inKey;
        mColours[inKey] = inColour;
        // Repeated colourings of a key count here, while mColours keeps the last one; a test can
        // thus see painting that was covered again.
        ++mColourCalls;
        return true;
    }
    bool NotifyHost19(int inKey, bool inOn) override
    {
        mPressed[inKey] = inOn;
        return true;
    }
    // The colours of keys inFirst..inLast, as one text ("1x24 6x104": 24 keys of 1, ...).
    std::string Runs(int inFirst = 0, int inLast = 127) const
    {
        std::string runs;
        int count = 0;
        int current = -1;
        // The loop runs one key past inLast: the colour -2 given to that key matches no run and so
        // writes out the last one. Keys without a recorded colour count as 0. With keys 0..126 in
        // colour 1 and key 127 in colour 6 the text is "1x127 6x1".
        for (int key = inFirst; key <= inLast + 1; ++key)
        {
            const auto found = mColours.find(key);
            const int colour = key > inLast ? -2 : found == mColours.end() ? 0 : found->second;
            if (colour == current)
            {
                ++count;
                continue;
            }
            if (count > 0)
                runs += (runs.empty() ? "" : " ") + std::to_string(current) + "x" +
                        std::to_string(count);
            current = colour;
            count = 1;
        }
        return runs;
    }
    void Clear()
    {
        mColours.clear();
        mPressed.clear();
        mColourCalls = 0;
    }

    std::map<int, int> mColours;
    std::map<int, bool> mPressed;
    int mColourCalls = 0;
};

class ResolutionView : public Meridane::WrapperLib::IControllerView
{
public:
    void SetResolution(const std::string& inName) override { mResolutions.push_back(inName); }
    // The view is a local of the test, so releasing it frees nothing.
    Steinberg::uint32 ReleaseView() override { return 0; }
    std::vector<std::string> mResolutions;
};

std::string Params(int inFirstId, const std::string& inBase, int inCount)
{
    std::string text;
    // Ids and names both run on, but names start at 1: KeyboardNote1 gets id 14 and
    // KeyboardNote128 id 141. The key of such a parameter is therefore its number less one.
    for (int i = 0; i < inCount; ++i)
        text += "    <param paramid=\"" + std::to_string(inFirstId + i) + "\" name=\"" + inBase +
                std::to_string(i + 1) +
                "\" processor_instance=\"Engine\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\" "
                "defaultvalnorm=\"0\"/>\n";
    return text;
}

std::string Param(int inId, const std::string& inName, const std::string& inMore = std::string())
{
    // The text in inMore has to finish the element, including its default value and closing tag;
    // when it is empty, a plain parameter with the default 0 is written.
    return "    <param paramid=\"" + std::to_string(inId) + "\" name=\"" + inName +
           "\" processor_instance=\"Engine\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\" "
           "transmittedtoprocessor=\"0\" " +
           (inMore.empty() ? std::string("defaultvalnorm=\"0\"/>\n") : inMore);
}

// A product with the keyboard and browse parameters; WithModes adds "FirstPlayableNote" and the
// "MIDI Mode" settings, whose key colours repaint the whole keyboard on every reaction.
class KeysTest : public ControllerTest
{
protected:
    void Start(bool inWithModes)
    {
        // The ids must not overlap: the 128 keys take 14..141, the 128 colours 142..269, "Size"
        // 270, and the loop below goes on from 271.
        std::string internal = Params(14, "KeyboardNote", 128) + Params(142, "NoteColor", 128);
        internal +=
            Param(270, "Size",
                  "default_item=\"0\">\n<item text=\"Small\"/><item text=\"Large\"/></param>\n");
        const char* const names[] = {
            "Select Preset Timeout", "Browse Preset",       "Validate Preset", "Browse Filter",
            "Validate Filter",       "Select Multi Filter", "Clear Filters",   "Split Mode",
            "Split Point",           "Bass On/Off",         "Grey Keys"};
        int id = 271;
        for (const char* name : names)
            internal += Param(id++, name);
        // Twelve bytes of data: the hardware texts are cut to this size.
        internal += Param(id++, "Hardware Display", "datasize=\"12\"/>\n");
        if (inWithModes)
        {
            internal += Param(id++, "FirstPlayableNote",
                              "default_item=\"0\">\n<item from=\"0\" to=\"127\"/></param>\n");
            for (const char* name : {"Lower Split", "Upper Split", "MIDI Mode"})
                internal += Param(id++, name);
        }
        mBrowserResults = 3;
        mController =
            MakeController(InstallProductWith(inWithModes ? "Modes" : "Keys", "", internal));
        // As the VST2 entry hands its notifier over: to any controller that takes one.
        auto* receiver =
            dynamic_cast<Meridane::WrapperLib::INKSHostNotifierReceiver*>(mController.get());
        ASSERT_NE(receiver, nullptr);
        receiver->SetNKSHostNotifier(&mNotifier);
        EXPECT_EQ(mController->initialize(mHost), Steinberg::kResultOk);
        mController->setComponentHandler(&mHandler);
        mController->connect(&mPeer);
        mController->AddParamListener(Id("Hardware Display"), &mDisplay);
        mPresets->mHasBrowser = true;
        // Anything the setup has painted is dropped, so a test sees its own notifications alone.
        mNotifier.Clear();
    }
    ~KeysTest() override
    {
        if (!mController)
            return;
        mController->RemoveParamListener(Id("Hardware Display"), &mDisplay);
        Terminate(mController);
    }

    ParamID Id(const std::string& inName) { return IdOf(*mController, inName); }
    float Value(const std::string& inName)
    {
        return mController->GetParamFloatValue(static_cast<int32_t>(Id(inName)));
    }
    // A change that reaches the controller's reactions (sender 8: a widget).
    void Set(const std::string& inName, float inValue, int inSender = 8)
    {
        mController->SetParamFromX(inSender, Id(inName), Float(inValue));
    }
    // A value stored without any reaction.
    void Preset(const std::string& inName, float inValue)
    {
        const ParamValue value = Float(inValue);
        // Going straight to the parameter passes by SetParamFromX, where a change sets off the
        // controller's reactions. Use it to prepare a situation without painting keys or browsing.
        mController->GetParamById(Id(inName))->SetValueAndNotify(&value, 6);
    }
    std::string DisplayText() const { return mDisplay.LastDataText(); }

    RecordingNotifier mNotifier;
    RecordingListener mDisplay;
    Steinberg::IPtr<BaseController> mController;
};

class BaseControllerReactionsTest : public KeysTest
{
protected:
    BaseControllerReactionsTest() { Start(false); }
};

class BaseControllerModeKeysTest : public KeysTest
{
protected:
    BaseControllerModeKeysTest() { Start(true); }
};

TEST_F(BaseControllerReactionsTest, HardwareBrowseControlsDriveTheBrowserAndComeBackToRest)
{
    const float centre = 64.0f / 127.0f;
    struct Case
    {
        const char* mControl;
        float mValue;
        int mSender;
        std::vector<std::string> mCalls;
        const char* mDisplay;
        float mAfter;  // the control's value afterwards
    };
    // The browsing controls compare with their rest value, 64/127 or about 0.504: 0.52 browses
    // forward, 0.48 backward, and 1.0 goes one step as well, since the direction counts and not
    // the distance. For "Browse Preset", 0.0 does nothing and stays where it is. "Validate Preset"
    // acts at 0.5 and not at 0.4. Multi filter selection and clearing listen to sender 5 but not
    // to the widget's 8.
    const Case cases[] = {
        {"Browse Preset", 0.52f, 8, {"browse 1"}, "Preset:\nPad", centre},
        {"Browse Preset", 0.48f, 5, {"browse -1"}, "Preset:\nPad", centre},
        {"Browse Preset", 1.0f, 5, {"browse 1"}, "Preset:\nPad", centre},
        {"Browse Preset", centre, 5, {}, "", centre},
        {"Browse Preset", 0.0f, 5, {}, "", 0.0f},
        {"Select Preset Timeout", 0.1f, 5, {"browse later -1"}, "", centre},
        {"Browse Filter", 0.6f, 5, {"offset 1"}, "Type:\nBass", centre},
        {"Validate Preset", 0.5f, 5, {"apply"}, "", 0.5f},
        {"Validate Preset", 0.4f, 5, {}, "", 0.4f},
        {"Validate Filter", 1.0f, 8, {"current"}, "Type:\nBass", 1.0f},
        {"Select Multi Filter", 1.0f, 5, {"multi 1"}, "", 1.0f},
        {"Select Multi Filter", 0.0f, 5, {"multi 0"}, "", 0.0f},
        {"Select Multi Filter", 1.0f, 8, {}, "", 1.0f},  // the user interface: not here
        {"Clear Filters", 1.0f, 5, {"clear"}, "", 1.0f},
        {"Clear Filters", 1.0f, 8, {}, "", 1.0f},
        {"Clear Filters", 0.2f, 5, {}, "", 0.2f},
        {"Browse Preset", 0.9f, 6, {}, "", 0.3f},  // a takeover position never reacts
    };
    mPresets->mBrowsedName = "Pad";
    mPresets->mEntry = {"Type", "Bass"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mControl) + " " + std::to_string(c.mValue) + " sender " +
                     std::to_string(c.mSender));
        // 0.3 is none of the values sent below, so a control still at 0.3 afterwards shows that
        // the change was not stored, as in the takeover row.
        Preset(c.mControl, 0.3f);
        mPresets->mBrowseCalls.clear();
        mDisplay.mChanges.clear();
        Set(c.mControl, c.mValue, c.mSender);
        EXPECT_EQ(mPresets->mBrowseCalls, c.mCalls);
        EXPECT_EQ(DisplayText(), c.mDisplay);
        EXPECT_FLOAT_EQ(Value(c.mControl), c.mAfter);
    }

    // A refused multi-filter selection is switched off again.
    mPresets->mMultiFilterAccepted = false;
    Set("Select Multi Filter", 1.0f, 5);
    EXPECT_EQ(Value("Select Multi Filter"), 0.0f);

    // Without a browser nothing is called, but a relative control still comes back to rest.
    mPresets->mHasBrowser = false;
    mPresets->mBrowseCalls.clear();
    Set("Browse Preset", 0.6f, 5);
    EXPECT_TRUE(mPresets->mBrowseCalls.empty());
    EXPECT_FLOAT_EQ(Value("Browse Preset"), centre);
}

TEST_F(BaseControllerReactionsTest,
       TheHardwareDisplayGetsTextsCutToItsSizeWithoutSplittingACharacter)
{
    mController->ShowHardwareDisplayText("Preset:\nA");
    EXPECT_EQ(DisplayText(), "Preset:\nA");
    EXPECT_EQ(mDisplay.mChanges.back().mSender, 2);
    // The heading "Preset:" with its line break takes 8 of the 12 bytes, which leaves 4 for the
    // name. In the accented case 11 bytes are used before a character of two; one byte of it would
    // fit, so the whole character is left out.
    mController->ShowHardwareDisplayText("Preset:\nAbcdefgh");
    EXPECT_EQ(DisplayText(), "Preset:\nAbcd");
    mController->ShowHardwareDisplayText(
        "Preset:\nAbc\xC3\xA9");  // the accent would end at byte 13
    EXPECT_EQ(DisplayText(), "Preset:\nAbc");
}

TEST_F(BaseControllerReactionsTest, SizeSwitchesTheViewsResolution)
{
    ResolutionView view;
    Set("Size", 0.7f);  // no view: nothing to tell
    mController->SetPlugView(&view);
    Set("Size", 1.0f);
    Set("Size", 0.2f);
    // Two entries for three changes: the one made before the view was set is not delivered later.
    EXPECT_EQ(view.mResolutions, (std::vector<std::string>{"Large", "Small"}));
    // The view is a local and has to be detached before it goes out of scope, as the controller
    // lives on until the fixture's destructor.
    mController->SetPlugView(nullptr);
}

TEST_F(BaseControllerReactionsTest, KeysShowPressesAndTheirOwnColours)
{
    Set("KeyboardNote61", 1.0f, 2);
    Set("KeyboardNote61", 0.0f, 2);
    Set("KeyboardNote1", 0.5f, 2);
    // KeyboardNote61 is key 60, pressed and then released, and a value of 0.5 already counts as
    // pressed for key 0. Presses and colours are separate: nothing is painted here.
    EXPECT_EQ(mNotifier.mPressed, (std::map<int, bool>{{0, true}, {60, false}}));
    EXPECT_EQ(mNotifier.mColourCalls, 0);

    Set("NoteColor5", 6.9f, 2);  // key 4, colour 6 (truncated)
    EXPECT_EQ(mNotifier.mColours, (std::map<int, int>{{4, 6}}));
}

TEST_F(BaseControllerReactionsTest, SplitAndBassSettingsColourTheKeyboard)
{
    struct Case
    {
        std::vector<std::pair<const char*, float>> mBefore;
        std::pair<const char*, float> mChange;
        std::string mRuns;
    };
    // For a split point of 0.5, keys 0..63 get colour 1 and 64..127 colour 6. Switching the split
    // or the bass off gives the keyboard colour 16 throughout. With the bass on, "Grey Keys" moves
    // the border from key 48 to key 60. Parameters a row does not name keep their value from the
    // rows before.
    const Case cases[] = {
        {{{"Split Mode", 1.0f}}, {"Split Point", 0.5f}, "1x64 6x64"},
        {{{"Split Mode", 1.0f}}, {"Split Point", 1.0f}, "1x127 6x1"},  // key 127, not 128
        {{{"Split Mode", 1.0f}}, {"Split Point", 0.0f}, "6x128"},
        {{{"Split Point", 0.5f}}, {"Split Mode", 0.0f}, "16x128"},
        {{{"Grey Keys", 0.0f}}, {"Bass On/Off", 1.0f}, "1x48 6x80"},
        {{{"Bass On/Off", 1.0f}}, {"Grey Keys", 1.0f}, "1x60 6x68"},
        {{{"Grey Keys", 1.0f}}, {"Bass On/Off", 0.0f}, "16x128"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mChange.first) + " " + std::to_string(c.mChange.second));
        for (const auto& [name, value] : c.mBefore)
            Preset(name, value);
        mNotifier.Clear();
        Set(c.mChange.first, c.mChange.second, 2);
        EXPECT_EQ(mNotifier.Runs(), c.mRuns);
    }

    // Other parameters leave the keys alone; without a notifier nothing is coloured, while
    // browsing still works.
    mNotifier.Clear();
    Set("Size", 1.0f);
    EXPECT_EQ(mNotifier.mColourCalls, 0);
    mController->SetNKSHostNotifier(nullptr);
    mPresets->mBrowseCalls.clear();
    Set("Split Point", 0.25f, 2);
    Set("Browse Preset", 1.0f, 5);
    EXPECT_EQ(mNotifier.mColourCalls, 0);
    EXPECT_EQ(mPresets->mBrowseCalls, std::vector<std::string>{"browse 1"});
}

TEST_F(BaseControllerModeKeysTest, MidiModesColourTheirRangesOverTheFirstPlayableNote)
{
    struct Case
    {
        float mMode, mLower, mUpper;
        const char* mChange;
        std::string mRuns;
    };
    // In "17x36 6x49 17x43" keys 0..35 have colour 17, 36..84 colour 6 and 85..127 colour 17
    // again. The splits are given in 129ths and mean a key one lower: 48/129 is key 47 and 72/129
    // key 71, which gives 36..46 colour 10, 47..70 colour 1 and 71..84 colour 6. With both at 1.0,
    // colour 10 ends at key 48, as it does for mode 0.5.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, "MIDI Mode", "17x36 6x49 17x43"},
        {1.0f, 0.0f, 0.0f, "MIDI Mode", "17x36 6x49 17x43"},
        {0.5f, 0.0f, 0.0f, "MIDI Mode", "17x36 10x13 17x79"},
        {0.75f, 0.0f, 0.0f, "MIDI Mode", "17x36 1x49 17x43"},
        {2.0f, 0.0f, 0.0f, "MIDI Mode", "16x128"},
        // Split mode: chords below the lower split, then the lower and upper parts.
        {0.25f, 48.0f / 129.0f, 72.0f / 129.0f, "Upper Split", "17x36 10x11 1x24 6x14 17x43"},
        {0.25f, 0.0f, 0.0f, "Lower Split", "17x36 6x49 17x43"},
        {0.25f, 1.0f, 1.0f, "MIDI Mode", "17x36 10x13 17x79"},
        // Another parameter's change repaints the mode but not the split.
        {0.25f, 48.0f / 129.0f, 72.0f / 129.0f, "Size", "17x128"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mMode) + " " + c.mChange);
        Preset("MIDI Mode", c.mMode);
        Preset("Lower Split", c.mLower);
        Preset("Upper Split", c.mUpper);
        mNotifier.Clear();
        // The value sent is the one already stored, so the reaction has to come without any
        // difference in value.
        Set(c.mChange, mController->GetParamFloatValue(static_cast<int32_t>(Id(c.mChange))), 2);
        EXPECT_EQ(mNotifier.Runs(), c.mRuns);
    }

    // The keys below the first playable note are painted on every reaction, before the mode.
    Preset("MIDI Mode", 0.75f);
    mNotifier.Clear();
    Set("FirstPlayableNote", 40.0f / 128.0f, 2);
    // The first playable note leaves no trace in the runs, because the mode paints over its 40
    // keys. That they were painted shows in the number of calls alone, which has to exceed 177:
    // the 128 keys of the keyboard plus the 49 of the mode's range.
    EXPECT_EQ(mNotifier.Runs(), "17x36 1x49 17x43");
    EXPECT_GT(mNotifier.mColourCalls, 128 + 49) << "keys 0..39, then the mode's whole keyboard";
}

}  // namespace
