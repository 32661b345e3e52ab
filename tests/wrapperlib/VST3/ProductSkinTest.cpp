// The product's skin built by the controller's UI builder over the real edit controller: it
// builds with strict names and no error line, every sound-shaping parameter of the product is
// bound to a widget (the named exceptions wait for the widgets of later work), and painted at
// 1x and 2x the panel, a section and the cutoff knob's first and last frames show the palette;
// every target a macro may drive is named in full in its selector, and the longest are drawn
// whole there, their letters as high as the skin's smallest type in the painted picture.

#include "jucemeridanelib/PresetBrowserPanels/support/NoLibraryLog.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/widgets/controls/TextBox.h"
#include "jucemeridanelib/widgets/support/ProductSkinPixels.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"
#include "wrapperlib/Editor/ParamSelector.h"
#include "wrapperlib/LogCapture.h"
#include "wrapperlib/VST3/EditorBindingTestSupport.h"

#include "basictools/xml/XmlTools.h"
#include "sdkhelpers/String128Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::ParamId;
using Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled;

namespace {

constexpr ParamId kCutOff = 26;

// The product's host parameters that this version of the skin does not bind, and why. A later
// widget binds some of them; this list then shrinks (a listed parameter the skin binds fails
// the test as well).
const std::map<std::string, const char*> kNotOnTheSkin = {
    // MIDI helpers played by a controller's pedals and keys, not set on the panel (the pitch
    // bend and the modulation wheel are on the keyboard strip).
    {"VST3_CtrlExpression", "MIDI helper"},
    {"VST3_AfterTouch", "MIDI helper"},
    {"VST3_CtrlAllNotesOff", "MIDI helper"},
    {"VST3_CtrlSustainOnOff", "MIDI helper"},
    // Internal: an indicator the engine sets, and the six-wave LFO choice that old presets
    // carry and LFO_WAVE_EXT replaces.
    {"OVERLOAD_ON", "internal"},
    {"LFO_WAVE", "internal"},
};

// The product's host parameters as its description gives them: name -> id.
std::map<std::string, ParamId> ProductHostParameters()
{
    Meridane::XmlDocument document;
    std::string buffer;
    const Meridane::XmlNode* root =
        Meridane::LoadXmlRootNode(std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3.xml",
                                  document, buffer);
    std::map<std::string, ParamId> parameters;
    for (const Meridane::XmlNode* p = root->first_node("vst")->first_node("param"); p != nullptr;
         p = p->next_sibling("param"))
        parameters[Meridane::AttributeValue(*p->first_attribute("name"))] = static_cast<ParamId>(
            Meridane::ParseLenientInt(Meridane::AttributeValue(*p->first_attribute("paramid"))));
    return parameters;
}

class ProductSkinTest : public EditorBindingTest
{
protected:
    // The controller formats its values with the engine, as the plug-in's does.
    ProductSkinTest() : EditorBindingTest(true)
    {
        auto& resources = *Meridane::CSingleton<Meridane::Resources>::GetInstance();
        // The build's pictures and fonts; the skin's own folder goes first when it is built.
        resources.AddNewResourcesPath(std::string(TARNIX_BINARY_DIR) + "/resources/");
        Images().SetImageSizeName("1x");
    }

    static Meridane::JuceMeridaneLib::MeridaneImageManager& Images()
    {
        return *Meridane::CSingleton<
            Meridane::JuceMeridaneLib::MeridaneImageManager>::GetInstance();
    }

    bool BuildProductSkin()
    {
        return mBuilder->BuildUI(std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3_gui.xml", "",
                                 true);
    }

    // Every parameter a widget of the skin is bound to.
    std::set<ParamId> BoundParameters() const
    {
        std::set<ParamId> bound;
        for (const auto& [name, component] : mBuilder->GetComponents())
            if (auto* binding = dynamic_cast<IViewControlled*>(component))
                for (int i = 0; i < binding->GetNbParams(); ++i)
                    bound.insert(binding->GetParamIdFromIdx(i));
        return bound;
    }

