// The product's skin in a real window, with the mouse moved over it as a person would: its help
// line shows the hovered control's name in words (the skin's "param-tooltip-name"), ": " and
// its value as shown, then its line of help; a section header's description, and nothing once
// the mouse has left; a click on a combo box clears it while its list opens. Every
// parameter-bound widget of the skin (the real knobs, faders and switches) takes part, and
// hovered one by one on every page none shows an internal name (a parameter's name such as
// "CutOff", "Amount Mod0" or "KeyboardNote37") or an unlabelled raw number.
//
// The controller's own macro target selectors are plain stand-ins here (their text tooltips
// show all the same).

#include "jucemeridanelib/PresetWidgets/PresetWidgetElements.h"
#include "jucemeridanelib/widgets/WidgetElements.h"
#include "jucemeridanelib/widgets/support/ProductSkinSupport.h"
#include "jucemeridanelib/widgets/tooltips/MessageManager.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "jucemeridanelib/declarativeui/support/BuilderTestSupport.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

namespace {

constexpr ParamId kInternal = 0x80000000u;
constexpr ParamId kSize = kInternal + 3;
constexpr ParamId kCutoff = 3;
// Where the product's parameters go, clear of the ids above and of the names the skin alone has.
constexpr ParamId kProductIdShift = 10000;

// Delivers every message queued so far, then serves the loop for `milliseconds`. A mouse event
// queues a fake move of JUCE's; on a loaded machine a plain wait may end before it is delivered,
// and the move then lands after the test's next event.
void Dispatch(int milliseconds)
{
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([delivered] { *delivered = true; });
    for (int slice = 0; slice < 1000 && !*delivered; ++slice)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// The parameter-bound widgets under a component.
void CollectBound(juce::Component& parent, std::vector<SmartComponent*>& bound)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* widget = dynamic_cast<SmartComponent*>(child))
            if (dynamic_cast<DeclarativeUI::IViewControlled*>(widget) != nullptr)
                bound.push_back(widget);
        CollectBound(*child, bound);
    }
}

class ProductHelpLineTest : public TarnixTest::BuilderTest
{
protected:
    void SetUp() override
    {
        BuilderTest::SetUp();
        // The skin's sources with the fonts and pictures the build makes.
        namespace fs = std::filesystem;
        const fs::path sources = fs::path(TARNIX_SOURCE_DIR) / "resources";
        const fs::path built = fs::path(TARNIX_BINARY_DIR) / "resources";
        fs::create_directory_symlink(sources / "gui", fs::path(mFolder.Path()) / "gui");
        for (const char* folder : {"fonts", "1x", "2x"})
            fs::create_directory_symlink(built / folder, fs::path(mFolder.Path()) / folder);
        fs::copy_file(sources / "Tarnix3_gui.xml", fs::path(mFolder.Path()) / "Tarnix3_gui.xml");
        Meridane::CSingleton<MeridaneImageManager>::GetInstance()->SetImageSizeName("1x");

        // The product skin's browser panels want a preset manager: one without a library.
        mNoLibrary = std::make_unique<TarnixTest::NoLibraryPresets>(*mRoot);
        mBuilder = std::make_unique<TarnixTest::TestUIBuilder>(mRoot.get(), mModel, nullptr, 0,
                                                               mNoLibrary->mPresets);
        AddStandardWidgetElements(*mBuilder);
        AddPresetWidgetElements(*mBuilder);
        TarnixTest::AddProductBrowserElements(*mBuilder);
        TarnixTest::StandInForTheEditorsRoot(*mRoot);
        // The interface size at 1x, one item per resolution of the skin, as the product has it.
        mModel.mParams[kSize] = TarnixTest::FakeParameter("Size", 0.0f, 0.0f, {"1x", "2x"});
        // The product's own display name, which the help line must not show.
        mModel.mParams[kCutoff] = TarnixTest::FakeParameter("CUT_OFF", 0.5f, 0.5f);
        mModel.mParams[kCutoff].mDisplayName = "CutOff";
        mModel.mParams[kCutoff].mEngineId = 26;
        // The product's other parameters, with their item lists, each at its own id moved by
        // kProductIdShift (runs of numbered parameters keep their consecutive ids).
        TarnixTest::FakeParameterModel product;
        for (const auto& [name, productId] : TarnixTest::LoadProductParameters(product))
        {
            const bool taken =
                std::any_of(mModel.mParams.begin(), mModel.mParams.end(),
                            [&name = name](const auto& p) { return p.second.mName == name; });
            if (!taken)
                mModel.mParams[productId + kProductIdShift] = product.mParams.at(productId);
        }
        // Every other name becomes a parameter of its own, internal when the skin says so.
        mBuilder->GetContext().mParamIdFromName = [this](const std::string&,
                                                         const std::string& name, bool& internal) {
            for (const auto& param : mModel.mParams)
                if (param.second.mName == name)
                    return param.first;
            const ParamId id = (internal ? kInternal : 0u) + mNextId++;
            mModel.mParams[id] = TarnixTest::FakeParameter(name, 0.5f, 0.5f);
            mModel.mParams[id].mEngineId = static_cast<int>(id & ~kInternal);
            return id;
        };
        // The controller's own element, which these tests do not build.
        mBuilder->mCustom = [](Meridane::XmlNode* node, const std::string& title) {
            return std::string(node->name(), node->name_size()) == "param-selector"
                       ? new SmartComponent(title)
                       : nullptr;
        };
    }

