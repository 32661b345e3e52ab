// The result list with its header and footer: painted from a test skin over a generated library
// (rows, stripes, selection, hover, favourite and "X" zones, slot numbers, titles, counts, and
// the scale at twice the width), selection by mouse and keys, the click zones and the
// double-click time, and reordering a user playlist by dragging a row onto another slot.

#include "jucemeridanelib/PresetBrowserWidgets/support/BrowserWidgetTestSupport.h"
#include "jucemeridanelib/declarativeui/support/MouseTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Widgets/PresetBrowserResultListHeader.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartFilledComponent.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::PresetBrowserResultList;
using Meridane::JuceMeridaneLib::PresetBrowserResultListFooter;
using Meridane::JuceMeridaneLib::PresetBrowserResultListHeader;
using Meridane::JuceMeridaneLib::ResultRow;
using Meridane::JuceMeridaneLib::SmartFilledComponent;

const char* const kBrowserSkin = R"(
    <presetbrowserresultlistheader title="PRL Header" x="0" y="0" w="300" h="40">
      <button title="PRL Header Sort Button 1" x="100" y="20" w="10" h="10"/>
      <button title="PRL Header Sort Button 2" x="250" y="20" w="10" h="10"/>
      <button title="PRL Header Sel Button" x="270" y="20" w="10" h="10"/>
    </presetbrowserresultlistheader>
    <presetbrowserresultlist title="PRL Body" x="0" y="40" w="300" h="200"/>
    <presetbrowserresultlistfooter title="PRL Footer" x="0" y="240" w="300" h="30"/>
    <smartfilledcomponent title="Types Filter" table="Types" column="type" item-h="16" x="300" y="0" w="100" h="100"/>)";

// A mouse event with modifiers, at (x, y) of the component.
juce::MouseEvent MouseWith(juce::Component& component, int x, int y, juce::ModifierKeys mods,
                           juce::Point<float> down)
{
    const juce::Point<float> at(static_cast<float>(x), static_cast<float>(y));
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f,
                            juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component,
                            juce::Time::getCurrentTime(), down, juce::Time::getCurrentTime(), 1,
                            false);
}

class ResultListTest : public BrowserWidgetTest
{
protected:
    // A list of 300 pixels with `count` rows, loaded, with a clock the test moves on.
    std::unique_ptr<PresetBrowserResultList> MakeList(int count)
    {
        auto list = std::make_unique<PresetBrowserResultList>("PRL Body", TestListStyle());
        list->setSize(300, 100);
        list->UpdateAfterChildrenLoading();
        list->SetRows(MakeRows(count));
        list->SetClock([this] { return mClockMs; });
        list->SetDoubleClickTime(400);
        list->AddListener(&mJournal);
        return list;
    }
    // A release at (x, y) with the modifiers, one second after the last.
    void Click(PresetBrowserResultList& list, int x, int y, juce::ModifierKeys mods = {})
    {
        mClockMs += 1000;
        list.mouseUp(MouseWith(list, x, y, mods, {static_cast<float>(x), static_cast<float>(y)}));
    }

    juce::int64 mClockMs = 1000000;
    ResultListJournal mJournal;
};

