// The product's skin read as a person reads it at 1x: on the main page, each lower page and the
// browser (its lists filled as a library fills them), every text drawn fits its box and is at
// least 9 pixels high, the numbers of neighbouring knob scales keep apart, a dimmed filter item
// keeps a contrast of 3:1 against its item, the MIDI-learn labels can be read over their
// widgets, and the comment boxes show a long description whole, from its start, wrapped at the
// same words at 1x and 2x; the about panel names each fact it shows, at 1x and 2x. The pictures
// go to build/screenshots/ for review.

#include "jucemeridanelib/widgets/support/ProductSkinFixture.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Widgets/SmartFilledComponent.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/widgets/controls/Combobox.h"
#include "jucemeridanelib/widgets/controls/TextBox.h"
#include "jucemeridanelib/widgets/displays/GraduationComponent.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <utility>

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::DrawnText;
using Meridane::JuceMeridaneLib::GraduationComponent;
using Meridane::JuceMeridaneLib::SmartFilledComponent;
using Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;
using Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder;

// A description as long as the browser lets one be typed (250 characters).
constexpr const char* kLongDescription =
    "Warm start: three sawtooth oscillators a little apart, the filter half open, an organ "
    "envelope, eight voices, no effects. Play it low for a bass, high for a lead; the mod "
    "wheel opens the filter and the macros bend it towards brass, strings or choirs.";

// The smallest text a person reads at 1x, and the contrasts asked of a dimmed item and a label.
constexpr float kSmallestText = 9.0f;
constexpr double kDimmedContrast = 3.0;
constexpr double kLabelContrast = 4.5;
// The font height of the browser's lists (the skin's label type).
constexpr float kListFont = 10.0f;
// The least gap between the drawn numbers of two neighbouring scales, in pixels: well above the
// gaps between the numbers of one scale, so that "0 5 10" under each knob reads as its own.
constexpr int kScaleGap = 14;

// The relative luminance of a colour and the contrast ratio of two, as legibility checks use
// them.
double Luminance(juce::Colour colour)
{
    const auto linear = [](std::uint8_t channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.getRed()) + 0.7152 * linear(colour.getGreen()) +
           0.0722 * linear(colour.getBlue());
}
double Contrast(juce::Colour a, juce::Colour b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The columns of a picture's area that hold ink: pixels far from the area's most common colour
// (its ground). {-1, -1} without ink.
std::pair<int, int> InkColumns(const juce::Image& picture, juce::Rectangle<int> area)
{
    area = area.getIntersection(picture.getBounds());
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[picture.getPixelAt(x, y).getARGB()];
    if (counts.empty())
        return {-1, -1};
    const juce::Colour ground(
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first);
    int first = -1;
    int last = -1;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            const juce::Colour c = picture.getPixelAt(x, y);
            if (std::abs(c.getRed() - ground.getRed()) +
                    std::abs(c.getGreen() - ground.getGreen()) +
                    std::abs(c.getBlue() - ground.getBlue()) >
                90)
            {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    return {first, last};
}

std::string Describe(const DrawnText& text)
{
    std::ostringstream out;
    out << text.mComponent << " \"" << text.mText << "\" font " << text.mFontHeight << " width "
        << text.mWidth << " in " << text.mBox.getWidth() << " x " << text.mBox.getHeight() << "\n";
    return out.str();
}

// The texts that cannot be read: lower than the smallest text, wider than their box, or higher
// than it.
std::string Illegible(const std::vector<DrawnText>& texts)
{
    std::string problems;
    for (const DrawnText& text : texts)
        if (text.mFontHeight < kSmallestText - 0.01f || !text.FitsWidth() ||
            text.mFontHeight > text.mBox.getHeight() + 1.0f)
            problems += Describe(text);
    return problems;
}

// The bound widgets under a component, with their bindings.
void CollectBound(juce::Component& parent,
                  std::vector<std::pair<SmartComponent*, IViewControlled*>>& bound)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* widget = dynamic_cast<SmartComponent*>(child))
            if (auto* binding = dynamic_cast<IViewControlled*>(widget))
                bound.emplace_back(widget, binding);
        CollectBound(*child, bound);
    }
}