    void TearDown() override
    {
        mRoot->removeFromDesktop();
        BuilderTest::TearDown();
    }

    // The mouse moved to a point of the root, as the window system reports it.
    void MoveMouseTo(juce::Point<int> at)
    {
        mTime += 100;
        juce::Desktop::setMousePosition(mRoot->localPointToGlobal(at));
        mRoot->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                                           at.toFloat(), {},
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, mTime);
        Dispatch(10);
    }
    // A press and a release of the left button at a point of the root.
    void ClickAt(juce::Point<int> at)
    {
        for (const juce::ModifierKeys buttons :
             {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
        {
            mTime += 100;
            mRoot->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                                               at.toFloat(), buttons,
                                               juce::MouseInputSource::defaultPressure,
                                               juce::MouseInputSource::defaultOrientation, mTime);
            Dispatch(10);
        }
    }
    juce::Point<int> CentreOf(const std::string& name)
    {
        SmartComponent* component = Component(name);
        return component == nullptr
                   ? juce::Point<int>()
                   : mRoot->getLocalPoint(component, component->getLocalBounds().getCentre());
    }

    // Shows one lower page (1 to 5), as its tab does.
    void ShowPage(int page)
    {
        for (int i = 1; i <= 5; ++i)
            Component("PageBody" + std::to_string(i))->setVisible(i == page);
    }

    ParamId mNextId = 100;
    juce::int64 mTime = juce::Time::currentTimeMillis();
    std::unique_ptr<TarnixTest::NoLibraryPresets> mNoLibrary;
};