TEST_F(ResultListTest, PaintsALibrarysResultsWithHeaderAndFooterAndScalesWithItsWidth)
{
    auto& controller = OpenLibrary(30);
    BuildOrFail(kBrowserSkin, BrowserConstants());
    auto& list = *Get<PresetBrowserResultList>("PRL Body");
    auto& header = *Get<PresetBrowserResultListHeader>("PRL Header");
    auto& footer = *Get<PresetBrowserResultListFooter>("PRL Footer");
    auto& types = *Get<SmartFilledComponent>("Types Filter");
    controller.SetTypesList(&types);
    controller.ReloadFilterLists();
    ASSERT_FALSE(types.GetItems().empty());
    controller.filterPresetList("", false, 1, false, 2, false);

    std::vector<ResultRow> rows;
    for (const auto& result : controller.GetResults())
        rows.push_back({result.id.name, result.id.type, false, result.id.favorite});
    ASSERT_GE(rows.size(), 10u);
    list.SetRows(rows);
    const int h = list.GetRowHeight();
    ASSERT_EQ(20, h);
    EXPECT_EQ(h * static_cast<int>(rows.size()), list.getHeight());
    list.SetSelection({1, 2}, false);
    list.mouseMove(MouseAt(list, 100.0f, 3.5f * static_cast<float>(h)));
    ASSERT_EQ(3, list.GetHoverRow());
    footer.SetCounts(2, 10000);
    EXPECT_EQ("2 of 10000 Selected", footer.GetText());

    const int m = list.GetMargin();
    const juce::Image image = PaintComponent(list);
    WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/preset_result_list.png", image);
    const auto stripe = [&](int row) { return image.getPixelAt(m + 2, row * h + 1); };
    EXPECT_TRUE(ColourNear(stripe(0), juce::Colour(kBackground).darker(0.1f)));
    EXPECT_TRUE(ColourNear(stripe(1), juce::Colour(kSelectedStripe)));
    EXPECT_TRUE(ColourNear(stripe(2), juce::Colour(kSelectedStripe)));
    EXPECT_TRUE(ColourNear(stripe(3), juce::Colour(kHoverStripe)));
    EXPECT_TRUE(ColourNear(stripe(5), juce::Colour(kBackground)));
    // Names in the first column, in the row's text colour.
    const auto textIn = [&](int row, juce::Rectangle<int> box, juce::uint32 colour) {
        return CountNear(image, box.withY(row * h).withHeight(h), juce::Colour(colour), 60);
    };
    const juce::Rectangle<int> name(m + 10, 0, 100, h);
    EXPECT_GT(textIn(0, name, kText), 5);
    EXPECT_GT(textIn(1, name, kSelectedText), 5);
    EXPECT_GT(textIn(3, name, kHoverText), 5);
    // The favourite zone: a mark on favourites, a faint one on the hovered row only.
    const juce::Rectangle<int> favorite(300 - 5 * h / 2, 0, h, h);
    for (size_t row = 0; row < 6; ++row)
    {
        const int marks =
            CountPixels(image, favorite.withY(static_cast<int>(row) * h), [&](juce::Colour c) {
                return !ColourNear(c, stripe(static_cast<int>(row)), 8);
            });
        if (rows[row].favorite || row == 3)
            EXPECT_GT(marks, 0) << row;
        else
            EXPECT_EQ(0, marks) << row;
    }

    // A user playlist: slot numbers, and the "X" on the hovered row.
    list.SetPlaylistDisplay(true, false);
    const juce::Image playlist = PaintComponent(list);
    const juce::Rectangle<int> number(h / 4, 0, h / 2, h);
    const juce::Rectangle<int> cross(300 - h, 3 * h, h, h);
    EXPECT_GT(CountNear(playlist, number.withY(4 * h), juce::Colour(kText), 80), 0);
    EXPECT_GT(CountNear(playlist, cross, juce::Colour(kText), 80), 0);
    EXPECT_EQ(0, CountNear(PaintComponent(list), cross.withY(4 * h), juce::Colour(kText), 80));
    list.SetPlaylistDisplay(true, true);
    EXPECT_EQ(0, CountNear(PaintComponent(list), cross, juce::Colour(kText), 80));

    // Header titles by column type, and the playlist title.
    for (const auto& [type, title] : std::vector<std::pair<int, std::string>>{
             {2, "TYPE"}, {3, "DESIGNER"}, {4, "FAVORITE"}, {5, "INSTRUMENT"}, {6, "BANK"}})
        EXPECT_EQ(title, PresetBrowserResultListHeader::ColumnTitle(type));
    header.SetTitle(true, "Live");
    EXPECT_EQ("Playlist : Live", header.GetTitle());
    EXPECT_FALSE(Component(PresetBrowserResultListHeader::kSortButton1)->isVisible());
    header.SetTitle(false, "");
    EXPECT_EQ("Results", header.GetTitle());
    EXPECT_TRUE(Component(PresetBrowserResultListHeader::kSortButton2)->isVisible());
    EXPECT_GT(CountNear(PaintComponent(header), {0, 0, 150, 40}, juce::Colour(kHoverText), 60), 5);
    EXPECT_GT(CountNear(PaintComponent(footer), {0, 0, 292, 30}, juce::Colour(kHoverText), 60), 5);

    // Twice the width: rows and text twice as large.
    const float font = list.GetFontHeight();
    list.setSize(600, list.getHeight());
    EXPECT_EQ(2 * h, list.GetRowHeight());
    EXPECT_FLOAT_EQ(2.0f * font, list.GetFontHeight());
    EXPECT_EQ(2 * h * static_cast<int>(rows.size()), list.getHeight());
    controller.SetEditorOpen(false);
}

