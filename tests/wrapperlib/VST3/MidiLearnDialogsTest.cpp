// The MIDI Control Setup dialog and the toolbar's configuration menu over the real edit
// controller connected to a real processor: every edit made in them (release, relative flag,
// range, save, delete, import, choice) leaves the processor with the controller's
// configurations, and a controller value from the host reaches the processor accordingly.
// Menus, choosers and dialogs are answered by a scripted runner.

#include "wrapperlib/VST3/ProcessorRig.h"

#include "wrapperlib/Controller/BaseController.h"
#include "wrapperlib/Editor/JucedUIBuilder.h"
#include "wrapperlib/VST3/JuceTestMessageThread.h"

#include "support/FileSizeLimit.h"

#include "jucemeridanelib/dialogs/MeridaneDialog.h"
#include "jucemeridanelib/dialogs/support/DialogTestSupport.h"
#include "jucemeridanelib/widgets/midilearn/MeridaneToolbarMidiConfig.h"
#include "jucemeridanelib/widgets/midilearn/ParamMidiAssignDialog.h"

#include <juce_events/juce_events.h>

#include <fstream>

using Meridane::JuceMeridaneLib::MeridaneToolbarMidiConfig;
using Meridane::JuceMeridaneLib::MidiConfigManager;
using Meridane::JuceMeridaneLib::ParamMidiAssignDialog;
using Meridane::JuceMeridaneLib::DeclarativeUI::FileChooserHolder;
using Meridane::JuceMeridaneLib::DeclarativeUI::FileChooserRequest;
using Meridane::JuceMeridaneLib::DeclarativeUI::FileChosen;
using Meridane::JuceMeridaneLib::DeclarativeUI::IModalDialog;
using Meridane::JuceMeridaneLib::DeclarativeUI::MenuEntry;
using Meridane::WrapperLib::BaseController;
using Meridane::WrapperLib::ParamID;
using Meridane::WrapperLib::ParamValue;
using TarnixTest::ClickButtonText;
using TarnixTest::ProcessorTest;
using TarnixTest::TypeInto;

namespace {

// The runner of these tests, which also answers file choosers.
class Runner : public TarnixTest::ScriptedMenuRunner
{
public:
    // Answers at once, inside the call, so a menu flow that asks for a file has finished by the
    // time ShowConfigMenu returns. The request is kept first, so a test can check its patterns and
    // whether it was for saving.
    void ChooseFile(const FileChooserRequest& request, FileChooserHolder&, FileChosen done) override
    {
        mRequests.push_back(request);
        done(mFile);
    }
    // Stays set until a test changes it, so a later chooser gets the same file again. While unset,
    // done receives an empty optional instead of a path.
    std::optional<std::string> mFile;
    std::vector<FileChooserRequest> mRequests;
};

// Builds both halves, joins them, then builds the widgets on the controller. The destructor undoes
// this in reverse, and the order matters because the builder and the widgets are made from raw
// pointers and references to what was built before them.
class MidiLearnDialogsTest : public ProcessorTest
{
protected:
    MidiLearnDialogsTest()
    {
        Start();
        mController =
            Steinberg::owned(new BaseController(Meridane::WrapperLib::ControllerServices(),
                                                TarnixTest::kTestProduct));
        mController->SetMessageThread(std::make_shared<TarnixTest::JuceTestMessageThread>());
        EXPECT_EQ(mController->initialize(&mHostContext), Steinberg::kResultOk);
        // Each half is told of the other, so messages can travel both ways. Both links are undone
        // separately in the destructor, before the controller is terminated.
        mController->connect(mProcessor);
        mProcessor->connect(mController);
        // The first of the helper parameters that stand for MIDI controllers. Helper() counts from
        // here, so it has to be read after initialize.
        mFirst = mController->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
        mRoot = std::make_unique<Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent>("Root");
        mBuilder = std::make_unique<Meridane::WrapperLib::JucedUIBuilder>(
            mController.get(), mController.get(), nullptr, nullptr, mRoot.get(),
            &mController->GetParamDescProxy(), 0);
        mDialog = ParamMidiAssignDialog::Create(nullptr, mController.get(), *mBuilder);
        mToolbar = std::unique_ptr<MeridaneToolbarMidiConfig>(
            MeridaneToolbarMidiConfig::Create(ToolbarNode(), "MidiConfig", *mBuilder));
        mToolbar->setSize(120, 24);
        mCutoff = static_cast<ParamID>(Id("Cutoff"));
    }
    // Members would otherwise be destroyed only after this body, when the controller has already
    // been terminated and released. The widgets go first, then the builder they were made with,
    // then the root component the builder was given.
    ~MidiLearnDialogsTest() override
    {
        mToolbar.reset();
        mDialog.reset();
        mBuilder.reset();
        mRoot.reset();
        mProcessor->disconnect(mController);
        mController->disconnect(mProcessor);
        mController->terminate();
        mController = nullptr;
    }

