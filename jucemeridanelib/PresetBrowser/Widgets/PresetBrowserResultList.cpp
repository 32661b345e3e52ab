/*
 * Paints a list of two-column rows and turns mouse, keys and drops into changes of its rows and
 * selection. Clicks and keys change the list's own state first and then tell the listeners, which
 * get copies. Once loaded, row height, font and indent are fractions of the width, and each size
 * change leads to UpdateHeight, which fits the list to whole rows in its scroll view. Dragging a
 * user playlist's row within the list lifts it out of its slot; a drop writes it elsewhere, and
 * leaving the list puts it back. The selection keeps the order in which rows were added, and its
 * last entry is the anchor for ranges and arrow keys.
 */
#include "jucemeridanelib/PresetBrowser/Widgets/PresetBrowserResultList.h"

#include "jucemeridanelib/PresetBrowser/Widgets/BrowserCallbacks.h"
#include "jucemeridanelib/PresetBrowser/Widgets/BrowserStyle.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr float kMarginRatio = 0.05f;
constexpr int kTextIndent = 10;
constexpr juce::juce_wchar kFavoriteGlyph = 0xE961;
constexpr juce::juce_wchar kNotFavoriteGlyph = 0xE970;
constexpr float kHoverGlyphAlpha = 0.2f;
constexpr float kStripeDarker = 0.1f;

juce::String Glyph(juce::juce_wchar glyph)
{
    return juce::String::charToString(glyph);
}

}  // namespace

ResultListStyle ResultListStyle::Read(const DeclarativeUI::UIBuilderContext& context)
{
    ResultListStyle style;
    style.text = ReadBrowserColour(context, "BROWSER_GLOB_COLOR_1");
    style.hoverText = ReadBrowserColour(context, "BROWSER_SPEC_COLOR_2");
    style.selectedText = ReadBrowserColour(context, "BROWSER_GLOB_COLOR_6");
    style.background = ReadBrowserColour(context, "BROWSER_GLOB_COLOR_3");
    style.hoverStripe = ReadBrowserColour(context, "BROWSER_SPEC_COLOR_4");
    style.selectedStripe = ReadBrowserColour(context, "BROWSER_SPEC_COLOR_3");
    style.separator = ReadBrowserColour(context, "BROWSER_GLOB_COLOR_2");
    style.fontName = ReadBrowserFontName(context);
    style.fontSize = ReadBrowserSize(context, kBrowserFontSizeText);
    style.lineHeight = ReadBrowserSize(context, kBrowserLineHeight);
    return style;
}

PresetBrowserResultList::PresetBrowserResultList(const std::string& name, ResultListStyle style)
    : SmartComponent(name), mStyle(std::move(style))
{
    RegisterSignal("ListChanged", DeclarativeUI::e_void_void, &mListChanged);
    RegisterSignal("ListDoubleClicked", DeclarativeUI::e_void_void, &mListDoubleClicked);
    RegisterSignal("StartDraggingPreset", DeclarativeUI::e_void_int, &mStartDraggingPreset);
    RegisterSignal("StartDraggingPresetList", DeclarativeUI::e_void_int, &mStartDraggingPresetList);
    mClock = [] { return static_cast<juce::int64>(juce::Time::getMillisecondCounterHiRes()); };
    // No release before this one: the first click always counts.
    mLastClickTime = std::numeric_limits<juce::int64>::min() / 2;
    // Without this JUCE would not give the list the focus, and keyPressed would not get the arrow
    // and delete keys.
    setWantsKeyboardFocus(true);
}

PresetBrowserResultList::~PresetBrowserResultList()
{
    DisconnectIncomingConnections();
}

PresetBrowserResultList* PresetBrowserResultList::Create(XmlNode*, const std::string& name,
                                                         DeclarativeUI::UIBuilder& builder)
{
    // The caller receives a bare pointer to a new list. A missing constant makes Read throw before
    // a list is constructed.
    return new PresetBrowserResultList(name, ResultListStyle::Read(builder.GetContext()));
}

// ---------------------------------------------------------------------------------------------
// Geometry