// A selected favourite's star, drawn in the selected text's dark colour, lies whole on its
// row's stripe at the product's width (696 pixels) and twice that: every pixel the star
// changes is a pixel of the stripe, none of the dark ground beside it.
TEST_F(ResultListTest, ASelectedFavouritesStarLiesWholeOnItsStripe)
{
    for (const int width : {696, 2 * 696})
    {
        SCOPED_TRACE(width);
        auto list = std::make_unique<PresetBrowserResultList>("PRL Body", TestListStyle());
        list->setSize(696, 100);
        list->UpdateAfterChildrenLoading();
        list->setSize(width, 100);
        std::vector<ResultRow> rows = MakeRows(3);
        rows[0].favorite = true;
        list->SetRows(rows);
        list->SetSelection({0}, false);
        const juce::Image starred = PaintComponent(*list);
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/preset_result_list_selected_star_" +
                     std::to_string(width / 696) + "x.png",
                 starred);
        rows[0].favorite = false;
        list->SetRows(rows);
        const juce::Image plain = PaintComponent(*list);
        const int h = list->GetRowHeight();
        int star = 0;
        int offStripe = 0;
        for (int y = 0; y < h; ++y)
            for (int x = width / 2; x < width; ++x)
                if (!ColourNear(starred.getPixelAt(x, y), plain.getPixelAt(x, y), 8))
                {
                    ++star;
                    offStripe +=
                        ColourNear(plain.getPixelAt(x, y), juce::Colour(kSelectedStripe), 8) ? 0
                                                                                             : 1;
                }
        EXPECT_GT(star, 20);
        EXPECT_EQ(0, offStripe) << "of " << star << " pixels of the star";
    }
}

// In a scroll view whose height is no whole number of rows (592 pixels, rows of 20) the list
// shows whole rows from the view's top wherever it is scrolled (no part of a row under the
// header): where a dragged bar or a fine wheel leaves it, and at its end, where the last row
// shows whole.
TEST_F(ResultListTest, TheViewShowsWholeRowsFromItsTopWhereverItIsScrolled)
{
    auto list = MakeList(100);
    juce::Viewport view;
    view.setScrollBarsShown(true, false);
    view.setBounds(0, 0, 308, 592);
    view.setViewedComponent(list.get(), false);
    const int h = list->GetRowHeight();
    ASSERT_EQ(20, h);
    for (const int y : {137, 1001, 990, 3, 100000, 1419})
    {
        view.setViewPosition(0, y);
        EXPECT_EQ(0, view.getViewPositionY() % h) << y << " gave " << view.getViewPositionY();
    }
    view.setViewPosition(0, 100000);
    EXPECT_GE(view.getViewPositionY() + view.getViewHeight(), 100 * h) << "the last row is cut";
    EXPECT_EQ(0, view.getViewPositionY() % h);
    view.setViewedComponent(nullptr, false);
}

TEST_F(ResultListTest, SkinErrorsNameTheMissingConstantOrButton)
{
    ExpectBuildErrors({
        {R"(<presetbrowserresultlist title="L" x="0" y="0" w="10" h="10"/>)",
         "Color constant is missing : BROWSER_GLOB_COLOR_1"},
    });
    std::string noFont = BrowserConstants();
    noFont.replace(noFont.find("BROWSER_FONT\""), 12, "OTHER_FONTXX");
    EXPECT_FALSE(Build(
        Skin(R"(<presetbrowserresultlistfooter title="F" x="0" y="0" w="10" h="10"/>)", noFont)));
    EXPECT_NE(std::string::npos, BuildError().find("Color constant is missing : BROWSER_FONT"));
    TearDown();
    SetUp();
    EXPECT_FALSE(
        Build(Skin(R"(<presetbrowserresultlistheader title="H" x="0" y="0" w="10" h="10"/>)",
                   BrowserConstants())));
    EXPECT_NE(std::string::npos,
              BuildError().find("PRL component is missing : PRL Header Sort Button 1"));
}