    ScopedLogConfig mLogConfig{"gui debug\ndescription debug\nparam debug\nparameters debug\n"};
    LogCapture mLog;
};

TEST_F(ProductSkinTest, BuildsStrictlyWithoutAnErrorAndBindsEverySoundShapingParameter)
{
    ASSERT_TRUE(BuildProductSkin()) << mLog.Text();
    // The controller of these tests has no preset library.
    ExpectOnlyTheNoLibraryError(mLog.Text());
    // Every picture is found: strips cut from one picture probe for frame files quietly.
    EXPECT_FALSE(mLog.Contains("| warning |")) << mLog.Text();
    EXPECT_FALSE(mLog.Contains("[XML] Error")) << mLog.Text();

    const std::set<ParamId> bound = BoundParameters();
    for (const auto& [name, id] : ProductHostParameters())
    {
        const bool exception = kNotOnTheSkin.count(name) != 0;
        EXPECT_EQ(bound.count(id) != 0, !exception)
            << name
            << (exception ? " is bound: take it off the list of exceptions"
                          : " is on no widget of the skin");
    }
    // The internal "MIDI Assign" has its button, and every macro its four target selectors.
    EXPECT_EQ(bound.count(0x80000001u), 1u);
    for (int macro = 1; macro <= 8; ++macro)
        for (int target = 1; target <= 4; ++target)
            EXPECT_NE(mBuilder->GetComponent("Macro" + std::to_string(macro) + "Target" +
                                             std::to_string(target)),
                      nullptr);
}

TEST_F(ProductSkinTest, PaintsThePaletteAndTheCutoffKnobsFramesAtBothSizes)
{
    ASSERT_TRUE(BuildProductSkin()) << mLog.Text();
    for (const int scale : {1, 2})
    {
        SCOPED_TRACE(std::to_string(scale) + "x");
        Images().SetImageSizeName(std::to_string(scale) + "x");
        mRoot->setSize(1280 * scale, 936 * scale);
        mController->setParamNormalized(kCutOff, 1.0);
        mController->FlushWidgetChanges();  // the editor's next frame
        juce::Image image = PaintComponent(*mRoot);
        ASSERT_TRUE(WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/Tarnix3_" +
                                 std::to_string(scale) + "x.png",
                             image));
        ExpectProductSkinPixels(image, scale, true);
        mController->setParamNormalized(kCutOff, 0.0);
        mController->FlushWidgetChanges();
        ExpectProductSkinPixels(PaintComponent(*mRoot), scale, false);
    }
}

// The macros' names are typed into text boxes bound to their 32-byte data parameters: a name
// typed and committed with Return becomes the macro's name; one the host sets shows in the box.
TEST_F(ProductSkinTest, TheMacroNamesAreTypedIntoTheirDataParameters)
{
    ASSERT_TRUE(BuildProductSkin()) << mLog.Text();
    auto* box = Find<Meridane::JuceMeridaneLib::TextBoxControlled>("Macro1Name");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCommittedText(), "");
    constexpr Steinberg::Vst::ParamID kMacro1 = 176;
    constexpr Steinberg::Vst::ParamID kMacro1Name = 0x80000000u + 29u;
    EXPECT_EQ(mController->GetVstParamById(kMacro1)->GetName(), "Brightness");

    box->GetEditor().setText("Warm Pad", true);
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_EQ(box->GetCommittedText(), "Warm Pad");
    EXPECT_EQ(mController->GetVstParamById(kMacro1)->GetName(), "Warm Pad");

    ASSERT_TRUE(mController->SetParamFromX(2, kMacro1Name, Data({'A', 'i', 'r', 0})));
    // The box shows it at the editor's next frame.
    mController->FlushWidgetChanges();
    EXPECT_EQ(box->GetCommittedText(), "Air");
    EXPECT_EQ(mController->GetVstParamById(kMacro1)->GetName(), "Air");
}

