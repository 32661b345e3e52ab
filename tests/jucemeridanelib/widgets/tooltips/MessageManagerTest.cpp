// The shared message manager built from its element: where it goes, the notification that
// scales with the root's height, the message window over the darkened root, the slots, the rules
// of the shared-components section, and the parameter-bound manager that asks the engine for
// the hovered parameter's help.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/tooltips/MessageManagerControlled.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"
#include "jucemeridanelib/widgets/tooltips/TextTooltipManager.h"

#include "jucemeridanelib/declarativeui/support/BoundWidget.h"

namespace {

using Meridane::JuceMeridaneLib::MessageManager;
using Meridane::JuceMeridaneLib::MessageManagerControlled;
using Meridane::JuceMeridaneLib::ParamId;
using Meridane::JuceMeridaneLib::ParamTooltipManager;
using Meridane::JuceMeridaneLib::RecordParameterTooltip;
using Meridane::JuceMeridaneLib::TextTooltipManager;
using Meridane::JuceMeridaneLib::Tooltip;
using Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled;
using Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder;
using namespace TarnixTest;

constexpr ParamId kInternal = 0x80000000u;
constexpr ParamId kHovered = kInternal + 16;  // the hovered index goes out
constexpr ParamId kHelp = kInternal + 15;     // the engine's text comes back
constexpr ParamId kCutoff = 7;
constexpr ParamId kResonance = 8;
constexpr ParamId kKey = kInternal + 98;
constexpr ParamId kMacroName = kInternal + 29;

// A 1000 x 700 root; the manager's template at (10, 650), 400 x 30, with a 15-pixel font.
const char* const kManager =
    R"(x="10" y="650" w="400" h="30" font="texgyreadventor-regular.otf" fontsize="15"
       text-color="FFE0E0E0" bg-color="FF202020" text-justify="l")";
const char* const kRoot = R"(x="0" y="0" w="1000" h="700")";

class MessageManagerTest : public WidgetBuilderTest
{
protected:
    bool BuildWith(const std::string& shared, const std::string& body = "")
    {
        return Build(Skin(body, "<sharedcomponents>" + shared + "</sharedcomponents>", "", kRoot));
    }

    MessageManager* Manager() const
    {
        return dynamic_cast<MessageManager*>(Component(UIBuilder::kMessageManagerName));
    }
};

TEST_F(MessageManagerTest, NotificationScalesWithTheRootHeight)
{
    ASSERT_TRUE(BuildWith("<messagemanager " + std::string(kManager) + "/>")) << LogText();
    MessageManager* manager = Manager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getParentComponent(), mRoot.get());
    EXPECT_TRUE(manager->isVisible());
    bool clicksOnItself = true;
    bool clicksOnChildren = false;
    manager->getInterceptsMouseClicks(clicksOnItself, clicksOnChildren);
    EXPECT_FALSE(clicksOnItself);
    EXPECT_TRUE(clicksOnChildren);
    EXPECT_FLOAT_EQ(manager->GetFontRatio(), 15.0f / 700.0f);
    SmartComponent& notification = manager->GetNotification();
    EXPECT_EQ(notification.getParentComponent(), mRoot.get());
    EXPECT_FALSE(notification.isVisible());

    manager->CallSlot<void(const std::string&)>("show-msg-notif", "Saved");
    EXPECT_TRUE(notification.isVisible());
    EXPECT_EQ(notification.GetText(), "Saved");
    EXPECT_EQ(notification.getBounds(), juce::Rectangle<int>(10, 650, 400, 30));
    EXPECT_FLOAT_EQ(notification.GetFont().getHeight(), 15.0f);
    EXPECT_EQ(notification.GetTextColour(), juce::Colour(0xFFE0E0E0u));

    // The editor is shown 1.5 times larger: the notification follows, the template does not.
    mRoot->setSize(1500, 1050);
    manager->ShowNotification("Loaded");
    EXPECT_EQ(notification.GetText(), "Loaded");
    EXPECT_EQ(notification.getBounds(), juce::Rectangle<int>(15, 975, 600, 45));
    EXPECT_FLOAT_EQ(notification.GetFont().getHeight(), 22.5f);
    EXPECT_EQ(manager->getBounds(), juce::Rectangle<int>(10, 650, 400, 30));
    // The height alone sets the scale.
    mRoot->setSize(1000, 1050);
    manager->ShowNotification("Taller");
    EXPECT_EQ(notification.getBounds(), juce::Rectangle<int>(15, 975, 600, 45));
    EXPECT_FLOAT_EQ(notification.GetFont().getHeight(), 22.5f);
    mRoot->setSize(1500, 700);
    manager->ShowNotification("Wider");
    EXPECT_EQ(notification.getBounds(), juce::Rectangle<int>(10, 650, 400, 30));
    EXPECT_FLOAT_EQ(notification.GetFont().getHeight(), 15.0f);

    // The timer step (a tooltip manager's hide, a click on the notification) takes it away.
    manager->HideNotification();
    EXPECT_FALSE(notification.isVisible());
    manager->ShowNotification("Again");
    Click(notification, {5.0f, 5.0f});
    EXPECT_FALSE(notification.isVisible());
}