int PresetBrowserResultList::GetRowHeight() const
{
    // Before loading the height is the skin's pixel value, afterwards a share of the width: a line
    // height of 25 at width 400 gives the ratio 0.0625, so at width 800 a row is 50 high. The
    // minimum of 1 matters because other methods divide by the row height.
    const float pixels = mLoaded ? static_cast<float>(getWidth()) * mLineRatio : mStyle.lineHeight;
    return std::max(1, static_cast<int>(pixels));
}

int PresetBrowserResultList::GetMargin() const
{
    return static_cast<int>(static_cast<float>(getWidth()) * kMarginRatio);
}

int PresetBrowserResultList::GetTextIndent() const
{
    // Rounded and not cut off, so that a product such as 9.9999 still gives 10 pixels.
    return mLoaded ? static_cast<int>(std::lround(static_cast<float>(getWidth()) * mIndentRatio))
                   : kTextIndent;
}

float PresetBrowserResultList::GetFontHeight() const
{
    return mLoaded ? static_cast<float>(getWidth()) * mFontRatio : mStyle.fontSize;
}

int PresetBrowserResultList::GetRowAt(int y) const
{
    // Integer division rounds towards zero, so without this check y = -5 would count as row 0.
    if (y < 0)
        return -1;
    const int row = y / GetRowHeight();
    return IsValidRow(row) ? row : -1;
}

int PresetBrowserResultList::GetRowY(int row) const
{
    return IsValidRow(row) ? row * GetRowHeight() : 0;
}

void PresetBrowserResultList::UpdateHeight()
{
    const int h = GetRowHeight();
    int height = h * GetRowCount();
    // Adds the part of the view that holds no whole row, so that the lowest scroll position also
    // starts on a row. With 20 rows of 25 the height is 500; a view of 110 leaves 10 over, the
    // list becomes 510 high, and its last position, 510 - 110 = 400, is the top of row 16.
    if (mScrollView != nullptr && h > 0)
    {
        const int view = mScrollView->getMaximumVisibleHeight();
        if (height > view)
            height += view % h;
    }
    if (getHeight() != height)
        setSize(getWidth(), height);
    // One scroll step is one row, which agrees with the snapping.
    if (mScrollView != nullptr)
        mScrollView->setSingleStepSizes(h, h);
    SnapToWholeRows();
}

// A viewport scrolls by moving its viewed component, so scrolling arrives here and is aligned to
// rows.
void PresetBrowserResultList::moved()
{
    SmartComponent::moved();
    SnapToWholeRows();
}

void PresetBrowserResultList::SnapToWholeRows()
{
    const int h = GetRowHeight();
    // Setting the view position below moves the list and so comes back here through moved;
    // mSnapping stops that second pass.
    if (mScrollView == nullptr || mSnapping || h <= 0)
        return;
    // The list's own place in the view, which the view itself may not have taken in yet.
    const int y = -getY();
    // The last whole-row position the view can reach, or 0 when the list fits. The step below then
    // rounds in the direction of travel: with rows of 25, going from 50 to 60 snaps on to 75,
    // while going from 75 back to 60 snaps to 50.
    const int last = std::max(0, getHeight() - mScrollView->getViewHeight()) / h * h;
    // Onwards in the direction the view moved, so that small steps (an auto-scroll) still go.
    const int snapped = std::min(last, y > mRowAlignedY ? (y + h - 1) / h * h : y / h * h);
    // Stored even when nothing has to move, since the next call takes its direction from it.
    mRowAlignedY = snapped;
    if (snapped == y)
        return;
    mSnapping = true;
    mScrollView->setViewPosition(-getX(), snapped);
    mSnapping = false;
}

void PresetBrowserResultList::UpdateAfterChildrenLoading()
{
    // The ratios divide by the width. Without one mLoaded stays false, and PaintComponent then
    // draws nothing.
    if (getWidth() <= 0)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "result list ", GetComponentName(),
                        " has no width: sizes stay in pixels");
        return;
    }
    // Taken once, from the width at loading; later resizes scale these three ratios.
    mFontRatio = mStyle.fontSize / static_cast<float>(getWidth());
    mLineRatio = mStyle.lineHeight / static_cast<float>(getWidth());
    mIndentRatio = static_cast<float>(kTextIndent) / static_cast<float>(getWidth());
    mLoaded = true;
    UpdateHeight();
}