TEST_F(ResultListTest, ClicksAndKeysSelectAsATableSays)
{
    auto list = MakeList(10);
    const int h = list->GetRowHeight();
    const auto rowY = [h](int row) { return row * h + h / 2; };
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::vector<int> selection;
    };
    const std::vector<Step> steps = {
        {"click 7", [&] { Click(*list, 50, rowY(7)); }, {7}},
        {"shift to 3", [&] { Click(*list, 50, rowY(3), shift); }, {3, 4, 5, 6, 7}},
        {"ctrl 5 off", [&] { Click(*list, 50, rowY(5), ctrl); }, {3, 4, 6, 7}},
        {"ctrl 9 on", [&] { Click(*list, 50, rowY(9), ctrl); }, {3, 4, 6, 7, 9}},
        {"click 0", [&] { Click(*list, 50, rowY(0)); }, {0}},
        {"up wraps", [&] { list->keyPressed(juce::KeyPress(juce::KeyPress::upKey)); }, {9}},
        {"down wraps", [&] { list->keyPressed(juce::KeyPress(juce::KeyPress::downKey)); }, {0}},
        {"down", [&] { list->keyPressed(juce::KeyPress(juce::KeyPress::downKey)); }, {1}},
        {"below the rows", [&] { Click(*list, 50, rowY(12)); }, {1}},
        {"delete outside a playlist",
         [&] { EXPECT_FALSE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey))); },
         {1}},
    };
    for (const Step& step : steps)
    {
        step.act();
        EXPECT_EQ(step.selection, list->GetSelection()) << step.what;
    }
    // A second release within the double-click time is no click.
    mJournal.Take();
    mClockMs += 1000;
    list->mouseUp(MouseAt(*list, 50.0f, static_cast<float>(rowY(4))));
    mClockMs += 200;
    list->mouseUp(MouseAt(*list, 50.0f, static_cast<float>(rowY(6))));
    EXPECT_EQ(std::vector<int>{4}, list->GetSelection());
    EXPECT_EQ(std::vector<std::string>{"selection:4"}, mJournal.Take());

    // Delete empties the selected slots of a user playlist only.
    list->SetSelection({2, 4}, false);
    list->SetPlaylistDisplay(true, true);
    EXPECT_FALSE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    list->SetPlaylistDisplay(true, false);
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ((std::vector<std::string>{"slot:2:-1", "slot:4:-1", "selection:"}), mJournal.Take());
    EXPECT_TRUE(list->GetRows()[2].text1.empty());
    EXPECT_EQ("Preset 3", list->GetRows()[3].text1);
    // Arrows without a selection are not used.
    EXPECT_FALSE(list->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));

    // What a listener throws is logged and goes no further than the list's callbacks.
    struct Throwing : PresetBrowserResultList::IListener
    {
        void OnPlaylistSlotChanged(int, int) override {}
        void OnSelectionChanged(const std::vector<int>&) override
        {
            throw std::runtime_error("listener failed");
        }
        void OnFavoriteToggled(int, const ResultRow&) override {}
    } throwing;
    list->AddListener(&throwing);
    EXPECT_NO_THROW(Click(*list, 50, rowY(2)));
    EXPECT_NO_THROW(list->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(std::vector<int>{3}, list->GetSelection());
    EXPECT_TRUE(Logged("PRL Body key: listener failed"));
    list->RemoveListener(&throwing);
}

TEST_F(ResultListTest, FavouriteAndCrossZonesLieAtTheirDistancesFromTheRightEdge)
{
    auto list = MakeList(6);
    const int h = list->GetRowHeight();
    const int y = h + h / 2;  // row 1, not a favourite
    struct Zone
    {
        int fromRight;
        bool userPlaylist;
        const char* heard;
    };
    const Zone zones[] = {
        {2 * h, false, "favorite:1:1"},         // the middle of the favourite zone
        {5 * h / 2 + 2, false, "selection:1"},  // left of it: a plain click
        {h / 2, false, "selection:1"},          // the cross zone outside a user playlist
        {h / 2, true, "slot:1:-1"},             // the cross zone empties the slot
    };
    for (const Zone& zone : zones)
    {
        list->SetRows(MakeRows(6));
        list->SetSelection({}, false);
        list->SetPlaylistDisplay(zone.userPlaylist, false);
        mJournal.Take();
        Click(*list, 300 - zone.fromRight, y);
        const auto heard = mJournal.Take();
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(zone.heard, heard.front()) << zone.fromRight;
        EXPECT_EQ(heard.back().rfind("selection:", 0), 0u);
    }
}

