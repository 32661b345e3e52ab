#pragma once
// PresetBrowserResultList (element "presetbrowserresultlist"): the browser's results as rows it
// paints itself, two columns (the preset name and a second text chosen by the header's column
// type). It lives in a scroll view (a "zoomablecomponent" showing it, in the product's skin
// "PRL Viewport"): its parent juce::Viewport, found again whenever its parents change. The wheel
// and the bar scroll it, a wheel or key step is one row, and ScrollToRow brings a row into
// view (arrows, the browser's steps, hardware browsing). The browser panel fills the rows from
// the controller's results and listens (IListener); the list knows no database.
//
// Look: the BROWSER_* constants of the skin (BrowserStyle.h). Sizes are read in pixels at the
// width the list has when its children are loaded and kept as fractions of the width from then
// on, so rows and text scale with the editor: row height h = int(width x line height),
// margin m = int(width x 0.05); the first column starts at m + an indent of 10 pixels at the
// loaded width, the second at width/2 + m.
// The list is h x rows high, and in a scroll view that cannot show it whole, higher by the part
// of a row that the view's height leaves over: every position of the view, the last included,
// is a whole number of rows, so no part of a row shows at the view's top (under the header);
// the view is moved to the nearest whole row whenever it stops elsewhere (the bar dragged, a
// fine wheel). Only the rows that meet the painted area and the scroll view's visible area are
// painted.
//
// Mouse: the hovered row follows the pointer. A release selects (Ctrl toggles a row, Shift
// takes the range from the last selected row), flips the favourite in the zone from 2.5 to 1.5
// row heights from the right edge, and in a user playlist empties the slot within one row
// height of the right edge ("X"); a release less than the double-click time after the last
// handled one is ignored; every handled release tells the listeners the selection. A double
// click emits "ListDoubleClicked". Keys: up and down move a single selection, wrapping at both
// ends; Delete empties the selected slots of a user playlist.
//
// Drag and drop: a movement of more than one pixel after a press starts a drag described
// "ROW_PRESET_DRAG" of the selected rows (the row under the pointer joins or replaces them as a
// click would; the selection itself is kept), with "StartDraggingPresetList" (row count) and,
// for one row other than row 0, "StartDraggingPreset" (its multi flag). The list accepts its
// own drag only inside a user playlist and with one row: the row is lifted, follows the pointer
// and, dropped on another slot, moves there (listeners: the new slot, then the old one empty);
// dropped on its own slot it is restored.
//
// Signals: "ListChanged", "ListDoubleClicked" (void), "StartDraggingPreset",
// "StartDraggingPresetList" (int).
//
// Painting, timers and notifications never throw into JUCE's message loop: out-of-range rows
// are ignored. Message thread only.

#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "jucemeridanelib/PresetBrowser/Widgets/BrowserCallbacks.h"

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/xml/XmlTools.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
struct UIBuilderContext;
}  // namespace DeclarativeUI

struct ResultRow
{
    std::string text1;
    std::string text2;
    bool isMulti = false;
    bool favorite = false;
};

// The list's look, read from the skin's constants.
struct ResultListStyle
{
    juce::Colour text;            // BROWSER_GLOB_COLOR_1
    juce::Colour hoverText;       // BROWSER_SPEC_COLOR_2
    juce::Colour selectedText;    // BROWSER_GLOB_COLOR_6
    juce::Colour background;      // BROWSER_GLOB_COLOR_3
    juce::Colour hoverStripe;     // BROWSER_SPEC_COLOR_4
    juce::Colour selectedStripe;  // BROWSER_SPEC_COLOR_3
    juce::Colour separator;       // BROWSER_GLOB_COLOR_2
    std::string fontName;
    float fontSize = 14.0f;
    float lineHeight = 20.0f;

    // Throws the BrowserStyle errors.
    static ResultListStyle Read(const DeclarativeUI::UIBuilderContext& context);
};

class PresetBrowserResultList : public DeclarativeUI::SmartComponent, public juce::DragAndDropTarget
{
public:
    static constexpr const char* kElement = "presetbrowserresultlist";

    class IListener
    {
    public:
        virtual ~IListener() = default;
        // Slot `row` now holds the entry that was at `resultIndex` (-1: it is empty).
        virtual void OnPlaylistSlotChanged(int row, int resultIndex) = 0;
        virtual void OnSelectionChanged(const std::vector<int>& rows) = 0;
        virtual void OnFavoriteToggled(int row, const ResultRow& content) = 0;
    };

    PresetBrowserResultList(const std::string& name, ResultListStyle style);
    ~PresetBrowserResultList() override;

