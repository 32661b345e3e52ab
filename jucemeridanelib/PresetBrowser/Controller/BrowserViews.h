#pragma once
// What the browser controller asks of the browser's widgets, as seams: the browser panel with
// its result list (IPresetBrowserView) and the playlists panel (IPlaylistList). The widgets
// implement them (later, over JUCE); the controller keeps non-owning pointers while the editor
// is open and forgets them when it closes. Tests give fakes.
//
// Message thread only.

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class IPresetFilterList;

class IPresetBrowserView
{
public:
    virtual ~IPresetBrowserView() = default;

    // Refreshes the result list from the controller's results; with `requery` it first runs
    // the browser search again (or, in playlist mode, shows the selected playlist's content).
    virtual void UpdateResultList(bool requery) = 0;
    // Makes result `row` the controller's current preset, selects it and signals the preset
    // to load.
    virtual void SetSelectedPreset(int row) = 0;
    // Selects result `row` in the list without loading it.
    virtual void SelectRow(int row) = 0;
    // Marks the row under the hardware browse cursor (-1: none), scrolls towards it, repaints.
    virtual void SetHighlightedRow(int row) = 0;
    // Scrolls the filter area so that the list's item `index` is in view.
    virtual void ScrollFilterItemIntoView(IPresetFilterList& list, int index) = 0;
    // Selects the controller's current preset in the result list again and shows it in the
    // information panel (after filters were cleared, or views left stale were refreshed).
    virtual void SelectCurrentPreset() = 0;
};

class IPlaylistList
{
public:
    virtual ~IPlaylistList() = default;

    // The selected playlist's index, -1 for none.
    virtual int GetSelectedPlaylist() const = 0;
    virtual void SetSelectedPlaylist(int index) = 0;
    // The selected slot (program) of the selected playlist, -1 for none.
    virtual int GetSelectedSlot() const = 0;
    virtual void SetSelectedSlot(int slot) = 0;
    virtual void ClearSelection() = 0;
    // The playlist names, in index order.
    virtual void SetItems(const std::vector<std::string>& names) = 0;
    // What a typed name may hold: at most `maxLength` characters of `allowedCharacters`.
    virtual void SetNameRestrictions(int maxLength, const std::string& allowedCharacters) = 0;
    virtual void Repaint() = 0;

    // Studio view: the first playlist shows one instrument's presets at a time.
    virtual bool IsStudioView() const = 0;
    virtual int GetStudioInstrument() const = 0;
    // Moves the studio view to the next selectable instrument.
    virtual void NextStudioInstrument() = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
