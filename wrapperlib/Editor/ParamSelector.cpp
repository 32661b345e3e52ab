/*
 * Shows the target of one parameter mapping and lets a click replace it, running each step on the
 * thread that owns the data. A click posts ListTargets to the mapping manager's thread, the list
 * returns through OnEditorThread to ShowMenu, and the choice is posted back as a write. The posted
 * closures carry copies of the settings and the shared mAlive flag, and touch the selector only
 * after testing that flag. Texts come in through SetText and SetMacroName, which both rebuild the
 * tooltip.
 */
#include "wrapperlib/Editor/ParamSelector.h"

#include "basictools/log/CLog.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"
#include "wrapperlib/Params/ParamMappingMgr.h"

#include <algorithm>
#include <exception>

namespace Meridane {
namespace WrapperLib {

namespace {

using namespace JuceMeridaneLib::DeclarativeUI;

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// The work a selector hands to another thread runs inside that thread's loop, the boundary
// where a failure is logged, not thrown.
template <typename Call>
void Logged(const std::string& inName, const Call& inCall)
{
    // Only exceptions derived from std::exception stop here; the call that threw is abandoned and
    // the caller carries on.
    try
    {
        inCall();
    }
    catch (const std::exception& error)
    {
        Logger().Log(kLogGui, CLog::kError, "[param selector] ", inName, ": ", error.what());
    }
}

}  // namespace

ParamSelector* ParamSelector::Create(XmlNode* inNode, const std::string& inName,
                                     ParamMappingMgr* inMappingMgr,
                                     const UIBuilderContext& inContext)
{
    // Each field is assigned only when its attribute is found, so the defaults of Settings hold
    // for everything the element and its style leave out.
    Settings settings;
    settings.mParamName = GetParametersAttributes(inNode, inName, inContext).mName;
    const XmlNode* style =
        UIBuilderUtils::GetPredefinedStyle(inNode->first_attribute("predefined-style"),
                                           inContext.mPredefinedStyles);
    // RapidXML names need not be zero-terminated, so the length has to be passed along.
    const std::string element(inNode->name(), inNode->name_size());
    if (const XmlAttribute* popup = UIBuilderUtils::GetAttribute("show-popup", inNode, style))
        settings.mShowPopup = GetMappedAttributeValue(popup, element, inContext.mConstants);
    if (const XmlAttribute* index = UIBuilderUtils::GetAttribute("mapping-index", inNode, style))
        settings.mMappingIndex = UIBuilderUtils::EvaluateInt(AttributeValue(*index), inContext);
    if (const XmlAttribute* depth = UIBuilderUtils::GetAttribute("indirection", inNode, style))
        settings.mIndirection = UIBuilderUtils::EvaluateInt(AttributeValue(*depth), inContext);
    if (const XmlAttribute* prefix = UIBuilderUtils::GetAttribute("show-prefix", inNode, style))
        settings.mShowPrefix = GetMappedAttributeValue(prefix, element, inContext.mConstants);
    // Ownership goes to the caller; the manager is only handed a pointer to the selector.
    return new ParamSelector(inName, inMappingMgr, settings);
}

ParamSelector::ParamSelector(const std::string& inName, ParamMappingMgr* inMappingMgr,
                             const Settings& inSettings)
    : SmartComponent(inName), mMappingMgr(inMappingMgr), mSettings(inSettings)
{
    // A click opens the menu and leaves the keyboard where it was: taking the focus would hand
    // it to the section's first text box (a macro's name), which would then show no name.
    setMouseClickGrabsKeyboardFocus(false);
    RegisterSlot<void()>("Reset", e_void_void, [this] { Reset(); });
    // From here on the manager may call the selector, so this comes last, when the settings and
    // the slot are in place.
    if (mMappingMgr != nullptr)
        mMappingMgr->RegisterSelector(mSettings.mParamName, this);
}

ParamSelector::~ParamSelector()
{
    // Closures still queued share ownership of the flag, so it outlives the selector and they read
    // false instead of using a dead pointer.
    mAlive->store(false);
    DisconnectIncomingConnections();
    // The manager writes into its selectors whenever a mapping changes: leave it.
    if (mMappingMgr != nullptr)
        mMappingMgr->UnregisterSelector(this);
}

void ParamSelector::SetText(const std::string& inText)
{
    // Asking this way does not create a message manager; when there is none, the text is set
    // directly on the calling thread.
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && !manager->isThisTheMessageThread())
    {
        // The mapping manager's thread is not ours: the text is handed over, and dropped when
        // the selector is gone by then.
        OnEditorThread(mAlive, [self = this, inText] { self->SetText(inText); });
        return;
    }
    // The text is stored first because UpdateTooltip reads it back through GetText.
    ADrawable::SetText(inText);
    UpdateTooltip();
    repaint();
}

void ParamSelector::SetMacroName(const std::string& inName)
{
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && !manager->isThisTheMessageThread())
    {
        OnEditorThread(mAlive, [self = this, inName] { self->SetMacroName(inName); });
        return;
    }
    // Compared only after the handover, so that mMacroName is not read on the manager's thread
    // while the editor changes it.
    if (inName == mMacroName)
        return;
    mMacroName = inName;
    UpdateTooltip();
}