TEST_F(ResultListTest, DragsCarryTheSelectionAndReorderOnlyInsideAUserPlaylist)
{
    auto list = MakeList(8);
    list->SetSelection({2, 5}, false);
    const auto none = juce::ModifierKeys();
    EXPECT_EQ((std::vector<int>{2, 5}), list->RowsToDrag(5, none));
    EXPECT_EQ(std::vector<int>{3}, list->RowsToDrag(3, none));
    EXPECT_EQ((std::vector<int>{2, 3, 5}),
              list->RowsToDrag(3, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ((std::vector<int>{3, 4, 5}),
              list->RowsToDrag(3, juce::ModifierKeys(juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ((std::vector<int>{2, 5}), list->GetSelection());

    // A movement of more than one pixel inside a drag container starts the drag.
    struct Container : juce::Component, juce::DragAndDropContainer
    {
    } container;
    container.setSize(300, 200);
    container.addAndMakeVisible(*list);
    int started = -1;
    Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_int>(*list, "StartDraggingPresetList",
                                                                 [&](int count) {
                                                                     started = count;
                                                                 });
    const int h = list->GetRowHeight();
    list->mouseDrag(MouseWith(*list, 51, 3 * h + 5, none, {50.0f, static_cast<float>(3 * h + 5)}));
    EXPECT_FALSE(list->IsDragging());
    list->mouseDrag(MouseWith(*list, 53, 3 * h + 5, none, {50.0f, static_cast<float>(3 * h + 5)}));
    EXPECT_TRUE(list->IsDragging());
    EXPECT_EQ(1, started);
    EXPECT_EQ(std::vector<int>{3}, list->GetDraggedRows());
    // The release that ends a drag is no click.
    mJournal.Take();
    Click(*list, 53, 3 * h + 5);
    EXPECT_FALSE(list->IsDragging());
    EXPECT_TRUE(mJournal.Take().empty());
    container.removeChildComponent(list.get());

    using Source = juce::DragAndDropTarget::SourceDetails;
    const auto at = [&](int row) {
        return Source(juce::String(Meridane::JuceMeridaneLib::kRowPresetDrag), list.get(),
                      {50, row * h + 2});
    };
    EXPECT_FALSE(list->isInterestedInDragSource(at(0))) << "not a playlist";
    list->SetPlaylistDisplay(true, true);
    EXPECT_FALSE(list->isInterestedInDragSource(at(0))) << "a factory playlist";
    list->SetPlaylistDisplay(true, false);
    EXPECT_TRUE(list->isInterestedInDragSource(at(0)));
    EXPECT_FALSE(list->isInterestedInDragSource(Source("DRAG_PLAYLIST", list.get(), {50, 2})));

    // Dropped on its own slot: restored.
    list->itemDragMove(at(4));
    EXPECT_TRUE(list->GetRows()[3].text1.empty());
    list->itemDropped(at(3));
    EXPECT_EQ("Preset 3", list->GetRows()[3].text1);
    EXPECT_TRUE(mJournal.Take().empty());
    // Dropped on another slot: moved there, its own slot left empty.
    list->itemDragMove(at(6));
    list->itemDropped(at(6));
    EXPECT_EQ("Preset 3", list->GetRows()[6].text1);
    EXPECT_TRUE(list->GetRows()[3].text1.empty());
    EXPECT_EQ((std::vector<std::string>{"slot:6:3", "slot:3:-1"}), mJournal.Take());

    // Two dragged rows are never reordered.
    list->SetSelection({1, 2}, false);
    container.addAndMakeVisible(*list);
    list->mouseDrag(MouseWith(*list, 60, h + 5, none, {50.0f, static_cast<float>(h + 5)}));
    EXPECT_EQ((std::vector<int>{1, 2}), list->GetDraggedRows());
    EXPECT_FALSE(list->isInterestedInDragSource(at(0)));
    Click(*list, 60, h + 5);
    container.removeChildComponent(list.get());
}

}  // namespace