TEST_F(ProductHelpLineTest, HoveredKnobAndSectionHeaderInTheHelpLine)
{
    ASSERT_TRUE(mBuilder->BuildUI(mFolder / "Tarnix3_gui.xml", "", false)) << LogText();
    ASSERT_EQ(mRoot->getWidth(), 1280);
    ASSERT_EQ(mRoot->getHeight(), 936);
    auto* helpLine = dynamic_cast<MessageManager*>(Component(UIBuilder::kMessageManagerName));
    ASSERT_NE(helpLine, nullptr);

    // Every bound widget has its parameter help.
    ParamTooltipManager* params = mBuilder->GetContext().mParamTooltipManager;
    ASSERT_NE(params, nullptr);
    std::vector<SmartComponent*> bound;
    CollectBound(*mRoot, bound);
    ASSERT_GT(bound.size(), 100u);
    for (SmartComponent* widget : bound)
        EXPECT_TRUE(params->IsRecorded(widget) ||
                    !dynamic_cast<DeclarativeUI::IViewControlled*>(widget)->GetShowParamTooltip())
            << widget->getName();

    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    ASSERT_NE(mRoot->getPeer(), nullptr);
    Dispatch(100);

    // Over the cutoff knob: its name in words, ": " and its value as shown, in the strip along
    // the bottom under the sections, followed by the knob's line of help.
    const std::string kCutoffHelp = std::string(kHelpTextSeparator) +
                                    "Cutoff frequency of the low-pass filter: lower is darker";
    SmartComponent& notification = helpLine->GetNotification();
    auto* cutoff = dynamic_cast<DeclarativeUI::IViewControlled*>(Component("FilterCutoff"));
    ASSERT_NE(cutoff, nullptr);
    MoveMouseTo({640, 20});
    MoveMouseTo(CentreOf("FilterCutoff"));
    const std::string value = cutoff->GetParamDisplayText(kCutoff);
    EXPECT_EQ(notification.GetText(), "Cutoff: " + value + kCutoffHelp);
    EXPECT_TRUE(notification.isShowing());
    EXPECT_EQ(notification.getBounds(), juce::Rectangle<int>(24, 800, 1232, 16));
    ASSERT_NE(Component("HelpLineStrip"), nullptr);
    EXPECT_TRUE(Component("HelpLineStrip")->getBounds().contains(notification.getBounds()));
    // Turning it: the text follows the value at the next refresh.
    mModel.SetFromHost(kCutoff, 0.75f);
    Dispatch(120);
    EXPECT_NE(cutoff->GetParamDisplayText(kCutoff), value);
    EXPECT_EQ(notification.GetText(),
              "Cutoff: " + cutoff->GetParamDisplayText(kCutoff) + kCutoffHelp);
    const juce::Image picture = mRoot->createComponentSnapshot(mRoot->getLocalBounds());
    TarnixTest::WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/help-line.png", picture);

    // Over the filter's header: its description.
    MoveMouseTo(CentreOf("FilterHeader"));
    EXPECT_EQ(notification.GetText(),
              "The low-pass filter: cutoff, emphasis, contour amount and keyboard follow");
    EXPECT_TRUE(notification.isShowing());

    // Off the panel's controls: the help line empties.
    MoveMouseTo({4, 4});
    EXPECT_FALSE(notification.isShowing() && !notification.GetText().empty());

    // At 2x the help line grows with the editor; the editor's own messages go there too.
    mRoot->setSize(2560, 1872);
    helpLine->CallSlot<void(const std::string&)>("show-msg-notif", "Preset saved");
    EXPECT_EQ(notification.GetText(), "Preset saved");
    EXPECT_EQ(notification.getBounds(), juce::Rectangle<int>(48, 1600, 2464, 32));
}

// A word that only a parameter's own name has: letters run into digits ("Mod0", "Note37",
// "Macro1Name"), a capital inside a word ("CutOff"), or an underscore ("CUT_OFF").
bool HasInternalName(const std::string& text)
{
    static const std::regex kInternalName("[A-Za-z]{2,}[0-9]|[a-z][A-Z]|[A-Za-z]_[A-Za-z]");
    return std::regex_search(text, kInternalName);
}