class ProductSkinLegibilityTest : public ProductSkinFixture
{
protected:
    ProductSkinLegibilityTest() : ProductSkinFixture({"gui warning\n", true, true}) {}

    SmartComponent& Component(const std::string& name)
    {
        SmartComponent* component = mBuilder->GetComponent(name);
        if (component == nullptr)
            throw std::runtime_error("no component " + name);
        return *component;
    }
    SmartFilledComponent& List(const std::string& name)
    {
        auto* list = dynamic_cast<SmartFilledComponent*>(&Component(name));
        if (list == nullptr)
            throw std::runtime_error("no list " + name);
        return *list;
    }

    // True when the component and its parents up to the root are visible.
    bool Shown(const juce::Component& component) const
    {
        for (const juce::Component* c = &component; c != nullptr && c != mRoot.get();
             c = c->getParentComponent())
            if (!c->isVisible())
                return false;
        return true;
    }

    // Shows one lower page (1 to 5) and hides the browser.
    void ShowPage(int page)
    {
        Component("Browser").setVisible(false);
        for (int i = 1; i <= 5; ++i)
            Component("PageBody" + std::to_string(i)).setVisible(i == page);
    }
    // Shows the browser over the sections with its lists filled as the factory library fills
    // them, part of the types dimmed.
    void ShowBrowser()
    {
        Component("Browser").setVisible(true);
        List("Factory Packs Filter").SetItems({"Tarnix Factory"}, true, false);
        List("User Packs Filter").SetItems({"My Sounds", "Live Set 2024"}, true, false);
        List("Types Filter").SetItems(kTypes, true, false);
        List("Types Filter").SetMatchingItems({"Bass", "Lead", "Pad"});
        List("Characteristics Filter").SetItems(kCharacteristics, true, true);
        List("Instruments Filter").SetItems({"Tarnix"}, true, false);
        List("Playlists Filter").SetItems({"1 - Factory", "2 - Favourites"}, true, false);
        List("preset_viewer_characteristics").SetItems(kCharacteristics, true, true);
        List("Playlists Viewer").SetItems({"1 - Factory"}, true, false);
    }

    std::string Picture(const std::string& name)
    {
        const juce::Image image = PaintComponent(*mRoot);
        EXPECT_TRUE(
            WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/legible-" + name + "-1x.png",
                     image));
        return name;
    }

    const std::vector<std::string> kTypes{"Arpeggio", "Bass",     "Brass",   "Effect",
                                          "Init",     "Keys",     "Lead",    "Pad",
                                          "Pluck",    "Sequence", "Strings", "Texture"};
    const std::vector<std::string> kCharacteristics{"Acid",     "Aggressive", "Ambient", "Bizarre",
                                                    "Bright",   "Complex",    "Dark",    "Digital",
                                                    "Ensemble", "Funky",      "Hard",    "Long",
                                                    "Noise",    "Quiet",      "Short",   "Simple",
                                                    "Soft",     "Soundtrack"};
};

TEST_F(ProductSkinLegibilityTest, EveryTextOfEveryPageAndOfTheBrowserFitsItsBoxAndIsHighEnough)
{
    for (int page = 1; page <= 5; ++page)
    {
        ShowPage(page);
        SCOPED_TRACE(Picture("page" + std::to_string(page)));
        const std::vector<DrawnText> texts = UIBuilder::ReportDrawnTexts(*mRoot);
        EXPECT_GT(texts.size(), 100u);
        EXPECT_EQ("", Illegible(texts));
    }
    ShowBrowser();
    SCOPED_TRACE(Picture("browser"));
    const std::vector<DrawnText> texts = UIBuilder::ReportDrawnTexts(Component("Browser"));
    for (const char* name : {"Tarnix Factory", "1 - Factory", "Soundtrack"})
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const DrawnText& text) {
            return text.mText == name;
        })) << name;
    EXPECT_EQ("", Illegible(texts));
    // Every item of the filter lists and the playlists in the one font of the lists.
    std::string otherHeights;
    for (const DrawnText& text : texts)
        if (text.mComponent.find("filters button") != std::string::npos &&
            std::fabs(text.mFontHeight - kListFont) > 0.01f)
            otherHeights += Describe(text);
    EXPECT_EQ("", otherHeights);
}