void ParamSelector::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The element's own text must be saved before UpdateTooltip replaces it with the composed one.
    // Until this line has run mTooltipName is empty, so an earlier SetText leaves the tooltip
    // alone.
    mTooltipName = GetTooltip();
    UpdateTooltip();
    if (mMappingMgr == nullptr)
        return;
    ParamMappingMgr* manager = mMappingMgr;
    // The settings travel as a copy because the selector may be gone when the manager's thread
    // gets to this.
    manager->Post([manager, settings = mSettings, alive = mAlive, self = this] {
        Logged(settings.mParamName, [&] {
            std::string text;
            std::string macroName;
            // When the manager has no texts to give, the selector keeps what it shows.
            if (!manager->GetSelectorTexts(settings.mParamName, settings.mMappingIndex,
                                           settings.mShowPrefix, text, macroName))
                return;
            OnEditorThread(alive, [self, text, macroName] {
                // The macro name is passed on even when empty, whereas an empty target text does
                // not overwrite the text already shown.
                self->SetMacroName(macroName);
                if (!text.empty())
                    self->SetText(text);
            });
        });
    });
}

void ParamSelector::UpdateTooltip()
{
    if (mTooltipName.empty())
        return;
    std::string name = mTooltipName;
    // With "Macro 1, target 2" and the macro "Brightness", the comma is at index 7 and the name
    // becomes "Macro 1 (Brightness), target 2". Without a comma find gives npos, which insert
    // would reject with an exception; min turns it into the end of the name.
    if (!mMacroName.empty() && mSettings.mMappingIndex >= 0)
        name.insert(std::min(name.find(','), name.size()), " (" + mMacroName + ")");
    const std::string& target = GetText();
    SetTooltip(name + ": " +
               (target.empty() || target == kNoTarget ? std::string("none") : target));
}

void ParamSelector::OnEditorThread(const std::shared_ptr<std::atomic<bool>>& inAlive,
                                   std::function<void()> inCall)
{
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || manager->isThisTheMessageThread())
    {
        // The flag is tested even on the direct path, since the work that leads here may itself
        // have waited in a queue while the selector was destroyed.
        if (inAlive->load())
            inCall();
        return;
    }
    // The flag is tested when the call runs, not when it is queued, because the selector can die
    // in between.
    juce::MessageManager::callAsync([alive = inAlive, call = std::move(inCall)] {
        if (alive->load())
            call();
    });
}

void ParamSelector::Reset()
{
    Logger().Log(kLogGui, CLog::kNotice, "[param selector] reset");
    // The dash appears at once, before the mapping is cleared, and also when there is no manager.
    SetText(kNoTarget);
    if (mMappingMgr == nullptr)
        return;
    ParamMappingMgr* manager = mMappingMgr;
    manager->Post([manager, settings = mSettings, alive = mAlive, self = this] {
        // A failing write is logged inside this call, so the dash below is still shown after it.
        Logged(settings.mParamName, [&] {
            manager->SetMappingByName(settings.mParamName, kNoTarget, settings.mMappingIndex,
                                      settings.mIndirection);
        });
        // After the manager's refresh of its selectors, which shows an empty mapping as no
        // text.
        OnEditorThread(alive, [self] { self->SetText(kNoTarget); });
    });
}

