/*
 * Keeps the current preset and moves presets between the parameter wrapper, the preset files with
 * their library, and the listeners. A load goes through the wrapper first and reaches the stored
 * state only when the wrapper accepted it. Operations on the edited preset depend on the current
 * slot: in a preset player they work on that slot's child, elsewhere on the whole preset. Posted
 * notifications carry only a kind; the handler reads the menu selection from the members, tells
 * the direct listeners and then the editor's, which are called on JUCE's message thread. The
 * library view refers to the browser controller, so it is made after the controller and released
 * before it.
 */
#include "jucemeridanelib/PresetManager/IPresetManager.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/loader/CTiming.h"
#include "basictools/log/CLog.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/PresetBrowser/Controller/BrowserPresetLibrary.h"
#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetManager/JucePresetManagerMessageListener.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

// Number of parts of a multi preset made from a single preset of the row.
std::size_t PartCount(int32_t inInstrument)
{
    // A negative instrument is looked up as row 0, and a negative count becomes 0 below, so
    // neither can wrap into a huge unsigned number.
    const int32_t count =
        GetInstrumentSlotCount(static_cast<uint32_t>(inInstrument < 0 ? 0 : inInstrument));
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool IsPresetPlayer(const PresetData& inPreset)
{
    return inPreset.id.instrument == static_cast<int32_t>(kPresetPlayerInstrument);
}

}  // namespace

IPresetManager::IPresetManager() : mFiles(kDefaultPresetFolder) {}

IPresetManager::~IPresetManager()
{
    // The library view goes before the controller it forwards to.
    mFiles.SetLibrary(nullptr);
    mLibrary.reset();
    mPresetBrowserController.reset();
    mMessageListener.reset();
    mPresetParamWrapper.reset();
}

// --- Wrapper ------------------------------------------------------------------------------------

void IPresetManager::RequireParamWrapper() const
{
    if (mPresetParamWrapper == nullptr)
        THROW_CEXCEPTION("You need to define a mPresetParamWrapper to use this function ");
}

// --- Loading ------------------------------------------------------------------------------------

std::string IPresetManager::GetInstrumentVersion(int inRow)
{
    // The negative test comes before the cast, since -1 would turn into the largest unsigned
    // value. The current instrument's row gives the full product version, another known row only
    // its major version, and a row outside the table "0".
    if (inRow >= 0 && static_cast<uint32_t>(inRow) == GetCurrentInstrumentIndex())
        return kProductVersion;
    if (inRow < 0 || static_cast<uint32_t>(inRow) >= kInstrumentCount)
        return "0";
    return std::to_string(GetInstrumentMajorVersion(static_cast<uint32_t>(inRow)));
}

// Slot 0 or a single preset replaces the whole current preset and clears the modified flag. Any
// other case merges one slot into the current preset and leaves the flag as it was.
void IPresetManager::LoadPresetOnSlot(const PresetData& inPreset, int inSlot)
{
    PresetData& current = mPresetState.mPreset;
    if (inSlot == 0 || inPreset.id.mode == PresetDataId::kModeSingle)
    {
        current = inPreset;
        // slotChildLists runs parallel to slotChildren, one list per child, so the two are brought
        // to the same length before anything indexes them together.
        if (inSlot == 0 && current.slotChildLists.size() != current.slotChildren.size())
            current.slotChildLists.resize(current.slotChildren.size());
        mPresetState.mModified = false;
        PostNotification(kNotifyPresetLoaded);
        return;
    }
    if (current.slotChildren.empty())
        current.ConvertPresetToCorvaleSlot(inSlot, inPreset.id.mode);
    if (current.slotChildLists.size() != current.slotChildren.size())
        current.slotChildLists.resize(current.slotChildren.size());
    current.RemoveSlot(inSlot);
    // Slots count from 1 and the vectors from 0, so slot 3 uses index 2. Both the source and the
    // target length are checked, so a preset with fewer children than the slot number copies no
    // child and still merges its parameters.
    const auto index = static_cast<std::size_t>(inSlot - 1);
    if (index < inPreset.slotChildren.size() && index < current.slotChildren.size())
        current.slotChildren[index] = inPreset.slotChildren[index];
    if (index < inPreset.slotChildLists.size() && index < current.slotChildLists.size())
        current.slotChildLists[index] = inPreset.slotChildLists[index];
    current.MergeParams(inPreset);
    PostNotification(kNotifyPresetLoaded);
}