void PresetBrowserResultList::InitAfterAllGUILoaded(SmartComponent*)
{
    FindScrollView();
}

void PresetBrowserResultList::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    FindScrollView();
}

void PresetBrowserResultList::FindScrollView()
{
    // Only a viewport that shows this list directly counts. If the list sits deeper inside the
    // viewed component, mScrollView is null and snapping and scrolling do nothing. A change of
    // parents repeats the search, so the pointer follows the list into another view.
    auto* view = findParentComponentOfClass<juce::Viewport>();
    mScrollView = view != nullptr && view->getViewedComponent() == this ? view : nullptr;
    // Until the ratios exist the height is left alone and only the scroll step is set.
    if (mLoaded)
        UpdateHeight();
    else if (mScrollView != nullptr)
        mScrollView->setSingleStepSizes(GetRowHeight(), GetRowHeight());
}

void PresetBrowserResultList::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    UpdateHeight();
}

// ---------------------------------------------------------------------------------------------
// Rows and selection

void PresetBrowserResultList::SetRows(std::vector<ResultRow> rows)
{
    // The index belonged to the old rows. Selection and highlight are kept by index even if there
    // are now fewer rows, so code that reads a row through them checks IsValidRow first.
    mHoverRow = -1;
    mRows = std::move(rows);
    UpdateHeight();
    repaint();
    mListChanged();
}

void PresetBrowserResultList::SetSelection(const std::vector<int>& rows, bool scroll)
{
    // Compared before the assignment below, so that setting the same single row again does not
    // move the view. INT_MAX lets the scroll get there in one step. Listeners are not told of a
    // selection set here.
    if (scroll && rows.size() == 1 && rows != mSelection)
        ScrollToRow(rows.front(), 3 * GetRowHeight(), INT_MAX);
    mSelection = rows;
    repaint();
}

// Brings a row into view through the viewport's auto-scroll, which expects a pointer position
// relative to the view. Row 10 at height 25 lies at 250; with the view at 100 it is passed as 150.
// The view moves when that point is within border pixels of an edge or beyond it, by at most
// maximumStep. An invalid row is treated as the top of the list.
void PresetBrowserResultList::ScrollToRow(int row, int border, int maximumStep)
{
    if (mScrollView == nullptr)
        return;
    const int y = IsValidRow(row) ? row * GetRowHeight() : 0;
    mScrollView->autoScroll(-mScrollView->getViewPositionX(), y - mScrollView->getViewPositionY(),
                            border, maximumStep);
}

void PresetBrowserResultList::SetHighlightedRow(int row)
{
    mHighlightedRow = row;
    // A negative row removes the highlight and leaves the view where it is.
    if (row >= 0)
        ScrollToRow(row, 3 * GetRowHeight(), INT_MAX);
    repaint();
}

bool PresetBrowserResultList::IsRowSelected(int row) const
{
    return std::find(mSelection.begin(), mSelection.end(), row) != mSelection.end();
}

void PresetBrowserResultList::AddToSelection(int row)
{
    // Appending makes this row the anchor for the next range or arrow key. A row already selected
    // keeps its place in the order.
    if (IsValidRow(row) && !IsRowSelected(row))
        mSelection.push_back(row);
    repaint();
}

void PresetBrowserResultList::RemoveFromSelection(int row)
{
    mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), row), mSelection.end());
    repaint();
}

void PresetBrowserResultList::ToggleRowSelection(int row)
{
    if (IsRowSelected(row))
        RemoveFromSelection(row);
    else
        AddToSelection(row);
}