TEST_F(MessageManagerTest, MessageWindowOpensOverTheDarkenedRoot)
{
    ASSERT_TRUE(BuildWith("<messagemanager " + std::string(kManager) + "/>")) << LogText();
    MessageManager& manager = *Manager();
    auto& window = manager.GetMessageWindow();
    EXPECT_EQ(window.getParentComponent(), mRoot.get());
    EXPECT_FALSE(window.isVisible());

    const std::string text = "Preset saved";
    manager.CallSlot<void(const std::string&)>("show-msg-window", text);
    const int textWidth = manager.GetNotification().GetFont().getStringWidth(text);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.GetText(), text);
    EXPECT_EQ(window.getWidth(), textWidth + 40);
    EXPECT_EQ(window.getHeight(), 15 + 46);
    EXPECT_EQ(window.getBounds().getCentre(), juce::Point<int>(500, 350));
    EXPECT_EQ(window.GetBackdrop().getBounds(), juce::Rectangle<int>(0, 0, 1000, 700));
    EXPECT_EQ(window.GetBackdrop().GetBackgroundColour().getARGB(), 0x7F000000u);
    // The text is drawn in the manager's colour over its background.
    const juce::Image image = PaintComponent(window);
    EXPECT_GT(CountNear(image, image.getBounds(), juce::Colour(0xFFE0E0E0u), 40), 10);

    // A click on the backdrop closes it.
    window.GetBackdrop().mouseDown(MouseEventAt(window.GetBackdrop(), {5.0f, 5.0f}, kLeftButton));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.GetBackdrop().isVisible());

    // A text wider than the editor: as wide as the editor.
    manager.ShowMessageWindow(std::string(400, 'W'));
    EXPECT_EQ(window.getWidth(), 1000);
    EXPECT_EQ(window.getX(), 0);
}

TEST_F(MessageManagerTest, PlacementAndTheRulesOfTheSection)
{
    // Into the named component, once the components exist.
    ASSERT_TRUE(BuildWith("<messagemanager parent=\"Footer\" " + std::string(kManager) + "/>",
                          R"(<label title="Footer" x="0" y="600" w="1000" h="100"/>)"))
        << LogText();
    EXPECT_EQ(Manager()->getParentComponent(), Component("Footer"));
    EXPECT_EQ(Manager()->GetRoot(), Component("Footer"));
    EXPECT_EQ(Manager()->GetNotification().getParentComponent(), Component("Footer"));

    struct Case
    {
        std::string mShared;
        std::string mError;
    };
    const std::string manager = "<messagemanager " + std::string(kManager);
    const Case cases[] = {
        {manager + " parent=\"Nowhere\"/>",
         "Couldn't find component Nowhere (parent of messagemanager)"},
        {"<text_tooltip/>" + manager + "/>",
         "Can't have both \"text_tooltip\" and \"messagemanager\"."},
        {"<tooltips/>", "sharedcomponent - Node not existing tooltips"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mShared);
        TearDown();
        SetUp();
        EXPECT_FALSE(BuildWith(c.mShared));
        EXPECT_NE(BuildError().find(c.mError), std::string::npos) << BuildError();
    }

    // Without the message manager's element nothing is shown and nothing is registered; a
    // manager not yet placed shows nothing.
    TearDown();
    SetUp();
    ASSERT_TRUE(BuildWith(""));
    EXPECT_EQ(Manager(), nullptr);
    MessageManager loose("Loose");
    loose.ShowNotification("Lost");
    loose.ShowMessageWindow("Lost");
    EXPECT_FALSE(loose.GetNotification().isVisible());
    EXPECT_FALSE(loose.GetMessageWindow().isVisible());
}

