/*
 * Collects bursts of typing into one search announcement. Each key press stamps the time and
 * restarts the JUCE timer; the timer callback checks that the full delay has passed since that
 * stamp, then commits the editor's text. The search signal is raised from OnTextChanged or, when
 * the commit left the text as it was, from the callback itself.
 */
#include "jucemeridanelib/PresetBrowser/Widgets/SmartSearchBar.h"

#include "jucemeridanelib/PresetBrowser/Widgets/BrowserCallbacks.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// The argument is a copy, so these forced settings win over the node's and leave the caller's
// attributes alone.
TextBoxAttributes SearchAttributes(TextBoxAttributes attributes)
{
    attributes.mEditable = true;
    attributes.mImmediateTextUpdate = false;
    attributes.mMultiline = false;
    attributes.mDataType = TextDataType::kLimitedString;
    attributes.mMaxLength = SmartSearchBar::kMaxLength;
    return attributes;
}

}  // namespace

SmartSearchBar::SmartSearchBar(const std::string& name, TextBoxAttributes attributes)
    : TextBox(name, SearchAttributes(std::move(attributes)))
{
    RegisterSignal("SearchChanged", DeclarativeUI::e_void_void, &mSearchChanged);
    GetEditor().addKeyListener(this);
}

SmartSearchBar::~SmartSearchBar()
{
    stopTimer();
    GetEditor().removeKeyListener(this);
}

SmartSearchBar* SmartSearchBar::Create(XmlNode* node, const std::string& name,
                                       DeclarativeUI::UIBuilder& builder)
{
    const auto& context = builder.GetContext();
    auto bar = std::make_unique<SmartSearchBar>(name, GetTextBoxAttribute(node, context));
    if (const XmlAttribute* delay = node->first_attribute("refresh-delay"))
        bar->SetRefreshDelay(
            DeclarativeUI::UIBuilderUtils::EvaluateInt(AttributeValue(*delay), context));
    return bar.release();
}

void SmartSearchBar::ClearSearch()
{
    stopTimer();
    ApplyText({});
}

void SmartSearchBar::OnTextChanged()
{
    mSearchChanged();
}

bool SmartSearchBar::keyPressed(const juce::KeyPress&, juce::Component*)
{
    mLastKeyMs = juce::Time::getMillisecondCounterHiRes();
    stopTimer();
    startTimer(mRefreshDelayMs);
    // False leaves the key unconsumed, so the editor still receives it; this listener only watches
    // the typing.
    return false;
}

void SmartSearchBar::timerCallback()
{
    stopTimer();
    // JUCE's timers may fire early on their first period: wait out the rest of the delay.
    const double waited = juce::Time::getMillisecondCounterHiRes() - mLastKeyMs;
    // With a delay of 250 ms, a callback after 240 ms re-arms the timer for 10 ms, while one after
    // 249.5 ms goes on to the search. The minimum of 1 ms keeps the new period positive.
    if (waited < mRefreshDelayMs - 1)
    {
        startTimer(std::max(1, static_cast<int>(mRefreshDelayMs - waited)));
        return;
    }
    // What was typed is the search: commit it (announcing when it changed), else announce the
    // unchanged text once more.
    GuardCallback(GetComponentName(), "search", [this] {
        const std::string before = GetCommittedText();
        CommitEditorText();
        if (GetCommittedText() == before)
            mSearchChanged();
    });
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
