/*
 * Paints the bars that frame the result list: a header with a title and two column captions, and a
 * footer with the selection count. For both, Create reads the look from the skin in pixels,
 * UpdateAfterChildrenLoading turns the sizes into fractions of the width, and PaintComponent draws
 * nothing until that has happened. The header also listens to its three child buttons: a click
 * flips a sort direction or opens the column menu, and the outcome goes to the registered
 * listeners, since no sorting is done here. The footer only shows the numbers it is given.
 */
#include "jucemeridanelib/PresetBrowser/Widgets/PresetBrowserResultListHeader.h"

#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryTypes.h"
#include "jucemeridanelib/PresetBrowser/Widgets/BrowserStyle.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"
#include "jucemeridanelib/widgets/controls/Button.h"

#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// The list uses the same fraction for its own margin, so a change here has to be made there too,
// or the second caption no longer stands over its column.
constexpr float kMarginRatio = 0.05f;

// The width left of the scrollbar, whose width is a fraction of the component's.
int UsableWidth(const juce::Component& component, float scrollbarRatio)
{
    // The product is rounded, not cut, because a ratio made by division can land just under the
    // whole pixel: 11.9999 must give 12. With a width of 400 and a ratio of 0.03, 388 pixels are
    // left.
    const float width = static_cast<float>(component.getWidth());
    return component.getWidth() - static_cast<int>(std::lround(width * scrollbarRatio));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Header

PresetBrowserResultListHeader::PresetBrowserResultListHeader(const std::string& name, Style style)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mStyle(std::move(style))
{
}

PresetBrowserResultListHeader::~PresetBrowserResultListHeader()
{
    // Loading stops at a missing button and leaves its pointer null, hence the check. Buttons that
    // were found are called here, so they must still exist at this point.
    for (Button* button : {mSortButton1, mSortButton2, mSelButton})
        if (button != nullptr)
            button->RemoveListener(this);
}

PresetBrowserResultListHeader* PresetBrowserResultListHeader::Create(
    XmlNode*, const std::string& name, DeclarativeUI::UIBuilder& builder)
{
    // The XML node is not read: the whole look comes from the skin constants in the builder's
    // context.
    const auto& context = builder.GetContext();
    Style style;
    style.background = ReadBrowserColour(context, "BROWSER_GLOB_COLOR_3");
    style.title = ReadBrowserColour(context, "BROWSER_GLOB_COLOR_1");
    style.columnTitle = ReadBrowserColour(context, "BROWSER_SPEC_COLOR_2");
    style.lines = ReadBrowserColour(context, "BROWSER_GLOB_COLOR_2");
    style.fontName = ReadBrowserFontName(context);
    style.titleSize = ReadBrowserSize(context, kBrowserFontSizeTitle2);
    style.columnTitleSize = ReadBrowserSize(context, kBrowserFontSizeTitle1);
    style.scrollbarWidth = ReadBrowserSize(context, kBrowserScrollbarWidth);
    return new PresetBrowserResultListHeader(name, style);
}

const char* PresetBrowserResultListHeader::ColumnTitle(int columnType)
{
    switch (columnType)
    {
    case kSortDesigner:
        return "DESIGNER";
    case kSortFavorite:
        return "FAVORITE";
    case kSortBank:
        return "BANK";
    case kSortInstrument:
        return "INSTRUMENT";
    // kSortType and any value without a case of its own end here, so the caption is never blank.
    default:
        return "TYPE";
    }
}

// Changes the caption without telling the listeners; a caller that wants them to know also calls
// NotifyColumnTypeChanged, as the menu does.
void PresetBrowserResultListHeader::SetColumnType(int type)
{
    mColumnType = type;
    repaint();
}

void PresetBrowserResultListHeader::SetTitle(bool playlistDisplay, const std::string& name)
{
    // Over a playlist, whose rows are slots, both sort buttons are hidden, while the column menu
    // button stays. The name is used only in that case.
    for (Button* button : {mSortButton1, mSortButton2})
        if (button != nullptr)
            button->setVisible(!playlistDisplay);
    mTitle = playlistDisplay ? "Playlist : " + name : kResultsTitle;
    repaint();
}

void PresetBrowserResultListHeader::NotifyColumnTypeChanged(int type)
{
    // The loop runs over a copy, so a listener may add or remove listeners from inside its
    // callback without breaking the iteration. One removed during the round can still be called,
    // so it must live until the round ends.
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->OnColumnTypeChanged(type);
}

void PresetBrowserResultListHeader::NotifySortRequested(int type, bool ascending)
{
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->OnSortRequested(type, ascending);
}

void PresetBrowserResultListHeader::UpdateAfterChildrenLoading()
{
    // The two arrays are paired by index and must keep the same order.
    Button** targets[] = {&mSortButton1, &mSortButton2, &mSelButton};
    const char* names[] = {kSortButton1, kSortButton2, kSelButton};
    for (size_t i = 0; i < 3; ++i)
    {
        *targets[i] = dynamic_cast<Button*>(FindChildComponent(names[i], false, 1));
        // The cast gives null both for an absent child and for one that is not a Button, so either
        // stops the loading with the name in the message.
        if (*targets[i] == nullptr)
            DUI_THROW_AT_FUNCTION(std::string("PRL component is missing : ") + names[i]);
        (*targets[i])->AddListener(this);
    }
    // A width of 0 cannot be divided by, so the header then stays unpainted. Otherwise a title of
    // 18 pixels at width 360 gives 0.05, and is drawn at 36 pixels once the header is 720 wide.
    if (getWidth() > 0)
    {
        mTitleRatio = mStyle.titleSize / static_cast<float>(getWidth());
        mColumnTitleRatio = mStyle.columnTitleSize / static_cast<float>(getWidth());
        mScrollbarRatio = mStyle.scrollbarWidth / static_cast<float>(getWidth());
        mLoaded = true;
    }
}

void PresetBrowserResultListHeader::PaintComponent(juce::Graphics& g)
{
    if (!mLoaded)
        return;
    const int width = getWidth();
    const int height = getHeight();
    const int usable = UsableWidth(*this, mScrollbarRatio);
    // With a width of 400, 388 of it usable, and a height of 40: m = 19, c = 194 - 19 = 175 and q
    // = 10. The title takes y 10 to 20 and the captions 20 to 40. The second caption starts at 175
    // + 38 = 213, which is usable / 2 + m, the list's own rule for its second column.
    const int m = static_cast<int>(static_cast<float>(usable) * kMarginRatio);
    const int c = usable / 2 - m;
    const int q = height / 4;
    g.fillAll(mStyle.background);
    g.setColour(mStyle.title);
    // The font ratios were taken from the full width, so they are multiplied by it and not by the
    // usable width.
    g.setFont(BrowserFont(mStyle.fontName, static_cast<float>(width) * mTitleRatio));
    g.drawText(Utf8ToJuceString(mTitle), m, q, width, q, juce::Justification::centredLeft, true);
    g.setColour(mStyle.columnTitle);
    g.setFont(BrowserFont(mStyle.fontName, static_cast<float>(width) * mColumnTitleRatio));
    g.drawText("NAME", m, 2 * q, c, height - 2 * q, juce::Justification::centredLeft, true);
    g.drawText(ColumnTitle(mColumnType), c + 2 * m, 2 * q, c, height - 2 * q,
               juce::Justification::centredLeft, true);
    g.setColour(mStyle.background);
    g.drawVerticalLine(usable / 2, static_cast<float>(2 * q), static_cast<float>(height));
    g.setColour(mStyle.lines);
    g.drawHorizontalLine(height - 1, static_cast<float>(m), static_cast<float>(usable - m));
    g.drawHorizontalLine(height, static_cast<float>(m), static_cast<float>(usable - m));
}

void PresetBrowserResultListHeader::onSmartComponentClicked(SmartComponent* component,
                                                            const juce::MouseEvent&)
{
    if (component == mSortButton1)
    {
        // The direction is flipped before the glyph and the request, so both show the new one.
        // Each button keeps its own direction, and choosing another column leaves mAscending2 as
        // it was.
        mAscending1 = !mAscending1;
        mSortButton1->SetIconText(mAscending1 ? kAscendingGlyph : kDescendingGlyph);
        mSortButton1->repaint();
        NotifySortRequested(kSortName, mAscending1);
    }
    else if (component == mSortButton2)
    {
        mAscending2 = !mAscending2;
        mSortButton2->SetIconText(mAscending2 ? kAscendingGlyph : kDescendingGlyph);
        mSortButton2->repaint();
        // The second button sorts by whichever column type is shown at the time of the click.
        NotifySortRequested(mColumnType, mAscending2);
    }
    else if (component == mSelButton)
    {
        static const std::pair<int, const char*> kItems[] = {{kMenuType, "Type"},
                                                             {kMenuDesigner, "Sound Designer"},
                                                             {kMenuFavorite, "Favorite"},
                                                             {kMenuBank, "Bank"},
                                                             {kMenuInstrument, "Instrument"}};
        DeclarativeUI::MenuDescription menu;
        for (const auto& [id, text] : kItems)
            if (id != kMenuInstrument || mInstrumentOffered)
                menu.mEntries.push_back(
                    DeclarativeUI::MenuEntry::Item(id, text, true,
                                                   ColumnOfMenuId(id) == mColumnType));
        // The items take the skin's menu item height (the look and feel's), not the small
        // button's.
        const int chosen = ColumnOfMenuId(DeclarativeUI::RunMenu(menu, mSelButton));
        // An id that belongs to no entry becomes 0 and changes nothing, so every selectable column
        // type must be above 0. Picking the column already shown is not reported either.
        if (chosen > 0 && chosen != mColumnType)
        {
            // The type is set first, so listeners that ask the header during the callback find the
            // new one. No sort is requested here.
            SetColumnType(chosen);
            NotifyColumnTypeChanged(chosen);
        }
    }
}

int PresetBrowserResultListHeader::ColumnOfMenuId(int id)
{
    switch (id)
    {
    case kMenuType:
        return kSortType;
    case kMenuDesigner:
        return kSortDesigner;
    case kMenuFavorite:
        return kSortFavorite;
    case kMenuBank:
        return kSortBank;
    case kMenuInstrument:
        return kSortInstrument;
    default:
        return 0;
    }
}

int PresetBrowserResultListHeader::MenuIdOfColumn(int columnType)
{
    // Inverts ColumnOfMenuId by trying each id, so the two cannot disagree. It needs kMenuType to
    // be the lowest menu id and kMenuInstrument the highest; a new entry outside that range would
    // not be found.
    for (int id = kMenuType; id <= kMenuInstrument; ++id)
        if (ColumnOfMenuId(id) == columnType)
            return id;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Footer

PresetBrowserResultListFooter::PresetBrowserResultListFooter(const std::string& name, Style style)
    : SmartComponent(name), mStyle(std::move(style))
{
}

PresetBrowserResultListFooter* PresetBrowserResultListFooter::Create(
    XmlNode*, const std::string& name, DeclarativeUI::UIBuilder& builder)
{
    const auto& context = builder.GetContext();
    Style style;
    style.background = ReadBrowserColour(context, "BROWSER_GLOB_COLOR_3");
    style.text = ReadBrowserColour(context, "BROWSER_SPEC_COLOR_2");
    style.line = ReadBrowserColour(context, "BROWSER_GLOB_COLOR_2");
    style.fontName = ReadBrowserFontName(context);
    style.fontSize = ReadBrowserSize(context, kBrowserFontSizeText);
    style.scrollbarWidth = ReadBrowserSize(context, kBrowserScrollbarWidth);
    return new PresetBrowserResultListFooter(name, style);
}

void PresetBrowserResultListFooter::SetCounts(int selected, int total)
{
    // Both counts are stored as given, with no check that the selection fits the total.
    mSelected = selected;
    mTotal = total;
    repaint();
}

std::string PresetBrowserResultListFooter::GetText() const
{
    // For example "3 of 120 Selected", or "0 of 0 Selected" for an empty list.
    return std::to_string(mSelected) + " of " + std::to_string(mTotal) + " Selected";
}

void PresetBrowserResultListFooter::UpdateAfterChildrenLoading()
{
    // Leaves mLoaded false, so nothing is painted with ratios that could not be computed.
    if (getWidth() <= 0)
        return;
    mFontRatio = mStyle.fontSize / static_cast<float>(getWidth());
    mScrollbarRatio = mStyle.scrollbarWidth / static_cast<float>(getWidth());
    mLoaded = true;
}

void PresetBrowserResultListFooter::PaintComponent(juce::Graphics& g)
{
    if (!mLoaded)
        return;
    const int usable = UsableWidth(*this, mScrollbarRatio);
    const int m = static_cast<int>(static_cast<float>(usable) * kMarginRatio);
    g.fillAll(mStyle.background);
    g.setColour(mStyle.line);
    // The line sits a seventh of the way down, at y = 4 for a height of 28, and keeps the margin
    // at both ends of the usable width.
    g.drawHorizontalLine(getHeight() / 7, static_cast<float>(m), static_cast<float>(usable - m));
    g.setColour(mStyle.text);
    g.setFont(BrowserFont(mStyle.fontName, static_cast<float>(getWidth()) * mFontRatio));
    // Centred in the usable width, so the text sits in the middle of the rows and not of the rows
    // plus scrollbar.
    g.drawText(GetText(), 0, 0, usable, getHeight(), juce::Justification::centred, false);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