TEST_F(MessageManagerTest, TextTooltipsGoToTheNotificationOrTheBubbleThatReplacesIt)
{
    const std::string labels = R"(<label title="Filter" x="0" y="0" w="100" h="20"
                                         tooltip="Filter section"/>
                                  <label title="Plain" x="0" y="30" w="100" h="20"/>)";
    ASSERT_TRUE(BuildWith("<messagemanager " + std::string(kManager) + "/>", labels)) << LogText();
    auto* texts = dynamic_cast<TextTooltipManager*>(mBuilder->GetTextTooltipManager());
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(texts->GetDisplay(), Manager());
    EXPECT_TRUE(texts->IsRecorded(Component("Filter")));
    EXPECT_FALSE(texts->IsRecorded(Component("Plain")));
    EXPECT_NE(mBuilder->GetContext().mParamTooltipManager, nullptr);

    SmartComponent& filter = *Component("Filter");
    filter.mouseEnter(MouseEventAt(filter, {5.0f, 5.0f}));
    EXPECT_TRUE(Manager()->GetNotification().isVisible());
    EXPECT_EQ(Manager()->GetNotification().GetText(), "Filter section");
    filter.mouseExit(MouseEventAt(filter, {500.0f, 5.0f}));
    EXPECT_FALSE(Manager()->GetNotification().isVisible());

    // A text tooltip element after the manager: the text tooltips go to a bubble instead.
    TearDown();
    SetUp();
    ASSERT_TRUE(BuildWith("<messagemanager " + std::string(kManager) + "/><text_tooltip/>", labels))
        << LogText();
    texts = dynamic_cast<TextTooltipManager*>(mBuilder->GetTextTooltipManager());
    ASSERT_NE(texts, nullptr);
    auto* bubble = dynamic_cast<Tooltip*>(texts->GetDisplay());
    ASSERT_NE(bubble, nullptr);
    Component("Filter")->mouseEnter(MouseEventAt(*Component("Filter"), {5.0f, 5.0f}));
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->GetText(), "Filter section");
    EXPECT_FALSE(Manager()->GetNotification().isVisible());
}