    // Text and document are members and not locals, because the returned node belongs to the
    // document and must still exist while Create reads it. The extension attribute set here is
    // what FilePattern() is checked against later.
    Meridane::XmlNode* ToolbarNode()
    {
        mToolbarXml = "<toolbar_midiconfig extension=\"prefmidi.xml\"/>";
        mToolbarDocument.parse<0>(mToolbarXml.data());
        return mToolbarDocument.first_node();
    }

    // Plays the host's part towards both halves: the controller gets the value directly, the
    // processor gets it as a parameter change in the next processed block. Leaving out either step
    // would let the two drift apart.
    void HostMoves(ParamID inId, double inValue)
    {
        EXPECT_EQ(mController->setParamNormalized(inId, inValue), Steinberg::kResultOk);
        mHost.Changes().AddPoint(inId, 0, inValue);
        Play();
        // The editor's next frame shows it.
        mController->FlushWidgetChanges();
    }
    // Each channel has a run of 130 helpers: controllers 0 to 127, then aftertouch at 128 and
    // pitch-bend at 129. Channels count from 0, so controller 20 on channel 2 is mFirst + 2 * 130
    // + 20 = mFirst + 280.
    ParamID Helper(int inCC, int inChannel) const
    {
        return static_cast<ParamID>(mFirst + inChannel * 130 + inCC);
    }
    float OnProcessor(ParamID inId)
    {
        return mProcessor->GetParamFloatValue(static_cast<int32_t>(inId));
    }
    // 1.0 switches MIDI learn on and 0.0 switches it off. The flush hands the change to the
    // widgets, so a test can check them straight after the call.
    void SetLearn(float inOn)
    {
        ParamValue value;
        value.SetFloat(inOn);
        mController->SetParamFromX(2, BaseController::kParamIdMidiAssign, value);
        mController->FlushWidgetChanges();
    }
    // MIDI learn on, the parameter picked, the controller moved: learnt on the controller.
    void Learn(ParamID inId, int inCC, int inChannel)
    {
        // Learn mode is still on when this helper returns. Callers that next want the controller
        // to move the parameter call SetLearn(0.0f) first.
        SetLearn(1.0f);
        mController->SetLastSelectedParameterId(static_cast<int32_t>(inId), false, nullptr);
        HostMoves(Helper(inCC, inChannel), 0.3);
    }
    // The equal name lists show that neither side has a configuration the other lacks, so looping
    // over the controller's is enough. Contents are compared byte for byte, which works only while
    // a configuration holds its data in itself: with a pointer member, this would compare
    // addresses.
    void ExpectSameConfigurations()
    {
        EXPECT_EQ(mController->GetCurrentConfigName(), mProcessor->GetCurrentConfigName());
        EXPECT_EQ(mController->GetConfigNames(), mProcessor->GetConfigNames());
        for (const auto& config : mController->GetConfigs())
            EXPECT_EQ(0,
                      std::memcmp(&config, &mProcessor->GetConfig(config.GetName()), sizeof config))
                << config.GetName();
    }
    // Fills in the dialog's texts and controls for the parameter. Tests that look at visibility
    // call OpenComponent themselves.
    void Open(ParamID inId)
    {
        mDialog->SetParamId(static_cast<int>(inId));
        mDialog->UpdateAssignmentText();
    }
    // Stores a configuration with no assignments of its own. The name is set inside it as well as
    // passed as the key, because ExpectSameConfigurations looks configurations up by the name they
    // carry.
    void Store(const std::string& inName)
    {
        Meridane::JuceMeridaneLib::MidiAssignmentConfig config;
        config.SetName(inName);
        mController->StoreConfig(inName, config);
    }
    std::string Text(juce::Label& inLabel) { return inLabel.getText().toStdString(); }