TEST_F(ProductSkinLegibilityTest, EveryItemOfEveryListBoxFitsItsBox)
{
    std::vector<std::pair<SmartComponent*, IViewControlled*>> bound;
    CollectBound(*mRoot, bound);
    int combos = 0;
    std::string problems;
    for (auto [widget, binding] : bound)
    {
        if (dynamic_cast<Meridane::JuceMeridaneLib::Combobox*>(widget) == nullptr)
            continue;
        ++combos;
        const ParamId id = binding->GetParamIdFromIdx(0);
        const int items = binding->GetParameterControllerAt(0)->GetNbItems();
        for (int item = 0; item < items; ++item)
        {
            mModel.SetFromHost(id, items > 1
                                       ? static_cast<float>(item) / static_cast<float>(items - 1)
                                       : 0.0f);
            std::vector<DrawnText> texts;
            widget->AppendDrawnTexts(texts);
            for (DrawnText& text : texts)
                text.mComponent = widget->GetComponentName();
            problems += Illegible(texts);
        }
    }
    EXPECT_GT(combos, 10);
    EXPECT_EQ("", problems);
}

// Measured on the painted page: the drawn numbers of two scales side by side keep a clear gap,
// wider than the gaps inside one scale.
TEST_F(ProductSkinLegibilityTest, TheNumbersOfNeighbouringKnobScalesKeepApart)
{
    for (int page = 1; page <= 5; ++page)
    {
        ShowPage(page);
        SCOPED_TRACE("page " + std::to_string(page));
        const juce::Image picture = PaintComponent(*mRoot);
        struct Number
        {
            std::string mScale;
            std::string mText;
            juce::Rectangle<int> mBox;
            int mLeft;
            int mRight;
        };
        std::vector<Number> numbers;
        for (const DrawnText& text : UIBuilder::ReportDrawnTexts(*mRoot))
            if (dynamic_cast<GraduationComponent*>(mBuilder->GetComponent(text.mComponent)))
            {
                // The number's own box, a pixel wider on each side for its antialiased edges.
                const juce::Rectangle<int> box =
                    text.mBox.getSmallestIntegerContainer().expanded(1, 0);
                const auto [left, right] = InkColumns(picture, box);
                if (left >= 0)
                    numbers.push_back({text.mComponent, text.mText, box, left, right});
            }
        ASSERT_GT(numbers.size(), 30u);
        std::string touching;
        int widestInside = 0;
        int narrowestBetween = picture.getWidth();
        for (std::size_t i = 0; i < numbers.size(); ++i)
            for (std::size_t j = 0; j < numbers.size(); ++j)
            {
                const Number& a = numbers[i];
                const Number& b = numbers[j];
                const bool sameRow =
                    a.mBox.getY() < b.mBox.getBottom() && b.mBox.getY() < a.mBox.getBottom();
                // b the next number right of a.
                if (i == j || !sameRow || b.mLeft <= a.mRight)
                    continue;
                bool next = true;
                for (const Number& c : numbers)
                    next = next && !(c.mLeft > a.mRight && c.mLeft < b.mLeft &&
                                     c.mBox.getY() < a.mBox.getBottom() &&
                                     a.mBox.getY() < c.mBox.getBottom());
                if (!next)
                    continue;
                const int gap = b.mLeft - a.mRight - 1;
                if (a.mScale == b.mScale)
                    widestInside = std::max(widestInside, gap);
                else
                {
                    narrowestBetween = std::min(narrowestBetween, gap);
                    if (gap < kScaleGap)
                        touching += a.mScale + " \"" + a.mText + "\" and " + b.mScale + " \"" +
                                    b.mText + "\": " + std::to_string(gap) + " pixels\n";
                }
            }
        EXPECT_EQ("", touching);
        EXPECT_GT(narrowestBetween, widestInside);
        std::cout << "[ scales   ] page " << page << ": widest gap inside a scale " << widestInside
                  << ", narrowest between two " << narrowestBetween << std::endl;
    }
}