// The exceptions to the parameter widgets' rule: a ribbon, a level meter, a text box bound to a
// parameter, a combo box with a panel of the skin and a tabbed group bound to a parameter
// neither record themselves for parameter help nor take part in MIDI learn (no controller
// label, no learn state), whatever their parameters allow; a knob beside them does both.
TEST_F(MessageManagerTest, SomeParameterWidgetsHaveNoParameterHelpAndNoMidiLearn)
{
    constexpr ParamId kLevel = 20;
    constexpr ParamId kText = 21;
    constexpr ParamId kChoice = 22;
    mModel.mParams[kLevel] = FakeParameter("Level", 0.5f, 0.5f);
    mModel.mParams[kText] = FakeParameter("Text", 0.0f, 0.0f, {}, {'A', '\0'}, true);
    mModel.mParams[kChoice] = FakeParameter("Choice", 0.0f, 0.0f, {"One", "Two"});
    for (auto& [id, parameter] : mModel.mParams)
        parameter.mMidiAssignable = true;
    ASSERT_TRUE(WritePng(mFolder / "cursor.png", Filled(20, 10, juce::Colours::white)));
    ASSERT_TRUE(Build(Skin(
        R"(<smartcomponent title="P" x="0" y="0" w="100" h="40" visible="0">
             <button title="P_Item1" x="0" y="0" w="100" h="20" bg-color="FF303030"/>
             <button title="P_Item2" x="0" y="20" w="100" h="20" bg-color="FF303030"/>
           </smartcomponent>
           <knob title="Knob" param="20" x="0" y="100" w="30" h="30" style="kVerticalBar"
                 bg-color="FF202020" fg-color="FFE08020"/>
           <ribbon title="Ribbon" param="20" image="cursor.png" x="40" y="100" w="200" h="10"/>
           <vumeter title="Meter" param="20" x="250" y="100" w="10" h="100"/>
           <textbox title="Name" param="21" editable="1" x="0" y="220" w="100" h="20"/>
           <combobox-custom title="Combo" param="22" custom-comp="P" x="0" y="300" w="80" h="20"
                            bg-color="FF202020"/>
           <button title="T0" x="100" y="300" w="20" h="10" istoggle="1" bg-color="FF202020"/>
           <button title="T1" x="120" y="300" w="20" h="10" istoggle="1" bg-color="FF202020"/>)",
        "<sharedcomponents><messagemanager " + std::string(kManager) + "/></sharedcomponents>",
        R"(<tabbed_group title="Tabs"><default param="22"/><controller control="T0"/>
           <controller control="T1"/></tabbed_group>)",
        kRoot)))
        << LogText();
    auto* params = mBuilder->GetContext().mParamTooltipManager;
    ASSERT_NE(params, nullptr);
    for (const char* name : {"Knob", "Ribbon", "Meter", "Name", "Combo"})
    {
        SCOPED_TRACE(name);
        SmartComponent* widget = Component(name);
        auto* binding = dynamic_cast<IViewControlled*>(widget);
        ASSERT_NE(binding, nullptr);
        const bool isKnob = std::string(name) == "Knob";
        EXPECT_EQ(params->IsRecorded(widget), isKnob);
        Meridane::JuceMeridaneLib::MidiAssignable* learn =
            binding->FindMidiAssignable(binding->GetParamIdFromIdx(0));
        EXPECT_EQ(learn->GetLabel() != nullptr, isKnob);
        learn->SetLearning(true);
        EXPECT_EQ(learn->IsMidiAssignable(), isKnob);
        learn->SetLearning(false);
    }
    auto* tabs = dynamic_cast<IViewControlled*>(mBuilder->GetComponentListener("Tabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->FindMidiAssignable(tabs->GetParamIdFromIdx(0))->GetLabel(), nullptr);
    EXPECT_EQ(Component("T0")->FindChildComponent("MidiCCLabel", false, -1), nullptr);
}

// Parameter help through the engine: the hovered parameter goes out on TOOLTIP_UPDATE, the
// engine's text comes back on TOOLTIP_TEXT.
class ControlledMessageManagerTest : public MessageManagerTest
{
protected:
    void SetUp() override
    {
        MessageManagerTest::SetUp();
        mModel.mParams[kHovered] = FakeParameter("TOOLTIP_UPDATE", 0.0f, 0.0f);
        mModel.mParams[kHelp] = FakeParameter("TOOLTIP_TEXT", 0.0f, 0.0f, {}, {}, true);
        mModel.mParams[kCutoff] = FakeParameter("Cutoff", 0.5f, 0.5f, {}, {}, false, "Hz");
        mModel.mParams[kCutoff].mEngineId = 57;
        mModel.mParams[kResonance] = FakeParameter("Resonance", 0.2f, 0.0f);
        mModel.mParams[kResonance].mEngineId = 58;
        // Names as the plug-in resolves them: its internal parameters carry the internal flag.
        mBuilder->GetContext().mParamIdFromName = [this](const std::string&,
                                                         const std::string& name, bool&) {
            for (const auto& param : mModel.mParams)
                if (param.second.mName == name)
                    return param.first;
            return static_cast<ParamId>(std::stoul(name));
        };
        mBuilder->AddComponentElement(
            "tip-fader",
            {[](Meridane::XmlNode* node, const std::string& title, UIBuilder& builder) {
                 using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
                 const UIBuilderContext& context = builder.GetContext();
                 const ParametersAttributes params = GetParametersAttributes(node, title, context);
                 auto widget =
                     std::make_unique<BoundWidget>(title, context.mParamControllerGenerator,
                                                   params.mId);
                 ApplyParameterAttributes(node, title, context, params, *widget);
                 RecordParameterTooltip(context, params, *widget, *widget);
                 return widget.release();
             },
             false});
    }

    static std::string Controlled(const std::string& out, const std::string& back)
    {
        return "<messagemanager " + std::string(kManager) + "><multiple_params param=\"" + out +
               "\"/><multiple_params param=\"" + back + "\"/></messagemanager>";
    }

    // The engine's answer to the index it was sent.
    void EngineAnswers(const std::string& text)
    {
        mModel.mParams[kHelp].mData.assign(text.begin(), text.end());
        mModel.mParams[kHelp].mData.push_back('\0');
        mModel.ForEachController(kHelp, [](FakeParameterController& c) { c.NotifyChanged(); });
    }

    std::vector<std::string> Published()
    {
        std::vector<std::string> published;
        for (const std::string& entry : mModel.TakeLog())
            if (entry.rfind("set " + std::to_string(kHovered), 0) == 0)
                published.push_back(entry);
        return published;
    }
};

TEST_F(ControlledMessageManagerTest, HoveredParameterGoesOutEvery20MsAndTheEngineTextComesBack)
{
    const std::string faders =
        R"(<tip-fader title="Cutoff" param="Cutoff" param-tooltip-name="Filter cutoff" x="0" y="0"
                      w="40" h="100"/>
           <tip-fader title="Reso" param="Resonance" x="50" y="0" w="40" h="100"/>
           <tip-fader title="Hidden" param="Resonance" param-tooltip="0" x="100" y="0" w="40" h="100"/>)";
    ASSERT_TRUE(BuildWith(Controlled("TOOLTIP_UPDATE", "TOOLTIP_TEXT"), faders)) << LogText();
    auto* manager = dynamic_cast<MessageManagerControlled*>(Manager());
    ASSERT_NE(manager, nullptr);
    auto* params = mBuilder->GetContext().mParamTooltipManager;
    ASSERT_NE(params, nullptr);
    EXPECT_TRUE(params->IsRecorded(Component("Cutoff")));
    EXPECT_FALSE(params->IsRecorded(Component("Hidden")));
    SmartComponent& cutoff = *Component("Cutoff");
    SmartComponent& notification = manager->GetNotification();
    mModel.TakeLog();

    // Entering and moving over the knob publish its engine index at each 20 ms step, the
    // first one 20 ms after the mouse arrived, for as long as it stays.
    cutoff.mouseEnter(MouseEventAt(cutoff, {5.0f, 5.0f}));
    cutoff.mouseMove(MouseEventAt(cutoff, {6.0f, 5.0f}));
    EXPECT_EQ(manager->GetHoveredIndex(), 57);
    EXPECT_TRUE(Published().empty());
    std::vector<std::string> published;
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    while (published.size() < 3 && juce::Time::getMillisecondCounter() - start < 10000)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        for (const std::string& entry : Published())
            published.push_back(entry);
        cutoff.mouseMove(MouseEventAt(cutoff, {7.0f, 5.0f}));
    }
    ASSERT_GE(published.size(), 3u);
    EXPECT_EQ(published, std::vector<std::string>(published.size(), "set 2147483664 57"));

    // The engine's text comes back after the tooltip name; other notifications wait.
    EngineAnswers("1.20 kHz");
    EXPECT_TRUE(notification.isVisible());
    EXPECT_EQ(notification.GetText(), "Filter cutoff : 1.20 kHz");
    manager->CallSlot<void(const std::string&)>("show-msg-notif", "Preset saved");
    EXPECT_EQ(notification.GetText(), "Filter cutoff : 1.20 kHz");

    // Leaving empties it; notifications are accepted again.
    cutoff.mouseExit(MouseEventAt(cutoff, {500.0f, 5.0f}));
    EXPECT_EQ(manager->GetHoveredIndex(), -1);
    EXPECT_EQ(notification.GetText(), "");
    manager->CallSlot<void(const std::string&)>("show-msg-notif", "Preset saved");
    EXPECT_EQ(notification.GetText(), "Preset saved");
    // A text arriving while nothing is hovered is not shown.
    EngineAnswers("0.70");
    EXPECT_EQ(notification.GetText(), "Preset saved");
    // With nothing hovered the timer step writes nothing and hides nothing.
    mModel.TakeLog();
    manager->timerCallback();
    EXPECT_TRUE(notification.isVisible());
    EXPECT_TRUE(Published().empty());
    // A tooltip manager's hide takes it away and writes no index.
    manager->HideNotification();
    EXPECT_FALSE(notification.isVisible());
    EXPECT_TRUE(Published().empty());

    // Another knob: its index goes out, its own name comes back.
    SmartComponent& reso = *Component("Reso");
    reso.mouseEnter(MouseEventAt(reso, {5.0f, 5.0f}));
    manager->timerCallback();
    EXPECT_EQ(Published(), (std::vector<std::string>{"set 2147483664 58"}));
    EngineAnswers("0.70");
    EXPECT_EQ(notification.GetText(), "Resonance : 0.70");
    // Back on it after leaving: the engine holds its index already, its text shows at once,
    // and the index goes on being written while it is hovered.
    reso.mouseExit(MouseEventAt(reso, {500.0f, 5.0f}));
    reso.mouseEnter(MouseEventAt(reso, {5.0f, 5.0f}));
    EXPECT_EQ(notification.GetText(), "Resonance : 0.70");
    manager->timerCallback();
    EXPECT_EQ(Published(), (std::vector<std::string>{"set 2147483664 58"}));
    // A tooltip manager's hide while it is hovered leaves its help and writes the index once.
    manager->HideNotification();
    EXPECT_TRUE(notification.isVisible());
    EXPECT_EQ(Published(), (std::vector<std::string>{"set 2147483664 58"}));

    // A widget without a parameter tooltip takes no part.
    reso.mouseExit(MouseEventAt(reso, {500.0f, 5.0f}));
    Component("Hidden")->mouseEnter(MouseEventAt(*Component("Hidden"), {5.0f, 5.0f}));
    EXPECT_EQ(manager->GetHoveredIndex(), -1);
}

