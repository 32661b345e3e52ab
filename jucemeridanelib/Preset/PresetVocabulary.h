#pragma once
// The fixed texts of the preset library (the preset model, the preset widgets and the preset
// browser): menu titles, bank folder names, the names the UI builder and the widgets compare,
// the browser's database status keys and drag descriptions, and the default sound
// characteristics. One constant per text, so that every user compares and shows the same
// bytes (the popup's "ALL TYPES" submenu and the browser toolbar's type field, for example).
//
// Program-wide constants built during static initialisation and never changed; read them from
// any thread, but not from another translation unit's static initialiser.

#include <map>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

// ---- Preset widgets and preset model

// Title of the all-packs submenu of the preset popup menu.
inline const std::string kAllPacks = "ALL PACKS";
// Title of the all-types submenu; the browser toolbar's type field when no single type is
// selected.
inline const std::string kAllTypes = "ALL TYPES";
// Title of the browser-results submenu; also one of the browser toolbar's type field texts.
inline const std::string kFilter = "FILTER";
// Values of the preset loader's "mode" attribute. Any other text (for example "Single" or
// "ALL") is not in the map; the loader then takes mode 2.
inline const std::map<std::string, int> kPresetLoaderModes = {{"single", 0},
                                                              {"multi", 1},
                                                              {"all", 2}};
// The mark shown after the name of a modified current preset.
inline const std::string kModifiedMark = "*";
// Name given to a single preset turned into a multi preset.
inline const std::string kNewMulti = "New Multi";
// Bank folders under an instrument's presets folder, and the folder of favourite sidecars
// under the presets root.
inline const std::string kPresetTypeFactory = "Factory";
inline const std::string kPresetTypeUser = "User";
inline const std::string kPresetTypeFactoryEdit = "FactoryEdit";

// ---- Names read by the UI builder and the preset widgets (compared exactly)

inline const std::string kPresetLoaderElement = "presetloader";
inline const std::string kPresetMultiLoaderElement = "presetmultiloader";
inline const std::string kPresetLoaderModeAttribute = "mode";
inline const std::string kPresetMultiLoaderRowsAttribute = "nb-child";
// Signals (e_void_int_int for "Children_State_Changed", e_void_string for the others).
inline const std::string kSignalPresetLoaderOpenPopup = "PresetLoader_OpenPopup";
inline const std::string kSignalChildrenStateChanged = "Children_State_Changed";
inline const std::string kSignalCurrentGroupChangedPresetName = "CurrentGroupChanged_PresetName";
inline const std::string kSignalCurrentGroupChangedId = "CurrentGroupChanged_Id";
// Slots of the multi panel.
inline const std::string kSlotPresetChanged = "presetchanged";
inline const std::string kSlotEditPreviousGroup = "EditPreviousGroup";
inline const std::string kSlotEditNextGroup = "EditNextGroup";
// Components looked up by name at run time.
inline const std::string kPresetSavePopupComponent = "PresetSavePopup";
inline const std::string kPresetBrowserComponent = "Smart_preset_browser";

// ---- Preset browser

// Database status row recording the state of the database update.
inline const std::string kStatusDBUpdate = "DBUpdate";
// Database status row counting database changes.
inline const std::string kStatusUpdateCounter = "UpdateCounter";
// Title of the result list when no playlist is shown.
inline const std::string kResultsTitle = "Results";
// Label of the add-an-entry item of the browser's editable lists.
inline const std::string kAddEntryLabel = " + ";
// Drag description of a preset information field dragging its preset.
inline const std::string kPresetDragType = "PresetBrowser_drag_type";
// Drag description of presets dragged from the result list, accepted by the drop targets.
inline const std::string kRowPresetDrag = "ROW_PRESET_DRAG";
// Characteristics put into the database when the browser controller is created, in order.
inline const std::vector<std::string> kDefaultCharacteristics = {
    "Acid",  "Aggressive", "Ambient",  "Bizarre", "Bright", "Complex",
    "Dark",  "Digital",    "Ensemble", "Funky",   "Hard",   "Long",
    "Noise", "Quiet",      "Short",    "Simple",  "Soft",   "Soundtrack"};

// ---- Factory content

// The preset types of the factory pack, in the order a type list shows them. "Init" is the
// start-up sound's own type.
inline const std::vector<std::string> kFactoryPresetTypes = {"Init",     "Bass",   "Lead",
                                                             "Pad",      "Keys",   "Brass",
                                                             "Strings",  "Pluck",  "Arpeggio",
                                                             "Sequence", "Effect", "Texture"};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