// Replaces the selection with the rows between its last entry and the given one. They are stored
// in ascending order, so the anchor becomes the higher end: with anchor 3, a range to 7 selects 3
// to 7, and a following range to 5 selects 5 to 7. Rows outside the list are skipped.
void PresetBrowserResultList::SelectRangeTo(int row)
{
    if (mSelection.empty())
        return;
    const int last = mSelection.back();
    mSelection.clear();
    for (int r = std::min(row, last); r <= std::max(row, last); ++r)
        if (IsValidRow(r))
            mSelection.push_back(r);
    repaint();
}

void PresetBrowserResultList::SetPlaylistDisplay(bool playlist, bool factory)
{
    mPlaylistDisplay = playlist;
    mFactoryPlaylist = factory;
    repaint();
}

void PresetBrowserResultList::NotifyPlaylistSlotChanged(int row, int resultIndex)
{
    // Goes over a copy of the set, so a listener may add or remove listeners during the call. One
    // removed meanwhile is still called in this round.
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->OnPlaylistSlotChanged(row, resultIndex);
}

void PresetBrowserResultList::NotifySelectionChanged()
{
    // Copied because a listener may call SetSelection while the others are still being told.
    const std::vector<int> selection = mSelection;
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->OnSelectionChanged(selection);
}

void PresetBrowserResultList::NotifyFavoriteToggled(int row)
{
    if (!IsValidRow(row))
        return;
    // Copied because a listener may call SetRows, which would leave a reference into mRows
    // dangling.
    const ResultRow content = mRows[static_cast<size_t>(row)];
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->OnFavoriteToggled(row, content);
}

// ---------------------------------------------------------------------------------------------
// Painting

void PresetBrowserResultList::PaintComponent(juce::Graphics& g)
{
    if (!mLoaded)
        return;
    const int h = GetRowHeight();
    const int m = GetMargin();
    const int width = getWidth();
    juce::Rectangle<int> area = g.getClipBounds();
    if (mScrollView != nullptr)
        area = area.getIntersection(mScrollView->getViewArea());
    // Only rows touching the visible area are painted, with one spare row above. For an area from
    // y 60 to 130 and rows of 25, first is 1 and end is 154 / 25 = 6, so rows 1 to 5 are drawn.
    const int first = std::max(0, area.getY() / h - 1);
    const int end = std::min(GetRowCount(), (area.getBottom() + h - 1) / h);

    g.fillAll(mStyle.background);
    const juce::Colour evenStripe = mStyle.background.darker(kStripeDarker);
    const int stripeRight = GetStripeRight();
    for (int i = first; i < end; ++i)
    {
        const juce::Rectangle<int> stripe(m, i * h, stripeRight - m, h);
        // The order sets the priority: selected, then hovered or highlighted, then the darker even
        // stripe. Other odd rows show the plain background.
        if (IsRowSelected(i))
            g.setColour(mStyle.selectedStripe);
        else if (i == mHoverRow || i == mHighlightedRow)
            g.setColour(mStyle.hoverStripe);
        else if (i % 2 != 0)
            continue;
        else
            g.setColour(evenStripe);
        g.fillRect(stripe);
    }
    // Drawn after the stripes and before the text, this line in the background colour cuts the
    // stripes into two columns without cutting letters.
    g.setColour(mStyle.background);
    g.drawVerticalLine(width / 2, 0.0f, static_cast<float>(getHeight()));

    const float fontHeight = GetFontHeight();
    for (int i = first; i < end; ++i)
        PaintRow(g, i, h, m, fontHeight);

    if (mPlaylistDisplay)
    {
        // Slot numbers count from 1 and lie in the left margin, right-aligned so that their last
        // digits line up.
        g.setColour(mStyle.text);
        g.setFont(BrowserFont(mStyle.fontName, fontHeight * 0.6f));
        for (int i = first; i < end; ++i)
            g.drawText(juce::String(i + 1), h / 4, i * h, h / 2, h,
                       juce::Justification::centredRight, false);
    }
}