// Returns false, with the current preset untouched, when the name or pack is empty or when the
// wrapper does not apply the parameters. The state follows only after a successful CollectParams,
// so it does not name a preset whose values were refused. Throws without a wrapper.
bool IPresetManager::Load(const PresetData& inPreset, int inSlot)
{
    RequireParamWrapper();
    mPresetParamWrapper->FilterPresetParams();
    if (inPreset.id.name.empty() || inPreset.id.pack.empty())
    {
        Log().Log(kLogPreset, CLog::kError, __FILE__, "::Line ", __LINE__, " IPresetManager::Load ",
                  "can not load a preset that has no bank nor preset name : ", inPreset.ToString());
        return false;
    }
    CTiming timing("IPresetManager: Load Preset " + Describe(inPreset));
    const bool applied = mPresetParamWrapper->CollectParams(inPreset, inSlot);
    if (applied)
        LoadPresetOnSlot(inPreset, inSlot);
    return applied;
}

// Saves the live parameters under the identity and children of inPreset; its own parameter values
// are not used. The file is written first, and a failed save returns before the current preset
// changes.
bool IPresetManager::ApplyStateToSlot(const PresetData& inPreset, int inSlot)
{
    RequireParamWrapper();
    mPresetParamWrapper->FilterPresetParamsForState();
    PresetData preset = mPresetParamWrapper->BuildPresetData(inSlot);
    preset.id = inPreset.id;
    preset.slotChildren = inPreset.slotChildren;
    preset.slotChildLists = inPreset.slotChildLists;
    if (!SavePresetFileAndUpdatePresetList(preset, inSlot))
        return false;
    LoadPresetOnSlot(preset, inSlot);
    return true;
}

bool IPresetManager::SavePresetFileAndUpdatePresetList(const PresetData& inPreset, int inSlot)
{
    // The mode is handed over just before the save, so the files follow a mode that was switched
    // since they were last used.
    mFiles.SetSoundDesignMode(IsSoundDesignMode());
    return mFiles.SavePresetFileAndUpdatePresetList(inPreset, inSlot);
}

bool IPresetManager::StoreSlotPreset(const PresetDataId& inPresetId, int inPart)
{
    // The slot is read once, so the loading state is raised and lowered for the same slot even if
    // the current slot changes while the part loads.
    const int slot = mCurrentSlot;
    SetPresetLoading(true, slot);
    RequireParamWrapper();
    const bool stored = mPresetParamWrapper->LoadPartPreset(inPresetId, inPart, slot);
    std::vector<PresetDataId>& children = EditedSlotChildrenRef();
    if (inPart >= 0 && static_cast<std::size_t>(inPart) < children.size())
        children[static_cast<std::size_t>(inPart)] = inPresetId;
    SetPresetLoading(false, slot);
    return stored;
}

bool IPresetManager::ApplyParamsWithWrapper(int inSrcPart, int inDstPart)
{
    SetPresetLoading(true, mCurrentSlot);
    // A failed copy must not leave the UI believing a preset is still loading.
    struct LoadingOff
    {
        IPresetManager& mOwner;
        ~LoadingOff() { mOwner.SetPresetLoading(false, mOwner.GetCurrentSlot()); }
    } loadingOff{*this};
    // Called after the guard exists, so an exception for a missing wrapper also runs the guard's
    // destructor and ends the loading state.
    RequireParamWrapper();
    return mPresetParamWrapper->CopyPart(inSrcPart, inDstPart, mCurrentSlot);
}

bool IPresetManager::CopyChildXToChildY(int inSrcPart, int inDstPart)
{
    return ApplyParamsWithWrapper(inSrcPart, inDstPart);
}

// Only the identity and the modified flag change here; the parameter values and the slot children
// stay as they are.
void IPresetManager::ConvertSingleOnSlot1ToMulti()
{
    PresetData& current = mPresetState.mPreset;
    Log().Log(kLogPreset, CLog::kNotice, "Convert Single On Slot 1 To Multi ", current.ToString());
    current.id.mode = PresetDataId::kModeMulti;
    current.id.name = kNewMulti;
    mPresetState.mModified = true;
    PostNotification(kNotifyPresetLoaded);
}

void IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti()
{
    PresetDataId id = GetEditedPresetId();
    Log().Log(kLogPreset, CLog::kError, __FILE__, "::Line ", __LINE__,
              " IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti ",
              "Convert Single To Multi ", id.ToString());
    std::vector<PresetDataId>& list = EditedSlotChildrenRef();
    // The entries are filled before id is renamed below, so they keep the single's identity: a
    // single "Bass" on an instrument of 4 parts gives 4 entries named "Bass", while the multi
    // becomes "M_Bass".
    list.assign(PartCount(id.instrument), id);
    PresetData& current = mPresetState.mPreset;
    if (current.slotChildren.size() != current.slotChildLists.size())
    {
        current.slotChildLists.clear();
        current.slotChildLists.resize(current.slotChildren.size());
    }
    // The list may have moved with the resize: take it again before the identity changes.
    std::vector<PresetDataId>& edited = EditedSlotChildrenRef();
    const std::size_t parts = edited.size();
    id.mode = PresetDataId::kModeMulti;
    id.type = "_Multis_";
    id.name = "M_" + id.name;
    // The new identity goes where GetEditedPresetId reads it: into the current slot's child for a
    // preset player, otherwise into the preset itself.
    if (IsPresetPlayer(current) && mCurrentSlot >= 1 &&
        static_cast<std::size_t>(mCurrentSlot) <= current.slotChildren.size())
        current.slotChildren[static_cast<std::size_t>(mCurrentSlot - 1)] = id;
    else
        current.id = id;
    // Part 0 already holds the single's sound and is the source of each copy, so the loop starts
    // at 1. With 4 parts it copies 0 to 1, 2 and 3; with one part or none it copies nothing.
    for (std::size_t part = 1; part < parts; ++part)
    {
        SetPresetLoading(true, mCurrentSlot);
        RequireParamWrapper();
        mPresetParamWrapper->CopyPart(0, static_cast<int>(part), mCurrentSlot);
        SetPresetLoading(false, mCurrentSlot);
    }
    SendPresetMode(mCurrentSlot);
    PostNotification(kNotifyPresetLoaded);
}

// Starts from the stored preset and lays the live values of one part over it, after moving that
// part to position 0, where a single preset has its sound. The current preset is not changed.
PresetData IPresetManager::BuildPartSinglePreset(const PresetDataId& inPresetId, int inPart)
{
    RequireParamWrapper();
    PresetData out;
    ReadPresetFromDatabase(inPresetId, out);
    PresetData part = mPresetParamWrapper->BuildPartPreset(inPart, mCurrentSlot);
    part.id = out.id;
    part.ConvertPresetChildXToChildY(inPart, 0);
    // Live values win over stored ones, and stored names that the part does not carry survive:
    // stored A=1, B=2 with a live B=5 gives A=1, B=5.
    for (const auto& [name, value] : part.values)
        out.values[name] = value;
    for (const auto& [name, bytes] : part.dataParams)
        out.dataParams[name] = bytes;
    out.id.mode = PresetDataId::kModeSingle;
    // A single preset has no children, so those that came with the stored preset are dropped.
    out.slotChildren.clear();
    out.slotChildLists.clear();
    return out;
}

bool IPresetManager::ReadPresetFromDatabase(const PresetDataId& inId, PresetData& outPreset)
{
    // Without a library the answer is false and outPreset stays untouched; the files are not asked
    // at all.
    return mLibrary != nullptr && mFiles.ReadPresetFromDatabase(inId, outPreset);
}

bool IPresetManager::PresetExistsInDatabase(const PresetDataId& inId)
{
    return mLibrary != nullptr && mFiles.PresetExistsInDatabase(inId);
}

std::string IPresetManager::MakeUniquePresetName(const std::string& inName)
{
    return mFiles.MakeUniquePresetName(inName);
}

std::string IPresetManager::MakeUniquePackName(const std::string& inName)
{
    return mFiles.MakeUniquePackName(inName);
}

PresetImportResult IPresetManager::Import(const std::string& inPath)
{
    mFiles.SetSoundDesignMode(IsSoundDesignMode());
    PresetImportResult result = mFiles.Import(inPath);
    // One imported preset is enough to announce the list, even if other entries of the same import
    // failed. An import that added nothing stays silent.
    if (!result.imported.empty())
        PostNotification(kNotifyPresetListChanged);
    return result;
}

