#include "jucemeridanelib/PresetBrowser/Panels/PlaylistComponent.h"

#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"

#include "jucemeridanelib/declarativeui/log/UILog.h"

#include "basictools/log/LogCategories.h"

#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr int kDefaultPlaylistEditWidth = 100;
constexpr int kStudioInstruments = 20;

}  // namespace

PlaylistComponent::PlaylistComponent(const std::string& name, SmartFilledAttributes attributes,
                                     int editWidth, PresetBrowserController& controller)
    : EditableSmartFilledComponent(name, std::move(attributes), editWidth), mController(controller)
{
}

PlaylistComponent* PlaylistComponent::Create(XmlNode* node, const std::string& name,
                                             DeclarativeUI::UIBuilder& builder)
{
    IPresetManager* manager = builder.GetPresetManager();
    if (manager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    int editWidth = kDefaultPlaylistEditWidth;
    if (const XmlAttribute* width = node->first_attribute("edit-width"))
        editWidth = DeclarativeUI::UIBuilderUtils::EvaluateInt(AttributeValue(*width),
                                                               builder.GetContext());
    return new PlaylistComponent(name, GetSmartFilledAttribute(node, builder.GetContext()),
                                 editWidth, manager->GetPresetBrowserController());
}

void PlaylistComponent::ClearSelection()
{
    SmartFilledComponent::ClearSelection();
    mSelectedPlaylist = -1;
}

void PlaylistComponent::SetItems(const std::vector<std::string>& /*names*/)
{
    RebuildRows();
}

void PlaylistComponent::NextStudioInstrument()
{
    mStudioInstrument = (mStudioInstrument + 1) % kStudioInstruments;
}

void PlaylistComponent::RebuildRows()
{
    std::vector<std::string> rows;
    for (const PlaylistInfo& playlist : mController.GetPlaylists())
        rows.push_back(GetRowText(playlist));
    SmartFilledComponent::SetItems(rows, true, false);
    SelectPlaylist(mSelectedPlaylist);
}

PlaylistInfo PlaylistComponent::GetPlaylistAtRow(int row) const
{
    const std::vector<PlaylistInfo> playlists = mController.GetPlaylists();
    if (row < 0 || row >= static_cast<int>(playlists.size()))
        return {"", -1, false};
    return playlists[static_cast<size_t>(row)];
}

std::string PlaylistComponent::GetRowText(const PlaylistInfo& playlist)
{
    return std::to_string(playlist.idx + 1) + " - " + playlist.name;
}

int PlaylistComponent::GetNextPlaylistIdx() const
{
    std::vector<bool> used(kPlaylistCount, false);
    for (const PlaylistInfo& playlist : mController.GetPlaylists())
        if (playlist.idx >= 0 && playlist.idx < kPlaylistCount)
            used[static_cast<size_t>(playlist.idx)] = true;
    for (int idx = 0; idx < kPlaylistCount; ++idx)
        if (!used[static_cast<size_t>(idx)])
            return idx;
    return -1;
}

void PlaylistComponent::AddItem(const std::string& name)
{
    const int idx = GetNextPlaylistIdx();
    if (idx < 0 || name.empty())
    {
        CSingleton<CLog>::GetInstance()->Log(kLogPreset, CLog::kWarning, "No playlist added: ",
                                             name.empty() ? "no name" : "no free index");
        return;
    }
    mController.AddPlaylist(name, idx, false);
    RebuildRows();
}

void PlaylistComponent::SelectPlaylist(int idx)
{
    mSelectedPlaylist = idx;
    std::vector<std::string> names;
    for (const PlaylistInfo& playlist : mController.GetPlaylists())
        if (playlist.idx == idx)
            names.push_back(GetRowText(playlist));
    SmartFilledComponent::SetSelection(names);
}

std::string PlaylistComponent::GetSelectedPlaylistName() const
{
    for (const PlaylistInfo& playlist : mController.GetPlaylists())
        if (playlist.idx == mSelectedPlaylist)
            return playlist.name;
    return {};
}

bool PlaylistComponent::IsSelectedPlaylistFactory() const
{
    for (const PlaylistInfo& playlist : mController.GetPlaylists())
        if (playlist.idx == mSelectedPlaylist)
            return playlist.factory;
    return false;
}

void PlaylistComponent::onSmartComponentClicked(SmartComponent* component,
                                                const juce::MouseEvent& event)
{
    const int row = IndexOfButton(component);
    const PlaylistInfo playlist = GetPlaylistAtRow(row);
    if (playlist.idx < 0)
    {
        SmartFilledComponent::onSmartComponentClicked(component, event);
        return;
    }
    const int chosen = playlist.idx == mSelectedPlaylist ? -1 : playlist.idx;
    if (chosen != mSelectedPlaylist)
        mSelectedEntry = -1;
    SelectPlaylist(chosen);
    Announce();
}

void PlaylistComponent::Announce()
{
    DeclarativeUI::SignalSlotInfo info;
    if (GetSignal("MouseDownVoid", info))
        (*boost::any_cast<DeclarativeUI::SignalVoidVoid*>(info.mHolder))();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