TEST_F(ControlledMessageManagerTest, OnlyInternalParametersMayBeBound)
{
    // A host-visible parameter would hold the raw index to 0..1.
    EXPECT_FALSE(BuildWith(Controlled("Cutoff", "TOOLTIP_TEXT")));
    EXPECT_NE(BuildError().find("MessageManagerControlled binds only internal parameters: 7"),
              std::string::npos)
        << BuildError();
    EXPECT_TRUE(mModel.mCreated.empty());
}

TEST_F(ControlledMessageManagerTest, PlainManagerShowsTheParameterNameAndValue)
{
    ASSERT_TRUE(
        BuildWith("<messagemanager " + std::string(kManager) + "/>",
                  R"(<tip-fader title="Cutoff" param="Cutoff" x="0" y="0" w="40" h="100"/>)"))
        << LogText();
    SmartComponent& cutoff = *Component("Cutoff");
    SmartComponent& notification = Manager()->GetNotification();
    auto* params = mBuilder->GetContext().mParamTooltipManager;
    cutoff.mouseEnter(MouseEventAt(cutoff, {5.0f, 5.0f}));
    EXPECT_EQ(notification.GetText(), "Cutoff: 0.500000 Hz");
    // Refreshed every 50 ms while hovered: the value follows.
    mModel.SetFromHost(kCutoff, 0.25f);
    params->timerCallback();
    EXPECT_EQ(notification.GetText(), "Cutoff: 0.250000 Hz");
    EXPECT_TRUE(params->isTimerRunning());
    cutoff.mouseExit(MouseEventAt(cutoff, {500.0f, 5.0f}));
    EXPECT_FALSE(notification.isVisible());
    EXPECT_FALSE(params->isTimerRunning());
}