bool IPresetManager::Export(const std::string& inPath, const std::vector<PresetData>& inPresets,
                            std::string* outReason)
{
    // Works on a copy, so replacing an entry by the live state below does not reach the caller's
    // presets.
    std::vector<PresetData> presets = inPresets;
    if (mPresetParamWrapper != nullptr)
    {
        const PresetDataId& current = GetCurrentPreset().id;
        const auto found =
            std::find_if(presets.begin(), presets.end(), [&current](const PresetData& inPreset) {
                return inPreset.id.name == current.name && inPreset.id.pack == current.pack;
            });
        // When the current preset is among those exported, matched by name and pack, its entry is
        // rebuilt from the live parameters, so unsaved edits are exported too. Without a wrapper
        // the presets go out as they were given.
        if (found != presets.end())
        {
            mPresetParamWrapper->FilterPresetParamsForState();
            *found = mPresetParamWrapper->BuildPresetData(0);
        }
    }
    return mFiles.Export(inPath, presets, outReason);
}

void IPresetManager::SetPresetFolder(const std::string& inFolder)
{
    mPresetFolder = inFolder;
    // The new object gets the existing library, or null when no controller was created yet;
    // CreatePresetBrowserController attaches one later. The sound design mode reaches it with the
    // next save or import.
    mFiles = PresetLibraryFiles(inFolder, mLibrary.get());
}

void IPresetManager::CreatePresetBrowserController(const std::string& inDatabasePath,
                                                   const std::vector<std::string>& inInstruments,
                                                   const std::string& inMultiInstrument,
                                                   PresetBrowserControllerOptions inOptions)
{
    // The old chain is taken down from its user to its owner: the files let go of the library,
    // then the library goes, then the controller it refers to.
    mFiles.SetLibrary(nullptr);
    mLibrary.reset();
    mPresetBrowserController.reset();
    // Both values are taken out before inOptions is moved into the controller, because the
    // fallback in the catch block still needs them.
    const std::shared_ptr<IPresetFileAccess> files = inOptions.files;
    const int productInstrument = inOptions.productInstrument;
    try
    {
        mPresetBrowserController =
            std::make_unique<PresetBrowserController>(inDatabasePath, inInstruments,
                                                      inMultiInstrument, std::move(inOptions));
    }
    catch (const std::exception& error)
    {
        // A library that cannot be opened is logged and replaced by an unopened controller, so
        // GetPresetBrowserController still has one to return. An exception from that second
        // attempt is not caught here and reaches the caller.
        Log().Log(kLogPreset, CLog::kError, "The preset library ", inDatabasePath,
                  " could not be opened; the preset browser stays empty: ", error.what());
        CreateUnopenedPresetBrowserController(inDatabasePath, inInstruments, inMultiInstrument,
                                              files, productInstrument);
        return;
    }
    mPresetBrowserController->SetSoundDesignMode(IsSoundDesignMode());
    mLibrary = std::make_unique<BrowserPresetLibrary>(*mPresetBrowserController);
    mFiles.SetLibrary(mLibrary.get());
}

void IPresetManager::CreateUnopenedPresetBrowserController(
    const std::string& inDatabasePath, const std::vector<std::string>& inInstruments,
    const std::string& inMultiInstrument, std::shared_ptr<IPresetFileAccess> inFiles,
    int inProductInstrument)
{
    // No update, no SQLite (so the file is never touched) and no playlist file (so the user's
    // playlists are not written from an empty library).
    PresetBrowserControllerOptions unopened;
    unopened.update = false;
    unopened.model.mSqliteSearch = SqliteLibrarySearch{};
    unopened.files = std::move(inFiles);
    unopened.productInstrument = inProductInstrument;
    mFiles.SetLibrary(nullptr);
    mLibrary.reset();
    mPresetBrowserController.reset();
    mPresetBrowserController =
        std::make_unique<PresetBrowserController>(inDatabasePath, inInstruments, inMultiInstrument,
                                                  std::move(unopened));
    mPresetBrowserController->SetSoundDesignMode(IsSoundDesignMode());
    mLibrary = std::make_unique<BrowserPresetLibrary>(*mPresetBrowserController);
    mFiles.SetLibrary(mLibrary.get());
}