MenuDescription ParamSelector::BuildMenu(
    const std::vector<std::pair<std::string, std::string>>& inEntries, const std::string& inCurrent)
{
    const int count = static_cast<int>(inEntries.size());
    // Ids start at 1 because ShowMenu takes 0 as no choice.
    const auto item = [&](int k) {
        const std::string& text = inEntries[static_cast<std::size_t>(k)].second;
        return MenuEntry::Item(k + 1, text, true, text == inCurrent);
    };
    MenuDescription menu;
    if (count <= kTargetsPerMenu)
    {
        for (int k = 0; k < count; ++k)
            menu.mEntries.push_back(item(k));
        return menu;
    }
    // For 45 entries this gives 2, so the loop makes three sub-menus: "Part 1" with entries 0 to
    // 19, "Part 2" with 20 to 39 and "Live" with 40 to 44.
    const int groups = count / kTargetsPerMenu;
    for (int group = 0; group <= groups; ++group)
    {
        std::vector<MenuEntry> entries;
        // k counts over the whole list, so ids run on across sub-menus: "Part 2" starts with id
        // 21, and ShowMenu needs no group to find the entry.
        for (int k = group * kTargetsPerMenu;
             k < std::min(count, group * kTargetsPerMenu + kTargetsPerMenu); ++k)
            entries.push_back(item(k));
        menu.mEntries.push_back(
            MenuEntry::SubMenu(group == groups ? "Live" : "Part " + std::to_string(group + 1),
                               std::move(entries)));
    }
    return menu;
}

void ParamSelector::mouseDown(const juce::MouseEvent&)
{
    // JUCE's event loop is the boundary: a failure is logged, not thrown into it.
    try
    {
        Click();
    }
    catch (const std::exception& error)
    {
        Logger().Log(kLogGui, CLog::kError, "[param selector] ", GetComponentName(), ": ",
                     error.what());
    }
}

void ParamSelector::Click()
{
    if (mMappingMgr == nullptr)
        return;
    ParamMappingMgr* manager = mMappingMgr;
    manager->Post([manager, settings = mSettings, alive = mAlive, self = this] {
        Logged(settings.mParamName, [&] { ListTargets(*manager, settings, alive, self); });
    });
}

// Static because it runs where the selector may already be gone: inSelector is passed on but not
// used here, and the settings come as a copy.
void ParamSelector::ListTargets(ParamMappingMgr& ioManager, const Settings& inSettings,
                                const std::shared_ptr<std::atomic<bool>>& inAlive,
                                ParamSelector* inSelector)
{
    int32_t macro = 0;
    // Tested before mShowPopup, so a macro without a fixed position switches its edit view even
    // when its popup is turned off.
    if (inSettings.mMappingIndex < 0 && ioManager.GetMacroNumber(inSettings.mParamName, macro))
    {
        // A click on the macro being edited sends 0, any other macro takes over: with 3 edited,
        // clicking 3 gives 0 and clicking 5 gives 5.
        ioManager.SetMacroEdited(ioManager.GetMacroEditedIndex() == macro ? 0 : macro);
        return;
    }
    if (!inSettings.mShowPopup)
    {
        Logger().Log(kLogGui, CLog::kNotice, "[param selector] do not show popup");
        return;
    }
    Entries entries = ioManager.GetSelectableParams(inSettings.mParamName, inSettings.mShowPrefix);
    if (entries.empty())
        return;
    OnEditorThread(inAlive,
                   [inSelector, name = inSettings.mParamName, entries = std::move(entries)] {
                       Logged(name, [&] { inSelector->ShowMenu(entries); });
                   });
}

void ParamSelector::ShowMenu(const Entries& inEntries)
{
    const int chosen = RunMenu(BuildMenu(inEntries, GetText()), this);
    // Id 3 stands for inEntries[2]. An id outside 1 to the number of entries leaves the text and
    // the mapping as they were.
    if (chosen <= 0 || chosen > static_cast<int>(inEntries.size()))
        return;
    const ParamMappingMgr::SelectableParam& entry = inEntries[static_cast<std::size_t>(chosen - 1)];
    // The second part of an entry is the text shown, the first is the name written to the mapping.
    // The text changes before the write is done and goes back to the dash if the manager refuses
    // it.
    SetText(entry.second);
    // No null test is needed: the menu is reached only through Click, which stops without a
    // manager.
    ParamMappingMgr* manager = mMappingMgr;
    manager->Post([manager, settings = mSettings, entry, alive = mAlive, self = this] {
        Logged(settings.mParamName, [&] {
            const bool written =
                manager->SetMappingByName(settings.mParamName, entry.first, settings.mMappingIndex,
                                          settings.mIndirection);
            const std::string shown = written ? entry.second : std::string(kNoTarget);
            if (!written)
                OnEditorThread(alive, [self] { self->SetText(kNoTarget); });
            Logger().Log(kLogGui, CLog::kNotice, "[param selector] update text to  ", shown);
        });
    });
}

}  // namespace WrapperLib
}  // namespace Meridane