// Widgets the engine knows nothing of speak words: a key and the MIDI learn switch their name
// alone (no "KeyboardNote37: 0.000000"), a macro's name box its name and the name typed there,
// at once on hovering, after a click too; nothing goes out to the engine for them.
TEST_F(ControlledMessageManagerTest, WidgetsOutsideTheEngineShowTheirNameInWords)
{
    mModel.mParams[kKey] = FakeParameter("KeyboardNote37", 0.0f, 0.0f);
    mModel.mParams[kMacroName] =
        FakeParameter("Macro1Name", 0.0f, 0.0f, {}, {'W', 'o', 'b', '\0'}, true);
    ASSERT_TRUE(BuildWith(
        Controlled("TOOLTIP_UPDATE", "TOOLTIP_TEXT"),
        R"(<tip-fader title="Key" param="KeyboardNote37" param-tooltip-name="Keyboard" x="0" y="0" w="40" h="100"/>
           <tip-fader title="Name" param="Macro1Name" param-tooltip-name="Macro 1 name" x="50" y="0" w="40" h="100"/>)"))
        << LogText();
    SmartComponent& notification = Manager()->GetNotification();
    auto* params = mBuilder->GetContext().mParamTooltipManager;
    Published();
    struct Case
    {
        const char* mWidget;
        const char* mText;
    };
    for (const Case& c : {Case{"Key", "Keyboard"}, Case{"Name", "Macro 1 name: Wob"}})
    {
        SmartComponent& widget = *Component(c.mWidget);
        widget.mouseEnter(MouseEventAt(widget, {5.0f, 5.0f}));
        EXPECT_EQ(notification.GetText(), c.mText);
        EXPECT_TRUE(notification.isVisible());
        params->onSmartComponentClicked(&widget, MouseEventAt(widget, {5.0f, 5.0f}));
        EXPECT_EQ(notification.GetText(), c.mText);
        widget.mouseExit(MouseEventAt(widget, {500.0f, 5.0f}));
    }
    EXPECT_TRUE(Published().empty());
}

}  // namespace