TEST_F(ProductSkinLegibilityTest, ADimmedFilterItemKeepsItsContrastAgainstItsItem)
{
    ShowBrowser();
    SmartFilledComponent& types = List("Types Filter");
    const juce::Image picture = PaintComponent(types);
    ASSERT_TRUE(WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/legible-dimmed-types.png",
                         picture));
    int dimmed = 0;
    for (int i = 0; i < types.GetItemCount(); ++i)
    {
        if (types.IsItemMatching(i))
            continue;
        ++dimmed;
        const juce::Rectangle<int> item = types.GetItemButton(i)->getBounds();
        SCOPED_TRACE(types.GetItemButton(i)->GetText());
        // The item's own colour at its left edge, the text's the one farthest from it.
        const juce::Colour background = picture.getPixelAt(item.getX() + 2, item.getCentreY());
        double best = 1.0;
        for (int y = item.getY(); y < item.getBottom(); ++y)
            for (int x = item.getX(); x < item.getRight(); ++x)
                best = std::max(best, Contrast(background, picture.getPixelAt(x, y)));
        EXPECT_GE(best, kDimmedContrast);
    }
    EXPECT_EQ(dimmed, 9);
}

TEST_F(ProductSkinLegibilityTest, TheMidiLearnLabelsCanBeReadOverTheirWidgets)
{
    ShowPage(1);
    std::vector<std::pair<SmartComponent*, IViewControlled*>> bound;
    CollectBound(*mRoot, bound);
    int labels = 0;
    for (auto [widget, binding] : bound)
    {
        auto* assignable = binding->FindMidiAssignable(binding->GetParamIdFromIdx(0));
        if (assignable == nullptr)
            continue;
        assignable->SetLearning(true);
        for (juce::Component* child : widget->getChildren())
            if (auto* label = dynamic_cast<SmartComponent*>(child))
                if (label->GetComponentName() == "MidiCCLabel" && label->isVisible() &&
                    Shown(*widget))
                {
                    // Pitch bend on channel 16: the widest number a label shows.
                    label->SetText("129[16]");
                    ++labels;
                    // The plate the skin gives a learnt controller's number.
                    const juce::Colour under =
                        Meridane::CSingleton<Meridane::JuceMeridaneLib::AColour>::GetInstance()
                            ->GetColour(
                                Meridane::JuceMeridaneLib::MidiAssignable::kLabelBackgroundColour);
                    EXPECT_GE(under.getFloatAlpha(), 0.8f) << widget->GetComponentName();
                    EXPECT_GE(Contrast(label->GetTextColour(), under), kLabelContrast)
                        << widget->GetComponentName();
                }
    }
    EXPECT_GT(labels, 50);
    SCOPED_TRACE(Picture("midi-learn"));
    std::vector<DrawnText> texts;
    for (const DrawnText& text : UIBuilder::ReportDrawnTexts(*mRoot))
        if (text.mComponent == "MidiCCLabel")
            texts.push_back(text);
    EXPECT_EQ(static_cast<int>(texts.size()), labels);
    EXPECT_EQ("", Illegible(texts));
}

