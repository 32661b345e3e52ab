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

}  // namespace

ParamSelector* ParamSelector::Create(XmlNode* inNode, const std::string& inName,
                                     ParamMappingMgr* inMappingMgr,
                                     const UIBuilderContext& inContext)
{
    Settings settings;
    settings.mParamName = GetParametersAttributes(inNode, inName, inContext).mName;
    const XmlNode* style =
        UIBuilderUtils::GetPredefinedStyle(inNode->first_attribute("predefined-style"),
                                           inContext.mPredefinedStyles);
    const std::string element(inNode->name(), inNode->name_size());
    if (const XmlAttribute* popup = UIBuilderUtils::GetAttribute("show-popup", inNode, style))
        settings.mShowPopup = GetMappedAttributeValue(popup, element, inContext.mConstants);
    if (const XmlAttribute* index = UIBuilderUtils::GetAttribute("mapping-index", inNode, style))
        settings.mMappingIndex = UIBuilderUtils::EvaluateInt(AttributeValue(*index), inContext);
    if (const XmlAttribute* depth = UIBuilderUtils::GetAttribute("indirection", inNode, style))
        settings.mIndirection = UIBuilderUtils::EvaluateInt(AttributeValue(*depth), inContext);
    if (const XmlAttribute* prefix = UIBuilderUtils::GetAttribute("show-prefix", inNode, style))
        settings.mShowPrefix = GetMappedAttributeValue(prefix, element, inContext.mConstants);
    return new ParamSelector(inName, inMappingMgr, settings);
}

ParamSelector::ParamSelector(const std::string& inName, ParamMappingMgr* inMappingMgr,
                             const Settings& inSettings)
    : SmartComponent(inName), mMappingMgr(inMappingMgr), mSettings(inSettings)
{
    RegisterSlot<void()>("Reset", e_void_void, [this] { Reset(); });
    if (mMappingMgr != nullptr)
        mMappingMgr->RegisterSelector(mSettings.mParamName, this);
}

ParamSelector::~ParamSelector()
{
    mAlive->store(false);
    DisconnectIncomingConnections();
    // The manager writes into its selectors whenever a mapping changes: leave it.
    if (mMappingMgr != nullptr)
        mMappingMgr->UnregisterSelector(this);
}

void ParamSelector::SetText(const std::string& inText)
{
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && !manager->isThisTheMessageThread())
    {
        // The mapping manager's thread is not ours: the text is handed over, and dropped when
        // the selector is gone by then.
        juce::MessageManager::callAsync([alive = mAlive, self = this, inText] {
            if (alive->load())
                self->SetText(inText);
        });
        return;
    }
    ADrawable::SetText(inText);
    repaint();
}

bool ParamSelector::Reset()
{
    Logger().Log(kLogGui, CLog::kNotice, "[param selector] reset");
    const bool written =
        mMappingMgr != nullptr &&
        mMappingMgr->SetMappingByName(mSettings.mParamName, kNoTarget, mSettings.mMappingIndex,
                                      mSettings.mIndirection);
    // After the manager's refresh of its selectors, which shows an empty mapping as no text.
    SetText(kNoTarget);
    return written;
}

MenuDescription ParamSelector::BuildMenu(
    const std::vector<std::pair<std::string, std::string>>& inEntries, const std::string& inCurrent)
{
    const int count = static_cast<int>(inEntries.size());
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
    const int groups = count / kTargetsPerMenu;
    for (int group = 0; group <= groups; ++group)
    {
        std::vector<MenuEntry> entries;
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
    int32_t macro = 0;
    if (mSettings.mMappingIndex < 0 && mMappingMgr->GetMacroNumber(mSettings.mParamName, macro))
    {
        mMappingMgr->SetMacroEdited(mMappingMgr->GetMacroEditedIndex() == macro ? 0 : macro);
        return;
    }
    if (!mSettings.mShowPopup)
    {
        Logger().Log(kLogGui, CLog::kNotice, "[param selector] do not show popup");
        return;
    }
    const std::vector<ParamMappingMgr::SelectableParam> entries =
        mMappingMgr->GetSelectableParams(mSettings.mParamName, mSettings.mShowPrefix);
    if (entries.empty())
        return;
    const int chosen = RunMenu(BuildMenu(entries, GetText()), this);
    if (chosen <= 0 || chosen > static_cast<int>(entries.size()))
        return;
    const ParamMappingMgr::SelectableParam& entry = entries[static_cast<std::size_t>(chosen - 1)];
    SetText(entry.second);
    if (!mMappingMgr->SetMappingByName(mSettings.mParamName, entry.first, mSettings.mMappingIndex,
                                       mSettings.mIndirection))
        SetText(kNoTarget);
    Logger().Log(kLogGui, CLog::kNotice, "[param selector] update text to  ", GetText());
}

}  // namespace WrapperLib
}  // namespace Meridane
