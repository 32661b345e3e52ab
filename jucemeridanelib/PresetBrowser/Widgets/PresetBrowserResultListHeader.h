#pragma once
// The result list's header and footer (elements "presetbrowserresultlistheader" and
// "presetbrowserresultlistfooter"), painted from the BROWSER_* constants (BrowserStyle.h) with
// their font sizes and the scrollbar width at the right kept as fractions of their width, so
// that they scale with the editor.
//
// Header: the title ("Results", or "Playlist : <name>" in playlist view), the column titles
// ("NAME" and, by the column type, "TYPE", "DESIGNER", "FAVORITE", "INSTRUMENT" or "BANK"), and
// three child buttons the skin must give: "PRL Header Sort Button 1" and "... 2" (hidden in
// playlist view) flip their ascending flag, show its direction with the icon-font glyph
// U+E906 (ascending) or U+E913 (descending), and ask for a sort (IListener::OnSortRequested
// with column 1, or the column type); "PRL Header Sel Button" offers the column types in a
// menu (IListener::OnColumnTypeChanged): 1 "Type", 2 "Sound Designer", 3 "Favorite", 4 "Bank"
// and, only where the instrument column is offered (the preset player's browser), 5
// "Instrument"; the shown column is ticked, and its items are as tall as every menu of the skin
// that asks for no height of its own (the look and feel's "popup-item-height").
//
// Footer: "<selected> of <total> Selected".
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/xml/XmlTools.h"

#include <set>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class Button;

namespace DeclarativeUI {
class UIBuilder;
}

class PresetBrowserResultListHeader : public DeclarativeUI::SmartComponent,
                                      public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kElement = "presetbrowserresultlistheader";
    static constexpr const char* kSortButton1 = "PRL Header Sort Button 1";
    static constexpr const char* kSortButton2 = "PRL Header Sort Button 2";
    static constexpr const char* kSelButton = "PRL Header Sel Button";
    // The sort directions' glyphs of the icon font, in UTF-8.
    static constexpr const char* kAscendingGlyph = "\xEE\xA4\x86";   // U+E906
    static constexpr const char* kDescendingGlyph = "\xEE\xA4\x93";  // U+E913
    // Ids of the column menu's items.
    enum ColumnMenuId
    {
        kMenuType = 1,
        kMenuDesigner = 2,
        kMenuFavorite = 3,
        kMenuBank = 4,
        kMenuInstrument = 5,
    };

    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnColumnTypeChanged(int columnType) = 0;
        virtual void OnSortRequested(int columnType, bool ascending) = 0;
    };

    struct Style
    {
        juce::Colour background;   // BROWSER_GLOB_COLOR_3
        juce::Colour title;        // BROWSER_GLOB_COLOR_1
        juce::Colour columnTitle;  // BROWSER_SPEC_COLOR_2
        juce::Colour lines;        // BROWSER_GLOB_COLOR_2
        std::string fontName;
        float titleSize = 16.0f;        // BROWSER_FONTSIZE_TITLE_2
        float columnTitleSize = 12.0f;  // BROWSER_FONTSIZE_TITLE_1
        float scrollbarWidth = 0.0f;
    };

    PresetBrowserResultListHeader(const std::string& name, Style style);
    ~PresetBrowserResultListHeader() override;
    static PresetBrowserResultListHeader* Create(XmlNode* node, const std::string& name,
                                                 DeclarativeUI::UIBuilder& builder);

    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }
    void SetColumnType(int type);
    int GetColumnType() const { return mColumnType; }
    void SetTitle(bool playlistDisplay, const std::string& name);
    const std::string& GetTitle() const { return mTitle; }
    // The second column's title of a column type.
    static const char* ColumnTitle(int columnType);
    // The column menu's item of a column type, and the column type of an item (0 for none).
    static int ColumnOfMenuId(int id);
    static int MenuIdOfColumn(int columnType);
    // The column menu offers "Instrument" (the preset player's browser only).
    void SetInstrumentColumnOffered(bool offered) { mInstrumentOffered = offered; }
    bool IsAscending(int button) const { return button == 1 ? mAscending1 : mAscending2; }

    void NotifyColumnTypeChanged(int type);
    void NotifySortRequested(int type, bool ascending);

    // Finds the three buttons; a missing one throws "PRL component is missing : <name>".
    void UpdateAfterChildrenLoading() override;
    void PaintComponent(juce::Graphics& g) override;
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;

private:
    Style mStyle;
    std::set<IListener*> mListeners;
    bool mLoaded = false;
    std::string mTitle;
    float mTitleRatio = 0.0f;
    float mColumnTitleRatio = 0.0f;
    float mScrollbarRatio = 0.0f;
    Button* mSortButton1 = nullptr;
    Button* mSortButton2 = nullptr;
    Button* mSelButton = nullptr;
    bool mAscending1 = true;
    bool mAscending2 = true;
    int mColumnType = 2;
    bool mInstrumentOffered = false;
};

class PresetBrowserResultListFooter : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kElement = "presetbrowserresultlistfooter";

    struct Style
    {
        juce::Colour background;  // BROWSER_GLOB_COLOR_3
        juce::Colour text;        // BROWSER_SPEC_COLOR_2
        juce::Colour line;        // BROWSER_GLOB_COLOR_2
        std::string fontName;
        float fontSize = 12.0f;  // BROWSER_FONTSIZE_TEXT
        float scrollbarWidth = 0.0f;
    };

    PresetBrowserResultListFooter(const std::string& name, Style style);
    static PresetBrowserResultListFooter* Create(XmlNode* node, const std::string& name,
                                                 DeclarativeUI::UIBuilder& builder);

    void SetCounts(int selected, int total);
    // "<selected> of <total> Selected".
    std::string GetText() const;

    void UpdateAfterChildrenLoading() override;
    void PaintComponent(juce::Graphics& g) override;

private:
    Style mStyle;
    bool mLoaded = false;
    float mFontRatio = 0.0f;
    float mScrollbarRatio = 0.0f;
    int mSelected = 0;
    int mTotal = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