int PresetBrowserResultList::GetStripeRight() const
{
    const int width = getWidth();
    const int h = GetRowHeight();
    // The star is drawn from the favourite zone's left edge (see PaintRow).
    const float star = BrowserFont(kBrowserIconFont, GetFontHeight() * 2.0f)
                           .getStringWidthFloat(Glyph(kFavoriteGlyph));
    // Lets the stripe reach past the right margin when the star needs it. At width 400 and row
    // height 25, a star 50 wide ends at 400 - 62 + 50 + 2 = 390, beyond the margin's 380, so the
    // stripe goes to 390. It is never wider than the list.
    const int starRight = width - (5 * h) / 2 + static_cast<int>(std::ceil(star)) + h / 10;
    return std::min(width, std::max(width - GetMargin(), starRight));
}

void PresetBrowserResultList::PaintRow(juce::Graphics& g, int i, int h, int m, float fontHeight)
{
    const ResultRow& row = mRows[static_cast<size_t>(i)];
    const int width = getWidth();
    const int column = width / 2 - m;
    const bool hovered = i == mHoverRow || i == mHighlightedRow;
    g.setColour(IsRowSelected(i) ? mStyle.selectedText : hovered ? mStyle.hoverText : mStyle.text);
    g.setFont(BrowserFont(mStyle.fontName, fontHeight));
    g.drawText(Utf8ToJuceString(row.text1), m + GetTextIndent(), i * h, column, h,
               juce::Justification::centredLeft, false);
    g.drawText(Utf8ToJuceString(row.text2), width / 2 + m, i * h, column, h,
               juce::Justification::centredLeft, false);

    // The circles are a third of the row high and centred in it. With width 400, margin 20 and row
    // height 30 the first starts at x 365; a multi gets a second at 360 that overlaps it by half.
    const float s = static_cast<float>(h) / 3.0f;
    if (GetCurrentInstrumentIndex() == 1 && !row.text1.empty())
    {
        const float x = static_cast<float>(width) - s / 2.0f - s - static_cast<float>(m);
        const float y = static_cast<float>(i * h) + static_cast<float>(h) / 2.0f - s / 2.0f;
        g.drawEllipse(x, y, s, s, 1.5f);
        if (row.isMulti)
            g.drawEllipse(x - s / 2.0f, y, s, s, 1.5f);
    }

    // The left edge of the favourite zone. HandleClick tests the same distance of two and a half
    // row heights from the right, so the two must change together.
    const int iconX = width - (5 * h) / 2;
    if (row.favorite || i == mHoverRow)
    {
        g.setFont(BrowserFont(kBrowserIconFont, fontHeight * 2.0f));
        // A faint star on the hovered row shows where a click would mark it; a favourite keeps the
        // colour of its row's text.
        if (!row.favorite)
            g.setColour(mStyle.hoverText.withMultipliedAlpha(kHoverGlyphAlpha));
        // The glyph is wider than the zone at this height: left-aligned in a wider box, so that
        // JUCE does not drop it as text that does not fit.
        g.drawText(Glyph(row.favorite ? kFavoriteGlyph : kNotFavoriteGlyph), iconX, i * h, 2 * h, h,
                   juce::Justification::centredLeft, false);
    }
    if (IsUserPlaylist() && i == mHoverRow && !row.text1.empty())
    {
        g.setColour(mStyle.text);
        g.setFont(BrowserFont(mStyle.fontName, fontHeight * 0.9f));
        // Fills the last square of the row, the same zone in which HandleClick empties a slot.
        g.drawText("X", width - h, i * h, h, h, juce::Justification::centred, false);
    }
}