    static PresetBrowserResultList* Create(XmlNode* node, const std::string& name,
                                           DeclarativeUI::UIBuilder& builder);

    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }

    void SetRows(std::vector<ResultRow> rows);
    const std::vector<ResultRow>& GetRows() const { return mRows; }
    int GetRowCount() const { return static_cast<int>(mRows.size()); }
    void SetSelection(const std::vector<int>& rows, bool scroll);
    const std::vector<int>& GetSelection() const { return mSelection; }
    void ScrollToRow(int row, int border, int maximumStep);
    void SetHighlightedRow(int row);
    int GetHighlightedRow() const { return mHighlightedRow; }
    int GetHoverRow() const { return mHoverRow; }
    int GetRowAt(int y) const;
    int GetRowY(int row) const;
    int GetRowHeight() const;
    int GetMargin() const;
    // Where the rows' stripes end: the width less the margin, or further right where the
    // favourite star reaches further, so that the star is drawn whole on its row's stripe.
    int GetStripeRight() const;
    int GetTextIndent() const;
    float GetFontHeight() const;
    bool IsRowSelected(int row) const;
    void AddToSelection(int row);
    void RemoveFromSelection(int row);
    void ToggleRowSelection(int row);
    void SelectRangeTo(int row);
    // Playlist view: rows are the slots of a playlist; a factory playlist is not editable.
    void SetPlaylistDisplay(bool playlist, bool factory);
    bool IsPlaylistDisplay() const { return mPlaylistDisplay; }
    bool IsUserPlaylist() const { return mPlaylistDisplay && !mFactoryPlaylist; }
    const std::vector<int>& GetDraggedRows() const { return mDraggedRows; }
    bool IsDragging() const { return mDragging; }
    int GetDropRow() const { return mDropRow; }
    juce::Viewport* GetScrollView() const { return mScrollView; }
    // The image a drag of `mDraggedRows` shows.
    juce::Image CreateDragImage() const;
    // The milliseconds clock the double-click time is measured with (tests set theirs).
    void SetClock(std::function<juce::int64()> clock) { mClock = std::move(clock); }
    // The double-click time in milliseconds (the system's by default).
    void SetDoubleClickTime(int milliseconds) { mDoubleClickMs = milliseconds; }

    void NotifyPlaylistSlotChanged(int row, int resultIndex);
    void NotifySelectionChanged();
    void NotifyFavoriteToggled(int row);

    // ---- SmartComponent and JUCE operations -----------------------------------------------
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(SmartComponent* root) override;
    void ResizeChildren() override;
    void PaintComponent(juce::Graphics& g) override;
    void parentHierarchyChanged() override;
    // Scrolled, the list shows whole rows from the top of its view (see SnapToWholeRows).
    void moved() override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    // The rows a drag started at `row` with these modifiers carries (ascending); the
    // selection is left as it was.
    std::vector<int> RowsToDrag(int row, const juce::ModifierKeys& modifiers) const;

private:
    bool IsValidRow(int row) const { return row >= 0 && row < GetRowCount(); }
    void FindScrollView();
    void UpdateHeight();
    // Moves the view to the nearest row boundary, so that no part of a row shows at its top.
    void SnapToWholeRows();
    void PaintRow(juce::Graphics& g, int row, int h, int m, float fontHeight);
    void HandleClick(int row, const juce::MouseEvent& event);
    bool HandleKey(const juce::KeyPress& key);
    void DropRow(const SourceDetails& details);
    void RestoreSavedRow();

    ResultListStyle mStyle;
    std::set<IListener*> mListeners;
    bool mLoaded = false;
    float mFontRatio = 0.0f;
    float mLineRatio = 0.0f;
    float mIndentRatio = 0.0f;
    juce::int64 mLastClickTime = 0;
    std::function<juce::int64()> mClock;
    int mDoubleClickMs = -1;
    std::vector<ResultRow> mRows{ResultRow{}};
    std::vector<int> mSelection;
    std::vector<int> mDraggedRows;
    ResultRow mSavedRow;
    bool mHasSavedRow = false;
    bool mDragging = false;
    int mHoverRow = -1;
    int mHighlightedRow = -1;
    bool mSnapping = false;
    // The view's last position on a row boundary.
    int mRowAlignedY = 0;
    int mDropRow = -1;
    bool mPlaylistDisplay = false;
    bool mFactoryPlaylist = false;
    juce::Viewport* mScrollView = nullptr;
    DeclarativeUI::SignalVoidVoid mListChanged;
    DeclarativeUI::SignalVoidVoid mListDoubleClicked;
    DeclarativeUI::SignalVoidInt mStartDraggingPreset;
    DeclarativeUI::SignalVoidInt mStartDraggingPresetList;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