// Throws when no controller exists. The reference ends with the next CreatePresetBrowserController
// call, which destroys the controller, so callers should not keep it across one.
PresetBrowserController& IPresetManager::GetPresetBrowserController()
{
    if (mPresetBrowserController == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *mPresetBrowserController;
}

// --- Modification and menus ---------------------------------------------------------------------

void IPresetManager::SetPresetModified(int /*inParamId*/, int inPart)
{
    // The flag is set even when nobody listens; only the menu selection and its notification are
    // skipped then.
    mPresetState.mModified = true;
    if (!HasListeners())
        return;
    const PresetData& current = mPresetState.mPreset;
    // Parts count from 0, unlike slots: in a multi with 4 children, part 2 selects the third
    // child. Part -1, part 4 or a single preset selects the preset itself.
    if (current.id.mode == PresetDataId::kModeMulti && inPart >= 0 &&
        static_cast<std::size_t>(inPart) < current.slotChildren.size())
    {
        mMenuSelection = current.slotChildren[static_cast<std::size_t>(inPart)];
        mMenuSelectionIsSlotChild = true;
    }
    else
    {
        mMenuSelection = current.id;
        mMenuSelectionIsSlotChild = false;
    }
    PostNotification(kNotifyPresetSelected);
}

void IPresetManager::SelectPresetForMenus(const PresetDataId& inId, bool inIsSlotChild)
{
    if (!HasListeners())
        return;
    // The selection is stored before posting because the notification carries only its kind. If a
    // second selection arrives before the first is handled, both notifications report the later
    // one.
    mMenuSelection = inId;
    mMenuSelectionIsSlotChild = inIsSlotChild;
    PostNotification(kNotifyPresetSelected);
}

void IPresetManager::NotifyPresetLoaded()
{
    // These listeners are called at once on the calling thread, without going through
    // PostNotification; the editor's listeners are still told on the message thread.
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
        listener->OnPresetLoaded();
    TellEditorListeners(kNotifyPresetLoaded);
}

// Slots count from 1; slot 0 and slots past the last child are ignored. An empty name is no
// rename: it only announces the slot's child as the menu selection. The name the child already has
// does nothing, so the preset is not marked modified.
void IPresetManager::SetSlotPresetName(const std::string& inName, int inSlot)
{
    PresetData& current = mPresetState.mPreset;
    if (inSlot <= 0 || static_cast<std::size_t>(inSlot) > current.slotChildren.size())
        return;
    PresetDataId& child = current.slotChildren[static_cast<std::size_t>(inSlot - 1)];
    if (inName.empty())
    {
        if (!HasListeners())
            return;
        mMenuSelection = child;
        mMenuSelectionIsSlotChild = true;
        PostNotification(kNotifyPresetSelected);
        return;
    }
    if (inName == child.name)
        return;
    child.name = inName;
    mPresetState.mModified = true;
    SelectPresetForMenus(child, true);
}

void IPresetManager::SetEditedSlotChildren(const std::vector<PresetDataId>& inChildren)
{
    // Writes into the list that belongs to the edited preset, which may be the current slot's own,
    // while the selection announced below is the whole preset.
    EditedSlotChildrenRef() = inChildren;
    mPresetState.mModified = true;
    if (!HasListeners())
        return;
    mMenuSelection = mPresetState.mPreset.id;
    mMenuSelectionIsSlotChild = false;
    PostNotification(kNotifyPresetSelected);
}

// Copies the children and their lists together so they stay parallel. It neither marks the preset
// modified nor notifies, which is left to the caller.
void IPresetManager::SetSlotsFromPreset(const PresetData& inPreset)
{
    mPresetState.mPreset.slotChildren = inPreset.slotChildren;
    mPresetState.mPreset.slotChildLists = inPreset.slotChildLists;
}

std::string IPresetManager::Describe(const PresetData& inPreset)
{
    std::string text = inPreset.id.ToString();
    for (const PresetDataId& child : inPreset.slotChildren)
        text += "\n Single - " + child.ToString();
    return text;
}

// --- Edited preset ------------------------------------------------------------------------------

PresetDataId IPresetManager::GetEditedPresetId() const
{
    const PresetData& current = mPresetState.mPreset;
    // In a preset player slot 2 edits slotChildren[1]. Slot 0, a slot past the last child or
    // another instrument falls back to the whole preset; the two methods below make the same
    // choice and must stay in step with this one.
    if (IsPresetPlayer(current) && mCurrentSlot >= 1 &&
        static_cast<std::size_t>(mCurrentSlot) <= current.slotChildren.size())
        return current.slotChildren[static_cast<std::size_t>(mCurrentSlot - 1)];
    return current.id;
}

std::vector<PresetDataId> IPresetManager::GetEditedSlotChildren() const
{
    const PresetData& current = mPresetState.mPreset;
    if (IsPresetPlayer(current) && mCurrentSlot >= 1 &&
        static_cast<std::size_t>(mCurrentSlot) <= current.slotChildren.size())
    {
        const auto index = static_cast<std::size_t>(mCurrentSlot - 1);
        // A slot whose list was not made yet reads as empty, and reading does not create it.
        return index < current.slotChildLists.size() ? current.slotChildLists[index]
                                                     : std::vector<PresetDataId>();
    }
    return current.slotChildren;
}

// The writable counterpart of GetEditedSlotChildren. The reference points into the current preset,
// so it must be taken again after slotChildren or slotChildLists is resized or the preset is
// replaced.
std::vector<PresetDataId>& IPresetManager::EditedSlotChildrenRef()
{
    PresetData& current = mPresetState.mPreset;
    if (IsPresetPlayer(current) && mCurrentSlot >= 1 &&
        static_cast<std::size_t>(mCurrentSlot) <= current.slotChildren.size())
    {
        const auto index = static_cast<std::size_t>(mCurrentSlot - 1);
        // Grows the lists up to the slot asked for: slot 3 with one list present gives three, the
        // new ones empty.
        if (current.slotChildLists.size() <= index)
            current.slotChildLists.resize(index + 1);
        return current.slotChildLists[index];
    }
    return current.slotChildren;
}

// --- Listeners and notifications ----------------------------------------------------------------

namespace {

// True on JUCE's message thread, the editor's.
bool OnEditorThread()
{
    // Asking must not create a message manager as a side effect; without one the answer is false,
    // and the caller counts as off the editor's thread.
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

}  // namespace

// The calling thread decides the group: on the message thread a listener joins the mutex-guarded
// editor registry, on another thread the direct set. Null is ignored, and adding the same listener
// twice to a group keeps one entry.
void IPresetManager::AddListener(IListener* inListener)
{
    if (inListener == nullptr)
        return;
    if (OnEditorThread())
    {
        std::lock_guard<std::mutex> lock(mEditorListeners->mMutex);
        mEditorListeners->mListeners.insert(inListener);
        return;
    }
    mListeners.insert(inListener);
}

void IPresetManager::RemoveListener(IListener* inListener)
{
    {
        std::lock_guard<std::mutex> lock(mEditorListeners->mMutex);
        mEditorListeners->mListeners.erase(inListener);
    }
    // The direct set is changed only off the message thread, as in AddListener, so a listener
    // added there has to be removed there too.
    if (!OnEditorThread())
        mListeners.erase(inListener);
}

bool IPresetManager::HasListeners() const
{
    std::lock_guard<std::mutex> lock(mEditorListeners->mMutex);
    return !mListeners.empty() || !mEditorListeners->mListeners.empty();
}

void IPresetManager::Tell(IListener& ioListener, int inKind, const PresetDataId& inSelection,
                          bool inIsSlotChild)
{
    switch (inKind)
    {
    case kNotifyPresetSelected:
        ioListener.OnPresetSelected(inSelection, inIsSlotChild);
        break;
    case kNotifyPresetLoaded:
        ioListener.OnPresetLoaded();
        break;
    case kNotifyPresetListChanged:
        ioListener.OnPresetListChanged();
        break;
    default:
        break;
    }
}

void IPresetManager::TellEditorListeners(int inKind)
{
    if (inKind == kNotifyPresetSelected && !OnEditorThread())
    {
        {
            std::lock_guard<std::mutex> lock(mEditorListeners->mMutex);
            // Must come before the pending flag is set: with no listener nothing is queued to
            // clear the flag, and later selections would be taken for already handed over.
            if (mEditorListeners->mListeners.empty())
                return;
            // A flag that was already set means a queued call has yet to read the selection. It is
            // enough to replace the stored values, so a burst of 100 parameter changes needs one
            // queued call and shows the latest selection.
            const bool handedOver = mEditorListeners->mSelectionPending;
            mEditorListeners->mSelectionPending = true;
            mEditorListeners->mPendingSelection = mMenuSelection;
            mEditorListeners->mPendingIsSlotChild = mMenuSelectionIsSlotChild;
            if (handedOver)
                return;
        }
        // Captures the shared registry and not the manager, so the queued call stays valid if the
        // manager goes first. The lock is released before the listener is told, as a listener that
        // adds or removes itself takes the same mutex.
        ForEachEditorListener([registry = mEditorListeners](IListener& listener) {
            PresetDataId selection;
            bool isSlotChild = false;
            {
                std::lock_guard<std::mutex> lock(registry->mMutex);
                registry->mSelectionPending = false;
                selection = registry->mPendingSelection;
                isSlotChild = registry->mPendingIsSlotChild;
            }
            Tell(listener, kNotifyPresetSelected, selection, isSlotChild);
        });
        return;
    }
    // The selection is copied now, because the call may run later on the message thread, when the
    // members already hold another one.
    ForEachEditorListener([inKind, selection = mMenuSelection,
                           isSlotChild = mMenuSelectionIsSlotChild](IListener& listener) {
        Tell(listener, inKind, selection, isSlotChild);
    });
}

void IPresetManager::ForEachEditorListener(std::function<void(IListener&)> inCall)
{
    const auto tell = [](const std::shared_ptr<EditorListeners>& registry,
                         const std::function<void(IListener&)>& call) {
        // The loop runs over a copy with the mutex free, so listeners may add or remove themselves
        // while they are told. One added during the round is first told in the next.
        std::set<IListener*> listeners;
        {
            std::lock_guard<std::mutex> lock(registry->mMutex);
            listeners = registry->mListeners;
        }
        for (IListener* listener : listeners)
        {
            {
                // Removal happens on this thread too: still listening now, it is alive.
                std::lock_guard<std::mutex> lock(registry->mMutex);
                if (registry->mListeners.count(listener) == 0)
                    continue;
            }
            call(*listener);
        }
    };
    {
        std::lock_guard<std::mutex> lock(mEditorListeners->mMutex);
        if (mEditorListeners->mListeners.empty())
            return;
    }
    if (OnEditorThread())
    {
        tell(mEditorListeners, inCall);
        return;
    }
    // On another thread the work is queued and this method returns at once, so the caller cannot
    // count on the listeners having been told. Everything is captured by value; the manager itself
    // is not used.
    juce::MessageManager::callAsync([tell, registry = mEditorListeners, call = std::move(inCall),
                                     run = mEditorRunAsMessageThread] {
        // The inner lambda refers to this call's captures, so the run function has to call it
        // before returning and must not keep it.
        if (run)
            run([&] { tell(registry, call); });
        else
            tell(registry, call);
    });
}

void IPresetManager::SetEditorRunAsMessageThread(RunAsMessageThread inRun)
{
    mEditorRunAsMessageThread = std::move(inRun);
}

std::unique_ptr<IPresetManagerMessageListener> IPresetManager::CreateMessageListener()
{
    return std::make_unique<JucePresetManagerMessageListener>();
}

void IPresetManager::PostNotification(int inKind)
{
    // The message listener is made at the first notification, and only once even when two threads
    // post together. If none is made, the notification is handled at once on the calling thread.
    std::call_once(mMessageListenerMade, [this] { mMessageListener = CreateMessageListener(); });
    if (mMessageListener == nullptr || mMessageListener->IsMessageThread())
    {
        HandleNotification(inKind);
        return;
    }
    // The posted work uses the manager itself, unlike the queued editor calls, so the manager must
    // still exist when it runs.
    mMessageListener->Post([this, inKind] { HandleNotification(inKind); });
}

void IPresetManager::NotifyPresetNameChanged(const std::string& inName, bool inUseCurrent)
{
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnPresetNameChanged(inName, inUseCurrent);
    // The name is captured as a copy because inName may be gone by the time the message thread
    // runs the call.
    ForEachEditorListener([inName, inUseCurrent](IListener& listener) {
        listener.OnPresetNameChanged(inName, inUseCurrent);
    });
}

void IPresetManager::HandleNotification(int inKind)
{
    // Unknown kinds stop here, before the listener set is copied or work is queued for the editor.
    if (inKind != kNotifyPresetSelected && inKind != kNotifyPresetLoaded &&
        inKind != kNotifyPresetListChanged)
        return;
    // A listener may take itself out while it is told.
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
    {
        // Looks in the live set, not the copy: if listener A removes listener B while being told,
        // B is skipped and its pointer, which may no longer be valid, is not used.
        if (mListeners.count(listener) == 0)
            continue;
        Tell(*listener, inKind, mMenuSelection, mMenuSelectionIsSlotChild);
    }
    TellEditorListeners(inKind);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