juce::Image PresetBrowserResultList::CreateDragImage() const
{
    const int width = getWidth();
    const int h = GetRowHeight();
    const int margin = GetMargin();
    // At least one pixel each way, since an image cannot have an empty size.
    juce::Image image(juce::Image::ARGB, std::max(1, width - 2 * margin),
                      std::max(1, h * static_cast<int>(mDraggedRows.size())), true);
    juce::Graphics g(image);
    g.fillAll(mStyle.selectedStripe);
    g.setColour(mStyle.separator);
    g.drawVerticalLine(image.getWidth() / 2, 0.0f, static_cast<float>(image.getHeight()));
    g.setColour(mStyle.selectedText);
    g.setFont(BrowserFont(mStyle.fontName, GetFontHeight()));
    const int column = width / 2 - margin;
    // Counts the rows drawn, not their indices, so rows far apart in the list are stacked without
    // gaps.
    int k = 0;
    for (const int r : mDraggedRows)
    {
        if (!IsValidRow(r))
            continue;
        const ResultRow& row = mRows[static_cast<size_t>(r)];
        g.drawText(Utf8ToJuceString(row.text1), margin + GetTextIndent(), k * h, column, h,
                   juce::Justification::centredLeft, false);
        // The offset equals width / 2 + margin, where PaintRow starts its second column.
        g.drawText(Utf8ToJuceString(row.text2), column + 2 * margin, k * h, column, h,
                   juce::Justification::centredLeft, false);
        ++k;
    }
    return image;
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

void PresetBrowserResultList::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    const int row = GetRowAt(event.y);
    // Repaints when the pointer reaches another row, not on every move within one.
    if (row != mHoverRow)
    {
        mHoverRow = row;
        repaint();
    }
}

void PresetBrowserResultList::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    if (mHoverRow != -1)
    {
        mHoverRow = -1;
        repaint();
    }
}

// Works out which rows a drag takes, as if the press had been a click, without changing the
// selection. With 2 and 5 selected, a plain drag from 5 takes both and one from 8 takes only 8;
// with Ctrl, 8 gives 2, 5 and 8, and 5 leaves only 2. Shift takes the range from the anchor.
std::vector<int> PresetBrowserResultList::RowsToDrag(int row,
                                                     const juce::ModifierKeys& modifiers) const
{
    std::vector<int> rows = mSelection;
    if (modifiers.isCtrlDown())
    {
        const auto found = std::find(rows.begin(), rows.end(), row);
        if (found != rows.end())
            rows.erase(found);
        else
            rows.push_back(row);
    }
    else if (modifiers.isShiftDown() && !rows.empty())
    {
        const int last = rows.back();
        rows.clear();
        for (int r = std::min(row, last); r <= std::max(row, last); ++r)
            rows.push_back(r);
    }
    else if (!IsRowSelected(row))
    {
        rows = {row};
    }
    // A press below the last row comes in as -1 and is dropped here, which can leave nothing to
    // drag.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return !IsValidRow(r); }),
               rows.end());
    // Sorted, so that the front is the topmost row and the drag image follows the order of the
    // list.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void PresetBrowserResultList::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (mDragging)
    {
        // Once a single dragged row leaves the list, its slot gets its content back, as
        // itemDragMove may have emptied it.
        if (!getLocalBounds().contains(event.getPosition()) && mDraggedRows.size() == 1)
            RestoreSavedRow();
        return;
    }
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (event.getDistanceFromDragStart() <= 1 || container == nullptr)
        return;
    // Set before the checks below, so that even a movement with nothing to drag is not taken as a
    // click on release.
    mDragging = true;
    mDraggedRows = RowsToDrag(GetRowAt(event.getMouseDownY()), event.mods);
    if (mDraggedRows.empty() || mRows[static_cast<size_t>(mDraggedRows.front())].text1.empty())
        return;
    mHasSavedRow = false;
    const juce::Image image = CreateDragImage();
    // Offset from the pointer to the image's corner: its left side lines up with the list's, and
    // its middle is at the pointer's height.
    const juce::Point<int> offset(-event.getMouseDownX(), -image.getHeight() / 2);
    container->startDragging(juce::String(kRowPresetDrag), this, juce::ScaledImage(image), false,
                             &offset);
    GuardCallback(GetComponentName(), "drag start", [this] {
        mStartDraggingPresetList(static_cast<int>(mDraggedRows.size()));
        if (mDraggedRows.size() == 1 && mDraggedRows.front() != 0)
            mStartDraggingPreset(mRows[static_cast<size_t>(mDraggedRows.front())].isMulti ? 1 : 0);
    });
}