// Each macro's selectors name the target they drive: every target the menu offers reads in
// full in its box at 1x, in the skin's smallest type or larger.
TEST_F(ProductSkinTest, EveryTargetAMacroOffersReadsInFullInItsSelector)
{
    ASSERT_TRUE(BuildProductSkin()) << mLog.Text();
    mRoot->setSize(1280, 936);
    std::string clipped;
    std::size_t checked = 0;
    for (int macro = 1; macro <= 8; ++macro)
    {
        const std::string name = "Macro" + std::to_string(macro);
        const auto targets = mMappings->GetSelectableParams(name, false);
        EXPECT_GE(targets.size(), 6u) << name;
        for (int position = 1; position <= 4; ++position)
        {
            auto* selector = Find<Meridane::WrapperLib::ParamSelector>(name + "Target" +
                                                                       std::to_string(position));
            ASSERT_NE(selector, nullptr);
            for (const auto& target : targets)
            {
                selector->SetText(target.second);
                std::vector<Meridane::JuceMeridaneLib::DrawnText> texts;
                selector->AppendDrawnTexts(texts);
                ASSERT_EQ(texts.size(), 1u) << target.second;
                const auto& text = texts.front();
                ++checked;
                if (text.mText != target.second || !text.FitsWidth() ||
                    text.mFontHeight < 9.0f - 0.01f ||
                    text.mFontHeight > text.mBox.getHeight() + 1.0f)
                    clipped += selector->GetComponentName() + " \"" + target.second + "\" as \"" +
                               text.mText + "\" font " + std::to_string(text.mFontHeight) +
                               " width " + std::to_string(text.mWidth) + " in " +
                               std::to_string(text.mBox.getWidth()) + "\n";
            }
            // The picture shows the longest names.
            const auto longest =
                std::max_element(targets.begin(), targets.end(), [](const auto& a, const auto& b) {
                    return a.second.size() < b.second.size();
                });
            if (longest != targets.end())
                selector->SetText(longest->second);
        }
    }
    EXPECT_GE(checked, 8u * 4u * 6u);
    EXPECT_EQ("", clipped);
    juce::Image image = PaintComponent(*mRoot);
    EXPECT_TRUE(
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/macro-targets-1x.png", image));
}

// The ink of a painted area: the box of its pixels far from the area's most common colour (its
// ground), and the box of its first letter: the first line's leftmost run of inked columns, its
// height taken down to the first row without ink in those columns. Empty without ink.
struct Ink
{
    juce::Rectangle<int> mAll;
    juce::Rectangle<int> mFirstLetter;
};
Ink InkIn(const juce::Image& picture, juce::Rectangle<int> area)
{
    area = area.getIntersection(picture.getBounds());
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[picture.getPixelAt(x, y).getARGB()];
    Ink ink;
    if (counts.empty())
        return ink;
    const juce::Colour ground(
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first);
    const auto inked = [&](int x, int y) {
        const juce::Colour c = picture.getPixelAt(x, y);
        return std::abs(c.getRed() - ground.getRed()) + std::abs(c.getGreen() - ground.getGreen()) +
                   std::abs(c.getBlue() - ground.getBlue()) >
               90;
    };
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (inked(x, y))
                ink.mAll = ink.mAll.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                              : ink.mAll.getUnion({x, y, 1, 1});
    if (ink.mAll.isEmpty())
        return ink;
    // The first line: the first run of inked rows more than two rows high (a dot or a rule is no
    // line).
    const auto rowInked = [&](int y) {
        for (int x = ink.mAll.getX(); x < ink.mAll.getRight(); ++x)
            if (inked(x, y))
                return true;
        return false;
    };
    int lineTop = ink.mAll.getY();
    int lineEnd = lineTop;
    while (lineTop < ink.mAll.getBottom())
    {
        lineEnd = lineTop;
        while (lineEnd < ink.mAll.getBottom() && rowInked(lineEnd))
            ++lineEnd;
        if (lineEnd - lineTop > 2)
            break;
        lineTop = lineEnd + 1;
    }
    if (lineEnd - lineTop <= 2)
        return ink;
    const auto columnInked = [&](int x, int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            if (inked(x, y))
                return true;
        return false;
    };
    int left = ink.mAll.getX();
    while (!columnInked(left, lineTop, lineEnd))
        ++left;
    int right = left;
    while (right < ink.mAll.getRight() && columnInked(right, lineTop, lineEnd))
        ++right;
    int top = ink.mAll.getBottom();
    int bottom = ink.mAll.getY();
    for (int x = left; x < right; ++x)
        for (int y = lineTop; y < lineEnd; ++y)
            if (inked(x, y))
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    ink.mFirstLetter = {left, top, right - left, bottom - top};
    return ink;
}

// The macros' selectors showing the longest targets each macro offers, painted at 1x and 2x: every
// name is drawn whole and clear of its selector's sides, its capitals inked as high as the
// figures of the knob scales (the skin's smallest type) at 1x, and twice as high at 2x.
TEST_F(ProductSkinTest, TheLongestTargetsAreDrawnWholeAndAsHighAsTheSmallestType)
{
    ASSERT_TRUE(BuildProductSkin()) << mLog.Text();
    for (int macro = 1; macro <= 8; ++macro)
    {
        const std::string name = "Macro" + std::to_string(macro);
        auto targets = mMappings->GetSelectableParams(name, false);
        ASSERT_GE(targets.size(), 4u) << name;
        std::stable_sort(targets.begin(), targets.end(), [](const auto& a, const auto& b) {
            return a.second.size() > b.second.size();
        });
        for (int position = 1; position <= 4; ++position)
        {
            auto* selector = Find<Meridane::WrapperLib::ParamSelector>(name + "Target" +
                                                                       std::to_string(position));
            ASSERT_NE(selector, nullptr);
            selector->SetText(targets[static_cast<std::size_t>(position - 1)].second);
        }
    }
    int smallest = 936;
    for (const int scale : {1, 2})
    {
        SCOPED_TRACE(std::to_string(scale) + "x");
        Images().SetImageSizeName(std::to_string(scale) + "x");
        mRoot->setSize(1280 * scale, 936 * scale);
        const juce::Image picture = PaintComponent(*mRoot);
        ASSERT_TRUE(WritePng(std::string(TARNIX_BINARY_DIR) +
                                 "/screenshots/macro-targets-longest-" + std::to_string(scale) +
                                 "x.png",
                             picture));
        // The smallest type: the figure "1" of each macro knob's "10" at 1x, measured with the
        // knobs, whose rims reach into the scales' boxes, hidden.
        if (scale == 1)
        {
            for (int macro = 1; macro <= 8; ++macro)
                Find<SmartComponent>("Macro" + std::to_string(macro) + "Knob")->setVisible(false);
            const juce::Image scales = PaintComponent(*mRoot);
            for (int macro = 1; macro <= 8; ++macro)
                Find<SmartComponent>("Macro" + std::to_string(macro) + "Knob")->setVisible(true);
            for (const auto& text :
                 Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder::ReportDrawnTexts(*mRoot))
                if (text.mText == "10" && text.mComponent.rfind("Macro", 0) == 0 &&
                    text.mComponent.find("KnobScale") != std::string::npos)
                    smallest =
                        std::min(smallest,
                                 InkIn(scales,
                                       text.mBox.getSmallestIntegerContainer().expanded(1, 0))
                                     .mFirstLetter.getHeight());
            ASSERT_GE(smallest, 6);
            ASSERT_LT(smallest, 12);
            std::cout << "[ targets  ] the scales' figures are " << smallest << " pixels high"
                      << std::endl;
        }
        std::string problems;
        for (int macro = 1; macro <= 8; ++macro)
            for (int position = 1; position <= 4; ++position)
            {
                auto* selector = Find<Meridane::WrapperLib::ParamSelector>(
                    "Macro" + std::to_string(macro) + "Target" + std::to_string(position));
                const juce::Rectangle<int> box =
                    mRoot->getLocalArea(selector, selector->getLocalBounds());
                const juce::String text = juce::String::fromUTF8(selector->GetText().c_str());
                // The glyphs as drawn: the whole name, no ellipsis; the height of its capitals
                // as inked in the picture.
                juce::GlyphArrangement glyphs =
                    selector->ArrangeFittedText(selector->GetFont(), text);
                juce::String drawn;
                int capitals = picture.getHeight();
                for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
                {
                    const juce::PositionedGlyph& glyph = glyphs.getGlyph(i);
                    const juce::juce_wchar c = glyph.getCharacter();
                    if (!glyph.isWhitespace())
                        drawn << juce::String::charToString(c);
                    if (juce::CharacterFunctions::isUpperCase(c) && c != 'J' && c != 'Q')
                        capitals =
                            std::min(capitals,
                                     InkIn(picture,
                                           mRoot->getLocalArea(
                                               selector,
                                               glyph.getBounds().getSmallestIntegerContainer()))
                                         .mAll.getHeight());
                }
                const Ink ink = InkIn(picture, box);
                const bool whole = drawn == text.removeCharacters(" ");
                // Clear of the box's sides: nothing cut at them.
                const bool inside = box.reduced(scale, 0).contains(ink.mAll);
                if (!whole || !inside || capitals < scale * smallest ||
                    capitals == picture.getHeight())
                    problems += selector->GetComponentName() + " \"" + selector->GetText() +
                                "\" drawn as \"" + drawn.toStdString() + "\": capitals " +
                                std::to_string(capitals) + " pixels high, ink " +
                                ink.mAll.toString().toStdString() + " in " +
                                box.toString().toStdString() + "\n";
            }
        EXPECT_EQ("", problems);
    }
}

// The help line's text of every parameter widget of the skin over the real controller, as the
// parameter tooltip manager shows it while the widget is hovered: the widget's name in words
// (the skin's "param-tooltip-name"), ": " and its value as the widget shows it, never a
// parameter's own name ("CutOff", "Amount Mod0", "Macro1Name") or an unlabelled raw number
// beside the value.
TEST_F(ProductSkinTest, EveryWidgetsHelpLineTextNamesItInWordsWithItsValue)
{
    ASSERT_TRUE(BuildProductSkin()) << mLog.Text();
    mRoot->setSize(1280, 936);
    // Letters run into digits, a capital inside a word, an underscore.
    const std::regex internal("[A-Za-z]{2,}[0-9]|[a-z][A-Z]|[A-Za-z]_[A-Za-z]");
    // The engine's level texts end in the unit "dB".
    const std::regex decibels(" dB\\b");
    std::string problems;
    std::string texts;
    int widgets = 0;
    for (const auto& [name, component] : mBuilder->GetComponents())
    {
        auto* binding = dynamic_cast<IViewControlled*>(component);
        if (binding == nullptr ||
            !mBuilder->GetContext().mParamTooltipManager->IsRecorded(component))
            continue;
        ++widgets;
        const std::string text = Meridane::JuceMeridaneLib::ParamHelpText(*binding);
        const std::string shown =
            text.substr(0, text.find(Meridane::JuceMeridaneLib::kHelpTextSeparator));
        texts += name + ": \"" + text + "\"\n";
        if (binding->GetTooltipName().empty() || shown.rfind(binding->GetTooltipName(), 0) != 0 ||
            std::regex_search(std::regex_replace(shown, decibels, ""), internal) ||
            shown.find(binding->GetTooltipName() + " : ") == 0)
            problems += name + ": \"" + shown + "\"\n";
    }
    EXPECT_GT(widgets, 120);
    EXPECT_EQ("", problems);
}

// What the help line says of every control of the skin, as the managers show it while the
// control is hovered (a parameter widget's name and value and its line of help, another
// control's tooltip), written to build/screenshots/help-line-texts.txt: no text keeps a
// placeholder of the skin's repeated blocks ("Macro @M") or shows a raw number with six
// decimals, the value of every host parameter on a continuous widget is the text the host
// shows for it (the engine's, with its unit), never a normalised value, and every control of
// the top bar is named; a macro's target row names the macro ("Macro 1 (Brightness), target 1:
// Cutoff") and follows its renaming.
TEST_F(ProductSkinTest, TheHelpLineShowsTheHostsValueTextsAndNamesEveryControl)
{
    ASSERT_TRUE(BuildProductSkin()) << mLog.Text();
    mRoot->setSize(1280, 936);
    const std::regex sixDecimals("[0-9]\\.[0-9]{6}");
    const auto helpText = [&](SmartComponent& component) {
        auto* binding = dynamic_cast<IViewControlled*>(&component);
        if (binding != nullptr &&
            mBuilder->GetContext().mParamTooltipManager->IsRecorded(&component))
            return Meridane::JuceMeridaneLib::ParamHelpText(*binding);
        return component.GetTooltip();
    };
    std::string texts;
    std::string problems;
    int checkedValues = 0;
    for (const auto& [name, component] : mBuilder->GetComponents())
    {
        const std::string text = helpText(*component);
        if (text.empty())
            continue;
        texts += name + ": \"" + text + "\"\n";
        if (text.find('@') != std::string::npos || std::regex_search(text, sixDecimals))
            problems += name + ": \"" + text + "\"\n";
        auto* binding = dynamic_cast<IViewControlled*>(component);
        if (binding == nullptr ||
            !mBuilder->GetContext().mParamTooltipManager->IsRecorded(component))
            continue;
        const ParamId index = binding->OnParamIdxChanged();
        const ParamId id = binding->GetParamIdFromIdx(static_cast<int>(index));
        auto* controller = binding->GetParameterController(index);
        if (controller == nullptr || (id & 0x80000000u) != 0 || controller->IsDiscrete() ||
            controller->IsDataParam())
            continue;
        Steinberg::Vst::String128 host = {};
        ASSERT_EQ(Steinberg::kResultOk,
                  mController->getParamStringByValue(id, controller->GetValue(), host))
            << name;
        const std::string expected =
            binding->GetTooltipName() + ": " + Steinberg::Vst::String128ToUtf8(host);
        ++checkedValues;
        if (text.rfind(expected, 0) != 0)
            problems += name + " shows \"" + text + "\", the host \"" + expected + "\"\n";
    }
    std::ofstream(std::string(TARNIX_BINARY_DIR) + "/screenshots/help-line-texts.txt") << texts;
    EXPECT_GT(checkedValues, 80);
    EXPECT_EQ("", problems);

    // The top bar's controls, each named.
    for (const char* control :
         {"ProductName", "BrowseButton", "PresetPrevious", "TopPresetLoader", "PresetNext",
          "MidiChannel", "CpuMeter", "Toolbar_MidiConfig_AssignOn", "Toolbar_MidiConfig_MidiMenu",
          "PanicButton"})
    {
        SmartComponent* component = Find<SmartComponent>(control);
        ASSERT_NE(nullptr, component) << control;
        EXPECT_NE("", helpText(*component)) << control << " is not named in the help line";
    }

    // A macro's target rows name the macro, by the name it has now, and the target they show.
    const char* const macroNames[] = {"Brightness", "Bite",    "Movement", "Space",
                                      "Swell",      "Sustain", "Drive",    "Shape"};
    for (int macro = 1; macro <= 8; ++macro)
        for (int position = 1; position <= 4; ++position)
        {
            const std::string row =
                "Macro" + std::to_string(macro) + "Target" + std::to_string(position);
            auto* selector = Find<Meridane::WrapperLib::ParamSelector>(row);
            ASSERT_NE(nullptr, selector) << row;
            // The default targets, mapped before the editor was built, show in it.
            EXPECT_NE("", selector->GetText()) << row;
            EXPECT_EQ("Macro " + std::to_string(macro) + " (" + macroNames[macro - 1] +
                          "), target " + std::to_string(position) + ": " + selector->GetText(),
                      helpText(*selector));
        }
    auto* row = Find<Meridane::WrapperLib::ParamSelector>("Macro1Target1");
    const auto targets = mMappings->GetSelectableParams("Macro1", false);
    ASSERT_GE(targets.size(), 2u);
    ASSERT_TRUE(mMappings->SetMappingByName("Macro1", targets[1].first, 0, 0));
    EXPECT_EQ("Macro 1 (Brightness), target 1: " + targets[1].second, helpText(*row));
    // A preset that names the macro renames it in the row; without a name it is the macro's own.
    constexpr Steinberg::Vst::ParamID kMacro1Name = 0x80000000u + 29u;
    ASSERT_TRUE(mController->SetParamFromX(2, kMacro1Name, Data({'A', 'i', 'r', 0})));
    mController->FlushWidgetChanges();
    EXPECT_EQ("Macro 1 (Air), target 1: " + targets[1].second, helpText(*row));
    ASSERT_TRUE(mController->SetParamFromX(2, kMacro1Name, Data({0})));
    mController->FlushWidgetChanges();
    EXPECT_EQ("Macro 1 (Brightness), target 1: " + targets[1].second, helpText(*row));
}

}  // namespace