TEST_F(ProductHelpLineTest, EveryControlHoveredOnEveryPageIsNamedInWords)
{
    ASSERT_TRUE(mBuilder->BuildUI(mFolder / "Tarnix3_gui.xml", "", false)) << LogText();
    auto* helpLine = dynamic_cast<MessageManager*>(Component(UIBuilder::kMessageManagerName));
    ASSERT_NE(helpLine, nullptr);
    SmartComponent& notification = helpLine->GetNotification();
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    ASSERT_NE(mRoot->getPeer(), nullptr);
    Dispatch(100);

    std::vector<SmartComponent*> bound;
    CollectBound(*mRoot, bound);
    std::string problems;
    int hovered = 0;
    // What a person hovers besides the parameter widgets: the product's name, PANIC, a macro's
    // target, a matrix route's source and a key.
    const std::vector<std::string> others = {"ProductName", "PanicButton", "Macro1Target1",
                                             "Route1Source", "Keyboard"};
    for (int page = 1; page <= 5; ++page)
    {
        ShowPage(page);
        Dispatch(20);
        std::vector<SmartComponent*> shown;
        for (SmartComponent* widget : bound)
            if (widget->isShowing())
                shown.push_back(widget);
        for (const std::string& name : others)
            if (SmartComponent* other = Component(name);
                other != nullptr && other->isShowing() &&
                std::find(shown.begin(), shown.end(), other) == shown.end())
                shown.push_back(other);
        for (SmartComponent* widget : shown)
        {
            const juce::Point<int> centre =
                mRoot->getLocalPoint(widget, widget->getLocalBounds().getCentre());
            juce::Component* under = mRoot->getComponentAt(centre);
            if (under != widget && !widget->isParentOf(under))
                continue;
            MoveMouseTo({4, 4});
            MoveMouseTo(centre);
            ++hovered;
            const std::string text = notification.isShowing() ? notification.GetText() : "";
            // The name and value, without the line of help that may follow.
            const std::string shownPart = text.substr(0, text.find(kHelpTextSeparator));
            auto* binding = dynamic_cast<DeclarativeUI::IViewControlled*>(widget);
            const bool named = binding == nullptr || !binding->GetShowParamTooltip() ||
                               widget->GetComponentName() == "Keyboard" ||
                               (!binding->GetTooltipName().empty() &&
                                shownPart.rfind(binding->GetTooltipName(), 0) == 0);
            if (text.empty() || !named || HasInternalName(shownPart) ||
                shownPart.find(" : ") != std::string::npos)
                problems += "page " + std::to_string(page) + ", " + widget->GetComponentName() +
                            ": \"" + text + "\"\n";
        }
    }
    EXPECT_GT(hovered, 120);
    EXPECT_EQ("", problems);

    // A key says its note: the keyboard starts at C1 (MIDI note 36).
    SmartComponent* keyboard = Component("Keyboard");
    ASSERT_NE(keyboard, nullptr);
    MoveMouseTo({4, 4});
    MoveMouseTo(mRoot->getLocalPoint(keyboard, juce::Point<int>(3, keyboard->getHeight() - 4)));
    EXPECT_EQ(notification.GetText().rfind("Key C1", 0), 0u) << notification.GetText();
}

TEST_F(ProductHelpLineTest, AClickOnAComboBoxClearsTheHelpLine)
{
    ASSERT_TRUE(mBuilder->BuildUI(mFolder / "Tarnix3_gui.xml", "", false)) << LogText();
    auto* helpLine = dynamic_cast<MessageManager*>(Component(UIBuilder::kMessageManagerName));
    ASSERT_NE(helpLine, nullptr);
    ParamTooltipManager* params = mBuilder->GetContext().mParamTooltipManager;
    ASSERT_NE(params, nullptr);
    ASSERT_NE(Component("Osc1Wave"), nullptr);
    ASSERT_TRUE(params->IsRecorded(Component("Osc1Wave")));
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    ASSERT_NE(mRoot->getPeer(), nullptr);
    Dispatch(100);
    // The combo box's list is answered without a window (nothing chosen).
    TarnixTest::ScriptedMenuRunner menus;
    SmartComponent& notification = helpLine->GetNotification();

    // Over the Osc 1 wave combo box: its help shows; a click opens its list, which takes the
    // help line's place while it shows. (Once it has closed, the pointer still over the combo
    // box may show its help again.)
    MoveMouseTo({640, 20});
    MoveMouseTo(CentreOf("Osc1Wave"));
    EXPECT_EQ(notification.GetText().rfind("Osc 1 wave: ", 0), 0u) << notification.GetText();
    struct
    {
        bool mShowing = true;
        SmartComponent* mHovered = nullptr;
        bool mTimer = true;
    } whileListed;
    menus.mChoose = [&](const TarnixTest::ScriptedMenuRunner::MenuDescription&) {
        whileListed = {notification.isVisible(), params->GetHovered(), params->isTimerRunning()};
        return 0;
    };
    ClickAt(CentreOf("Osc1Wave"));
    ASSERT_EQ(menus.mShown.size(), 1u);
    EXPECT_FALSE(whileListed.mShowing);
    EXPECT_EQ(whileListed.mHovered, nullptr);
    EXPECT_FALSE(whileListed.mTimer);

    // A click on a knob shows its help; once the pointer has left it, the help timer rests.
    MoveMouseTo(CentreOf("FilterCutoff"));
    ClickAt(CentreOf("FilterCutoff"));
    EXPECT_EQ(notification.GetText().rfind("Cutoff: ", 0), 0u) << notification.GetText();
    MoveMouseTo({4, 4});
    EXPECT_EQ(params->GetHovered(), nullptr);
    EXPECT_FALSE(params->isTimerRunning());
}

}  // namespace