void PresetBrowserResultList::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    // The release that ends a drag changes neither the selection nor the favourites.
    if (mDragging)
    {
        mDragging = false;
        return;
    }
    const juce::int64 now = mClock();
    // A negative mDoubleClickMs means the system's double-click time is used.
    const int doubleClickMs =
        mDoubleClickMs >= 0 ? mDoubleClickMs : juce::MouseEvent::getDoubleClickTimeout();
    // Drops the second release of a double click, which would otherwise switch a favourite back. A
    // dropped release does not restart the time: with 500 ms and releases at 1000, 1300 and 1600,
    // the second is ignored and the third counts. The starting value is half the smallest int64,
    // so the subtraction cannot overflow.
    if (now - mLastClickTime < doubleClickMs)
        return;
    mLastClickTime = now;
    GuardCallback(GetComponentName(), "click", [&] { HandleClick(GetRowAt(event.y), event); });
}

// Decides by the first match: Ctrl, Shift, the clearing zone, the favourite zone, then plain
// selection. Zones are measured from the right edge, and the favourite test is doubled to avoid
// halves: at row height 25 it runs from 37.5 to 62.5, so distances 38 to 62 count. Clicks in
// either zone leave the selection as it is.
void PresetBrowserResultList::HandleClick(int row, const juce::MouseEvent& event)
{
    const int h = GetRowHeight();
    const int fromRight = getWidth() - event.x;
    if (event.mods.isCtrlDown())
        ToggleRowSelection(row);
    else if (event.mods.isShiftDown() && !mSelection.empty())
        SelectRangeTo(row);
    else if (IsValidRow(row) && IsUserPlaylist() && fromRight <= h)
    {
        if (!mRows[static_cast<size_t>(row)].text1.empty())
        {
            // The slot is emptied, not removed, so the slots after it keep their numbers.
            mRows[static_cast<size_t>(row)] = ResultRow{};
            NotifyPlaylistSlotChanged(row, -1);
            repaint();
        }
    }
    else if (IsValidRow(row) && fromRight * 2 >= 3 * h && fromRight * 2 <= 5 * h)
    {
        ResultRow& content = mRows[static_cast<size_t>(row)];
        // Switched before the listeners are told, so they see the new state. The reference is not
        // used after the call, during which a listener may replace the rows.
        content.favorite = !content.favorite;
        NotifyFavoriteToggled(row);
        repaint();
    }
    else if (IsValidRow(row) && (mSelection.size() != 1 || mSelection.front() != row))
    {
        mSelection.clear();
        AddToSelection(row);
    }
    // Sent after each click handled here, even one that left the selection unchanged.
    NotifySelectionChanged();
}

void PresetBrowserResultList::mouseDoubleClick(const juce::MouseEvent& event)
{
    SmartComponent::mouseDoubleClick(event);
    GuardCallback(GetComponentName(), "double click", [this] { mListDoubleClicked(); });
}

bool PresetBrowserResultList::keyPressed(const juce::KeyPress& key)
{
    bool used = false;
    GuardCallback(GetComponentName(), "key", [&] { used = HandleKey(key); });
    // If the handling throws, this is still false, and JUCE offers the key to the parent
    // components.
    return used;
}