TEST_F(ProductSkinLegibilityTest, TheCommentBoxShowsALongDescriptionWholeFromItsStart)
{
    ShowBrowser();
    const juce::String description = kLongDescription;
    ASSERT_EQ(250, description.length());
    for (const char* name : {"Preset Comments Editor", "Save Comment Name Editor"})
    {
        SCOPED_TRACE(name);
        auto& comments = dynamic_cast<Meridane::JuceMeridaneLib::TextBox&>(Component(name));
        comments.ApplyText(description.toStdString());
        juce::TextEditor& editor = comments.GetEditor();
        const int middle =
            editor.getTopIndent() + static_cast<int>(editor.getFont().getHeight()) / 2;
        EXPECT_EQ(0, editor.getTextIndexAt(editor.getLeftIndent() + 1, middle));
        // Wrapped onto lines inside the box: its last word is on a lower line, in view.
        const juce::Rectangle<int> end = editor.getCaretRectangleForCharIndex(description.length());
        EXPECT_GT(end.getY(), middle);
        EXPECT_LE(end.getBottom(), editor.getHeight()) << end.toString();
        EXPECT_LE(end.getRight(), editor.getWidth()) << end.toString();
    }
}

TEST_F(ProductSkinLegibilityTest, TheCommentBoxWrapsAtTheSameWordsAt1xAnd2x)
{
    const juce::String description = kLongDescription;
    std::vector<juce::Rectangle<int>> words[2];
    for (int scale : {1, 2})
    {
        UseScale(scale);
        ShowBrowser();
        auto& comments =
            dynamic_cast<Meridane::JuceMeridaneLib::TextBox&>(Component("Preset Comments Editor"));
        comments.ApplyText(description.toStdString());
        for (int index = 0; index < description.length(); ++index)
            if (description[index] == ' ')
                words[scale - 1].push_back(
                    comments.GetEditor().getCaretRectangleForCharIndex(index + 1) / scale);
    }
    ASSERT_EQ(words[0].size(), words[1].size());
    for (size_t word = 0; word < words[0].size(); ++word)
    {
        EXPECT_NEAR(words[0][word].getY(), words[1][word].getY(), 1) << "word " << word;
        EXPECT_NEAR(words[0][word].getX(), words[1][word].getX(), 2) << "word " << word;
    }
}

// The about panel open over the editor: its facts (version, processor word size, build) each
// read with a caption on their row, left of them, and every text of the panel fits its box.
TEST_F(ProductSkinLegibilityTest, TheAboutPanelNamesEachFactItShowsAt1xAnd2x)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(std::to_string(scale) + "x");
        UseScale(scale);
        Click(Component("ProductName"), {10.0f, 10.0f});
        SmartComponent& panel = Component("AboutPanel");
        ASSERT_TRUE(panel.isVisible());
        EXPECT_TRUE(WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/about-panel-" +
                                 std::to_string(scale) + "x.png",
                             PaintComponent(*mRoot)));
        const std::vector<DrawnText> texts = UIBuilder::ReportDrawnTexts(panel);
        EXPECT_EQ("", Illegible(texts));
        for (const char* fact :
             {"AboutPanel_Version", "AboutPanel_BuildArch", "AboutPanel_BuildTime"})
        {
            SCOPED_TRACE(fact);
            const auto value = std::find_if(texts.begin(), texts.end(), [&](const DrawnText& t) {
                return t.mComponent == fact;
            });
            ASSERT_NE(value, texts.end());
            EXPECT_FALSE(value->mText.empty());
            const bool named = std::any_of(texts.begin(), texts.end(), [&](const DrawnText& t) {
                return &t != &*value && !t.mText.empty() &&
                       std::fabs(t.mBox.getCentreY() - value->mBox.getCentreY()) < 1.0f &&
                       t.mBox.getRight() <= value->mBox.getX() + 0.5f;
            });
            EXPECT_TRUE(named) << "\"" << value->mText << "\" has no caption on its row";
        }
        Click(panel, {20.0f, 20.0f});
        EXPECT_FALSE(panel.isVisible());
    }
}

}  // namespace