    // Declared before the components, so JUCE is initialised before the constructor body creates
    // them and is shut down after they have been destroyed.
    juce::ScopedJuceInitialiser_GUI mJuce;
    Steinberg::IPtr<BaseController> mController;
    int32_t mFirst = -1;
    ParamID mCutoff = 0;
    std::unique_ptr<Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent> mRoot;
    std::unique_ptr<Meridane::WrapperLib::JucedUIBuilder> mBuilder;
    std::unique_ptr<ParamMidiAssignDialog> mDialog;
    std::string mToolbarXml;
    Meridane::XmlDocument mToolbarDocument;
    std::unique_ptr<MeridaneToolbarMidiConfig> mToolbar;
    Runner mRunner;
};

TEST_F(MidiLearnDialogsTest, TheDialogDescribesTheControllerOfTheCurrentConfiguration)
{
    struct Case
    {
        int mCC;
        int mChannel;
        const char* mText;
    };
    // Channels count from 0 in the calls and from 1 in the text, so channel 15 reads "Ch 16".
    // Numbers 128 and 129 are shown by name, without a channel.
    for (const Case& c : {Case{74, 0, "CC# 74, Ch 1"}, Case{1, 15, "CC# 1, Ch 16"},
                          Case{129, 1, "Pitch-bend"}, Case{128, 0, "Aftertouch"}})
    {
        mController->SetMIDICCAssigned(static_cast<int>(mCutoff), -1, -1);
        mController->SetMIDICCAssigned(static_cast<int>(mCutoff), c.mCC, c.mChannel);
        Open(mCutoff);
        EXPECT_EQ(Text(mDialog->GetAssignLabel()), "ASSIGNED TO:");
        EXPECT_EQ(Text(mDialog->GetControllerLabel()), c.mText);
        EXPECT_EQ(Text(mDialog->GetParamNameLabel()), "Cutoff");
        EXPECT_TRUE(mDialog->GetUnassignButton().isEnabled());
        EXPECT_TRUE(mDialog->GetMaxSlider().isEnabled());
        // A new assignment covers the range up to 1.0 and is not relative.
        EXPECT_DOUBLE_EQ(mDialog->GetMaxSlider().getValue(), 1.0);
        EXPECT_FALSE(mDialog->GetRelativeToggle().getToggleState());
    }
    // Nothing in the current configuration: grey, disabled, ticked.
    mController->SetMIDICCAssigned(static_cast<int>(mCutoff), -1, -1);
    // The label is read again only through Open, so the release made just before has to be
    // followed by this call.
    Open(mCutoff);
    EXPECT_EQ(Text(mDialog->GetAssignLabel()), "UNASSIGNED");
    EXPECT_EQ(Text(mDialog->GetControllerLabel()), "");
    for (juce::Label* label :
         {&mDialog->GetAssignLabel(), &mDialog->GetMinLabel(), &mDialog->GetMaxLabel()})
        EXPECT_EQ(label->findColour(juce::Label::textColourId),
                  juce::Colour(ParamMidiAssignDialog::kGreyText));
    EXPECT_FALSE(mDialog->GetUnassignButton().isEnabled());
    EXPECT_FALSE(mDialog->GetMinSlider().isEnabled());
    EXPECT_FALSE(mDialog->GetMaxSlider().isEnabled());
    EXPECT_DOUBLE_EQ(mDialog->GetMinSlider().getValue(), 0.0);
    EXPECT_DOUBLE_EQ(mDialog->GetMaxSlider().getValue(), 1.0);
    EXPECT_FALSE(mDialog->GetRelativeToggle().isEnabled());
    EXPECT_TRUE(mDialog->GetRelativeToggle().getToggleState());
}

TEST_F(MidiLearnDialogsTest, RangeRelativeAndReleaseReachTheProcessorAtOnce)
{
    Learn(mCutoff, 74, 0);
    Open(mCutoff);
    ASSERT_EQ(Text(mDialog->GetControllerLabel()), "CC# 74, Ch 1");
    // With learn off, the moves below act as values for Cutoff instead of assigning a controller.
    SetLearn(0.0f);

    // MAX to 0.5: the processor maps the controller over the new range without a reload.
    mDialog->GetMaxSlider().setValue(0.5, juce::sendNotificationSync);
    HostMoves(Helper(74, 0), 1.0);
    // The controller at its top, 1.0, has to land on the new maximum, 0.5. The tolerance is one
    // 127th of the range, about 0.004, which is one step of a 7-bit controller.
    EXPECT_NEAR(OnProcessor(mCutoff), 0.5f, 0.5f / 127.0f);
    EXPECT_NEAR(mController->GetParamFloatValue(static_cast<int32_t>(mCutoff)), 0.5f,
                0.5f / 127.0f);
    ExpectSameConfigurations();

    // Is Relative, as clicked.
    ClickButtonText(*mDialog, "Is Relative");
    EXPECT_TRUE(mProcessor->IsControllerRelative(74, 0));
    EXPECT_TRUE(mController->IsControllerRelative(74, 0));

    // UNASSIGN: the processor stops answering the controller.
    const float before = OnProcessor(mCutoff);
    ClickButtonText(*mDialog, "UNASSIGN");
    int cc = 0, channel = 0;
    EXPECT_EQ(mProcessor->FindControllerForParam(static_cast<int>(mCutoff), cc, channel), -1);
    EXPECT_EQ(Text(mDialog->GetAssignLabel()), "UNASSIGNED");
    // The controller last stood at 1.0, so a move to 0.1 would change Cutoff if the processor
    // still answered it.
    HostMoves(Helper(74, 0), 0.1);
    EXPECT_FLOAT_EQ(OnProcessor(mCutoff), before);
    // The record published was the release of that parameter.
    const auto published =
        mDialog->GetParameterController(BaseController::kParamIdMidiAssignmentChanged)
            ->GetDataValue();
    // Decoding is asserted, so the fields below are not read from a record that failed to parse.
    Meridane::JuceMeridaneLib::MidiAssignmentChange change;
    ASSERT_TRUE(Meridane::JuceMeridaneLib::MidiAssignmentChange::FromBytes(
        published.mData, static_cast<std::size_t>(published.mSize), change));
    EXPECT_EQ(change.mParamId, static_cast<int32_t>(mCutoff));
    EXPECT_EQ(change.mController, -1);
    EXPECT_EQ(change.mChannel, -1);
    // The flag was switched on by the click above, yet the release record carries it cleared,
    // along with -1 for controller and channel.
    EXPECT_EQ(change.mRelative, 0u);
}

TEST_F(MidiLearnDialogsTest, TheDialogFollowsLearningAndClosesWhenLearnGoesOff)
{
    SetLearn(1.0f);
    Open(mCutoff);
    // Shown here so that switching learn off below has an open dialog to close.
    mDialog->OpenComponent("");
    ASSERT_EQ(Text(mDialog->GetAssignLabel()), "UNASSIGNED");
    // The next controller moved is learnt and the open dialog follows.
    mController->SetLastSelectedParameterId(static_cast<int32_t>(mCutoff), false, nullptr);
    HostMoves(Helper(20, 2), 0.4);
    EXPECT_EQ(Text(mDialog->GetControllerLabel()), "CC# 20, Ch 3");
    SetLearn(0.0f);
    EXPECT_FALSE(mDialog->isVisible());
    // Switching learn on does not open it.
    SetLearn(1.0f);
    EXPECT_FALSE(mDialog->isVisible());
}

TEST_F(MidiLearnDialogsTest, TheMenuListsTheConfigurationsWithTheCurrentOneTicked)
{
    struct Case
    {
        std::vector<std::string> mNames;
        std::string mCurrent;
    };
    // Both cases share one fixture and stored configurations stay, so the empty case has to run
    // first.
    for (const Case& c : {Case{{}, ""}, Case{{"Live", "Studio"}, "Studio"}})
    {
        for (const std::string& name : c.mNames)
            Store(name);
        mController->SetCurrentConfig(c.mCurrent);
        const auto menu = mToolbar->BuildMenu();
        std::vector<std::string> texts;
        for (const MenuEntry& entry : menu.mEntries)
            texts.push_back(entry.mText);
        // The fixed part takes entries 0 to 6, with empty texts at 3 and 6 between the groups.
        // Configurations follow from entry 7.
        std::vector<std::string> expected = {"MIDI Controller Configs",
                                             "Save Current Config... ",
                                             "Delete Current Config",
                                             "",
                                             "Import Config",
                                             "Export Current Config",
                                             ""};
        expected.insert(expected.end(), c.mNames.begin(), c.mNames.end());
        EXPECT_EQ(texts, expected);
        // With no configuration there is nothing to delete or export, so entries 2 and 5 are
        // disabled.
        const bool any = !c.mNames.empty();
        EXPECT_EQ(menu.mEntries[2].mEnabled, any);
        EXPECT_EQ(menu.mEntries[5].mEnabled, any);
        for (std::size_t i = 0; i < c.mNames.size(); ++i)
        {
            // Ids continue from 5 while positions start at 7: "Live" is entry 7 with id 5,
            // "Studio" is entry 8 with id 6 and carries the tick.
            EXPECT_EQ(menu.mEntries[7 + i].mId, 5 + static_cast<int>(i));
            EXPECT_EQ(menu.mEntries[7 + i].mTicked, c.mNames[i] == c.mCurrent);
        }
        EXPECT_EQ(menu.mStandardItemHeight, 12);
    }
    EXPECT_EQ(mToolbar->FilePattern(), "*.prefmidi.xml");
}

TEST_F(MidiLearnDialogsTest, EveryMenuFlowLeavesControllerAndProcessorAlike)
{
    Learn(mCutoff, 74, 0);
    SetLearn(0.0f);

    // Save under a new name.
    mRunner.ChooseId(MeridaneToolbarMidiConfig::kSaveId);
    // The script stands in for the user while the dialog is up. It and the menu choice stay in
    // force until replaced, which is why the second save below sets only a new script.
    mRunner.mDialogScript = [](IModalDialog& d) {
        TypeInto(d.GetDialogComponent(), "midiconfig", "Live");
        ClickButtonText(d.GetDialogComponent(), "Ok");
    };
    mToolbar->ShowConfigMenu();
    EXPECT_EQ(mController->GetCurrentConfigName(), "Live");
    ExpectSameConfigurations();

    // Save over it: Ok asks, Overwrite stores the copy and keeps it current.
    mController->SetMIDICCAssigned(static_cast<int>(mCutoff), 20, 1);
    mRunner.mDialogScript = [](IModalDialog& d) {
        TypeInto(d.GetDialogComponent(), "midiconfig", "Live");
        ClickButtonText(d.GetDialogComponent(), "Ok");
        // Ok on a name already in use must leave the dialog open, so there is no close result
        // until Overwrite is clicked.
        EXPECT_FALSE(d.GetCloseResult().has_value());
        ClickButtonText(d.GetDialogComponent(), "Overwrite");
    };
    mToolbar->ShowConfigMenu();
    // The unnamed entry is the configuration that held the learnt assignment before the first
    // save. Saving over "Live" adds no third name.
    EXPECT_EQ(mController->GetConfigNames(), (std::vector<std::string>{"", "Live"}));
    EXPECT_EQ(mController->GetCurrentConfigName(), "Live");
    // Controller 20 was assigned after the first save, so finding it under "Live" on the processor
    // shows that the stored copy was replaced there too.
    EXPECT_EQ(mProcessor->GetConfig("Live").GetAssignedParamId(20, 1), static_cast<int>(mCutoff));
    ExpectSameConfigurations();

    // Import a file: its configuration joins the list and becomes current.
    {
        // A separate manager writes the file, so the controller under test knows nothing of
        // "Imported" until it reads it.
        MidiConfigManager other;
        Meridane::JuceMeridaneLib::MidiAssignmentConfig config;
        config.SetName("Imported");
        config.SetAssignment(7, 0, static_cast<int>(mCutoff));
        other.StoreConfig("Imported", config);
        other.SetCurrentConfig("Imported");
        ASSERT_TRUE(other.SaveMIDIConfigs(mResources / "fixture.prefmidi.xml", ""));
    }
    mRunner.ChooseId(MeridaneToolbarMidiConfig::kImportId);
    mRunner.mFile = mResources / "fixture.prefmidi.xml";
    mToolbar->ShowConfigMenu();
    EXPECT_EQ(mRunner.mRequests.back().mPatterns, "*.prefmidi.xml");
    EXPECT_EQ(mController->GetCurrentConfigName(), "Imported");
    ExpectSameConfigurations();
    HostMoves(Helper(7, 0), 0.25);
    // The imported assignment leaves the range at its default, so 0.25 arrives unscaled.
    EXPECT_FLOAT_EQ(OnProcessor(mCutoff), 0.25f);

    // A file that is no configuration is refused with a message; nothing changes.
    std::ofstream(mResources / "broken.prefmidi.xml") << "<midiconfigs><midiconfig";
    // The menu choice is still Import; only the file changes.
    mRunner.mFile = mResources / "broken.prefmidi.xml";
    std::vector<juce::String> messages;
    mRunner.mDialogScript = [&messages](IModalDialog& d) {
        messages.push_back(
            dynamic_cast<Meridane::JuceMeridaneLib::MeridaneDialog&>(d.GetDialogComponent())
                .GetDescriptionLabel()
                .getText());
        ClickButtonText(d.GetDialogComponent(), "Ok");
    };
    mToolbar->ShowConfigMenu();
    // The script runs for each dialog shown, so one entry means the refusal was reported exactly
    // once.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(mController->GetCurrentConfigName(), "Imported");
    ExpectSameConfigurations();

    // Choose the first one again.
    mRunner.ChooseText("Live");
    mToolbar->ShowConfigMenu();
    EXPECT_EQ(mController->GetCurrentConfigName(), "Live");
    ExpectSameConfigurations();

    // Delete them all, the current one each time; the last deletion leaves no configuration.
    mRunner.ChooseId(MeridaneToolbarMidiConfig::kDeleteId);
    mRunner.mDialogScript = [](IModalDialog& d) { ClickButtonText(d.GetDialogComponent(), "Ok"); };
    // Three configurations exist here: the unnamed one, "Live" and "Imported". The loop expects 2,
    // 1 and 0 to remain, and then --left wraps from 0 to the largest size_t, which ends it.
    for (std::size_t left = 2; left != static_cast<std::size_t>(-1); --left)
    {
        mToolbar->ShowConfigMenu();
        EXPECT_EQ(mController->GetMidiConfigNb(), left);
        ExpectSameConfigurations();
    }
    EXPECT_EQ(mProcessor->GetMidiConfigNb(), 0u);
}

TEST_F(MidiLearnDialogsTest, ExportKeepsTheChosenFileWhenTheWriteFails)
{
    Store("Live");
    mController->SetCurrentConfig("Live");
    const std::string target = mResources / "mine.prefmidi.xml";
    // Far longer than the 100 bytes allowed below, so a file cut short or partly overwritten could
    // not compare equal.
    const std::string old(4096, 'x');
    // The temporary stream closes at the end of this statement, so the old content is complete on
    // disk before the limit applies.
    std::ofstream(target) << old;
    mRunner.ChooseId(MeridaneToolbarMidiConfig::kExportId);
    mRunner.mFile = target;

    // Files may not grow beyond 100 bytes: the new file cannot be written.
    {
        const TarnixTest::ScopedFileSizeLimit small(100);
        // Without the limit in force the export would succeed, and the comparison with the old
        // content would test nothing.
        ASSERT_TRUE(small.IsHeld());
        mToolbar->ShowConfigMenu();
    }
    // The limit ended with the block above, so it does not affect the second export.
    EXPECT_TRUE(mRunner.mRequests.back().mForSaving);
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), old);

    // Written: the file now holds the current configuration alone.
    mToolbar->ShowConfigMenu();
    // A fresh manager starts without the controller's configurations, so the names it reports come
    // from the file.
    MidiConfigManager reader;
    EXPECT_TRUE(reader.LoadMIDIConfigsFromFile(target));
    EXPECT_EQ(reader.GetConfigNames(), std::vector<std::string>{"Live"});
}

}  // namespace