bool PresetBrowserResultList::HandleKey(const juce::KeyPress& key)
{
    const int count = GetRowCount();
    const int h = GetRowHeight();
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
    {
        // With no anchor to move from, the key is left to others.
        if (mSelection.empty() || count == 0)
            return false;
        const int last = IsValidRow(mSelection.back()) ? mSelection.back() : 0;
        const int step = key == juce::KeyPress::upKey ? -1 : 1;
        // Adding count keeps the remainder from going negative. With 20 rows, up from row 0 gives
        // (0 - 1 + 20) % 20 = 19; that differs from -1, so it counts as wrapped.
        const int next = (last + step + count) % count;
        const bool wrapped = next != last + step;
        mSelection = {next};
        repaint();
        NotifySelectionChanged();
        // A normal step scrolls at most one and a half rows, 37 pixels at height 25. A wrap may
        // cross the whole list at once.
        const int speed = wrapped ? std::max(h * count, (3 * h) / 2) : (3 * h) / 2;
        ScrollToRow(next, 3 * h, speed);
        return true;
    }
    if (key == juce::KeyPress::deleteKey && IsUserPlaylist())
    {
        // Runs over a copy, since a listener told of a cleared slot may change the selection. Each
        // index is checked again because the rows may change too.
        for (const int row : std::vector<int>(mSelection))
            if (IsValidRow(row))
            {
                mRows[static_cast<size_t>(row)] = ResultRow{};
                NotifyPlaylistSlotChanged(row, -1);
            }
        mSelection.clear();
        repaint();
        NotifySelectionChanged();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The list as its own drop target (reordering a user playlist)

bool PresetBrowserResultList::isInterestedInDragSource(const SourceDetails& details)
{
    // Accepts only this list's own drag of a single row, and only in a user playlist.
    return details.description.toString() == juce::String(kRowPresetDrag) &&
           details.sourceComponent.get() == this && IsUserPlaylist() && mDraggedRows.size() == 1;
}

void PresetBrowserResultList::itemDragMove(const SourceDetails& details)
{
    const int h = GetRowHeight();
    mDropRow = GetRowAt(details.localPosition.y);
    // Near the top or bottom edge the view creeps by at most half a row per move, so the target
    // can still be aimed at.
    ScrollToRow(mDropRow, 2 * h, h / 2);
    const int dragged = mDraggedRows.empty() ? -1 : mDraggedRows.front();
    // The first move over the list lifts the row out: its content is saved and its slot shows
    // empty. After leaving and coming back this happens again, because RestoreSavedRow clears the
    // flag.
    if (!mHasSavedRow && IsValidRow(dragged))
    {
        mSavedRow = mRows[static_cast<size_t>(dragged)];
        mHasSavedRow = true;
        mRows[static_cast<size_t>(dragged)] = ResultRow{};
    }
    repaint();
}

void PresetBrowserResultList::itemDragExit(const SourceDetails&)
{
    mDropRow = -1;
    RestoreSavedRow();
}

// Puts the lifted row back into its slot. With nothing saved it only clears and repaints, so
// mouseDrag and itemDragExit may both call it for the same exit.
void PresetBrowserResultList::RestoreSavedRow()
{
    const int dragged = mDraggedRows.empty() ? -1 : mDraggedRows.front();
    if (mHasSavedRow && IsValidRow(dragged))
        mRows[static_cast<size_t>(dragged)] = mSavedRow;
    mHasSavedRow = false;
    mSavedRow = ResultRow{};
    repaint();
}

void PresetBrowserResultList::itemDropped(const SourceDetails& details)
{
    GuardCallback(GetComponentName(), "drop", [&] { DropRow(details); });
}

void PresetBrowserResultList::DropRow(const SourceDetails& details)
{
    const int target = GetRowAt(details.localPosition.y);
    const int dragged = mDraggedRows.empty() ? -1 : mDraggedRows.front();
    mDropRow = -1;
    // A drop outside the rows or on the row's own slot cancels the move.
    if (!IsValidRow(dragged) || !IsValidRow(target) || target == dragged)
    {
        RestoreSavedRow();
        return;
    }
    // If no move came before the drop, the row is still in its slot and is taken from there.
    const ResultRow moved = mHasSavedRow ? mSavedRow : mRows[static_cast<size_t>(dragged)];
    mRows[static_cast<size_t>(target)] = moved;
    DUI_LOG_LOCATED(kLogPreset, CLog::kError, "Add row ", moved.text1, " on idx ", target);
    mHasSavedRow = false;
    mSavedRow = ResultRow{};
    // The target is reported first, with the slot the row came from, and only then the emptied
    // slot. Dropping row 2 on row 5 gives (5, 2) and then (2, -1), so a listener with its own list
    // can copy slot 2 before clearing it. What was in row 5 is overwritten, not swapped.
    NotifyPlaylistSlotChanged(target, dragged);
    mRows[static_cast<size_t>(dragged)] = ResultRow{};
    NotifyPlaylistSlotChanged(dragged, -1);
    repaint();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
