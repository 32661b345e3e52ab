// BaseController: its reactions to the well-known internal parameters of slot 0 (the hardware
// controller and the interface size, preset browsing from hardware controls with the texts of
// the hardware display, and the key colours of an NKS host's keyboard).
#include "wrapperlib/Controller/BaseController.h"

#include "basictools/log/CLog.h"
#include "engine/interface/NKSHostNotifier.h"
#include "wrapperlib/Controller/BaseControllerMessageListener.h"
#include "wrapperlib/Controller/IControllerView.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Meridane {
namespace WrapperLib {

namespace {

// Turns changes of slot 0's parameters into actions on the editor, the preset browser, the
// hardware display and the key colours. OnParamChanged is the entry: it handles the MIDI channel
// and played keys itself and gives other changes first to ReactToControl, then to ColourKeys.
// Browse controls go on to ReactToBrowseControl, which shows names through
// ShowHardwareDisplayText. The ids are looked up at each change, and a reaction whose parameter is
// not known is skipped. In ColourKeys the order of the calls matters, since later colours replace
// earlier ones.
CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

constexpr int32_t kNbKeys = 128;
constexpr int32_t kLastKey = kNbKeys - 1;

// The rest position of a relative browse control.
constexpr float kBrowseCentre = 64.0f / 127.0f;

// Colour codes of the keys of an NKS host's keyboard, passed through as they are.
enum KeyColour : int
{
    kKeyColourLowerZone = 1,   // the lower part of a split, the playable range of a mode
    kKeyColourUpperZone = 6,   // the upper part of a split, the keys of the single modes
    kKeyColourChordZone = 10,  // the keys that a chord or the lowest part of a split holds
    kKeyColourPlain = 16,      // no split: every key alike
    kKeyColourOutside = 17,    // keys below the playable range, and outside the mode's range
};

// The keyboard range of the mode reactions.
constexpr int32_t kModeFirstKey = 36;
constexpr int32_t kModeLastKey = 84;
constexpr int32_t kChordLastKey = 48;
// These two are exclusive ends, one past kChordLastKey and kModeLastKey, whereas the constants
// named Last are included in their range.
constexpr int32_t kSplitLowerEnd = 49;
constexpr int32_t kSplitUpperEnd = 85;
// "Bass On/Off": the bass keys end below key 48, or below 60 with "Grey Keys".
constexpr int32_t kBassKeys = 48;
constexpr int32_t kBassKeysGrey = 60;

// The item of a value for n items: min(trunc(n * v), n - 1); 0 without items.
std::size_t ItemIndex(float inValue, std::size_t inCount)
{
    // Written as a negation so that not-a-number ends here too, along with zero and negative
    // values.
    if (inCount == 0 || !(inValue > 0.0f))
        return 0;
    const float scaled = static_cast<float>(inCount) * inValue;
    // Tested before the cast, because converting a float too large for the integer type is
    // undefined. With 3 items 0.5 gives 1.5 and so item 1, while 1.0 gives 3 and is held to item
    // 2.
    if (!(scaled < static_cast<float>(inCount)))
        return inCount - 1;
    return std::min(static_cast<std::size_t>(scaled), inCount - 1);
}

// An integer of a float value, held within +-2^30 (not-a-number counts as 0).
int32_t ToInt(float inValue)
{
    // Not-a-number is the one value that differs from itself.
    if (!(inValue == inValue))
        return 0;
    return static_cast<int32_t>(std::clamp(inValue, -1073741824.0f, 1073741824.0f));
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int32_t RoundHalfAway(float inValue)
{
    return ToInt(std::round(inValue));
}

// The step of a relative browse control; false at rest (64/127) and at 0.
bool BrowseStep(float inValue, int32_t& outStep)
{
    if (inValue == 0.0f || std::fabs(inValue - kBrowseCentre) < 1e-6f)
        return false;
    // The distance from the centre gives the direction alone: 65/127 is +1, and 60/127, four below
    // the centre, is held to -1.
    outStep = std::clamp(RoundHalfAway(inValue * 127.0f) - 64, -1, 1);
    return true;
}

// Colours keys inFirst..inLast (both included, held to the keyboard).
void Colour(NKSHostNotifier& ioNotifier, int32_t inFirst, int32_t inLast, int inColour)
{
    // A range whose end lies before its start colours nothing. Callers count on this, for instance
    // with 0..-1 when key 0 is the first playable one.
    for (int32_t key = std::max(inFirst, 0); key <= std::min(inLast, kLastKey); ++key)
        ioNotifier.NotifyHost20(key, inColour);
}

// The last byte at which a UTF-8 text may be cut to at most inSize bytes.
std::size_t Utf8CutPoint(const std::string& inText, std::size_t inSize)
{
    if (inText.size() <= inSize)
        return inText.size();
    std::size_t cut = inSize;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to where that
    // character starts. A two-byte character cut after its first byte is dropped whole.
    while (cut > 0 && (static_cast<unsigned char>(inText[cut]) & 0xC0u) == 0x80u)
        --cut;
    return cut;
}

}  // namespace

// Data parameters and changes sent by the MIDI takeover cause no reaction. Exceptions end here
// with a log entry, so a failed reaction does not reach whoever reported the change.
void BaseController::OnParamChanged(ParamID inId, const ParamValue* inValue, int inSender)
{
    if (inSender == kSenderMidiTakeover || inValue == nullptr || !inValue->IsFloat())
        return;
    const float value = inValue->GetFloat();
    if (inId == kParamIdMidiChannel)
    {
        // Asks the host to read the controller assignments again, since they depend on the
        // channel.
        RestartComponent(Steinberg::Vst::kMidiCCAssignmentChanged);
        return;
    }
    try
    {
        int32_t firstKey = -1;
        // The 128 note parameters have consecutive ids, so the distance from the first one is the
        // key: first + 60 is key 60. A value above 0 means the key is down.
        if (GetKnownInternalParamId(kKeyKeyboardNote1, firstKey, 0) &&
            inId >= static_cast<ParamID>(firstKey) &&
            inId < static_cast<ParamID>(firstKey) + kNbKeys)
        {
            if (mNKSHostNotifier != nullptr)
                mNKSHostNotifier->NotifyHost19(static_cast<int>(inId -
                                                                static_cast<ParamID>(firstKey)),
                                               value > 0.0f);
            return;
        }
        ReactToControl(inId, value, inSender);
        ColourKeys(inId, value);
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogParameters, CLog::kError, "reaction to parameter ", inId,
                     " failed: ", exception.what());
    }
    catch (...)
    {
        Logger().Log(kLogParameters, CLog::kError, "reaction to parameter ", inId, " failed");
    }
}

// Looks for the known control that has this id; kNbKnownInternalParams stands for no match, and
// the change is then ignored.
void BaseController::ReactToControl(ParamID inId, float inValue, int inSender)
{
    uint32_t key = kNbKnownInternalParams;
    for (uint32_t candidate :
         {kKeyMidiController, kKeySize, kKeySelectPresetTimeout, kKeyBrowsePreset, kKeyBrowseFilter,
          kKeyValidatePreset, kKeyValidateFilter, kKeySelectMultiFilter, kKeyClearFilters})
    {
        int32_t id = -1;
        if (GetKnownInternalParamId(candidate, id, 0) && static_cast<ParamID>(id) == inId)
        {
            key = candidate;
            break;
        }
    }
    if (key == kNbKnownInternalParams)
        return;

    if (key == kKeyMidiController || key == kKeySize)
    {
        const std::vector<std::string>& items =
            GetParameterDescriptor(static_cast<int32_t>(inId)).mDiscreteItems;
        const std::string name =
            items.empty() ? std::string() : items[ItemIndex(inValue, items.size())];
        if (key == kKeySize)
        {
            {
                std::lock_guard<std::mutex> lock(mEditorWorkMutex);
                // A waiting resolution means that a task is already queued and will pick up the
                // newest name. A quick series of size changes thus leads to one task and not to
                // one per step.
                const bool handedOver = mPendingResolution.has_value();
                mPendingResolution = name;
                if (handedOver)
                    return;
            }
            RunOnEditorThread([this] {
                std::optional<std::string> latest;
                {
                    std::lock_guard<std::mutex> lock(mEditorWorkMutex);
                    // Taking the name also empties the member, so the next change queues a new
                    // task. The lock is released before SetResolution, which may itself lead to
                    // another size change.
                    latest.swap(mPendingResolution);
                }
                // The view may have closed between queueing and running.
                if (latest.has_value() && mPlugView != nullptr)
                    mPlugView->SetResolution(*latest);
            });
            return;
        }
        SetDefaultConfig(name);
        mOutputMidiManager->SetCurrentController(name);
        // The MIDI name belongs to the controller set on the line before, so the order matters.
        const std::string midiName = mOutputMidiManager->GetCurrentControllerMidiName();
        // A change from host automation does not ask the host to enable an input. The pointer sent
        // is valid during this call alone, as midiName is a local.
        if (!midiName.empty() && inSender != kSenderHostAutomation)
            SendRequestToHost(JuceMeridaneLib::kRequestEnableMidiInput,
                              const_cast<char*>(midiName.c_str()));
        return;
    }
    ReactToBrowseControl(key, inId, inValue, inSender);
}

// Works in three steps: drop values that mean nothing for the control, act on the preset browser,
// then put a relative control back to its centre. That last step also happens when no browser
// exists.
void BaseController::ReactToBrowseControl(uint32_t inKey, ParamID inId, float inValue, int inSender)
{
    const bool relative =
        inKey == kKeySelectPresetTimeout || inKey == kKeyBrowsePreset || inKey == kKeyBrowseFilter;
    int32_t step = 0;
    // The centre value sent at the end of this method stops here if it comes back, so resetting
    // the control does not start another step.
    if (relative && !BrowseStep(inValue, step))
        return;
    const bool pressed = inValue >= 0.5f;
    // Buttons act when pressed; their release is ignored.
    if ((inKey == kKeyValidatePreset || inKey == kKeyValidateFilter) && !pressed)
        return;
    // Filter switches answer learned MIDI controllers only, never the user interface.
    if (inKey == kKeySelectMultiFilter && inSender != kSenderMidiController)
        return;
    if (inKey == kKeyClearFilters && (inSender != kSenderMidiController || !pressed))
        return;

    IControllerPresetManager* presets = mPresetManager.get();
    if (presets == nullptr || !presets->HasPresetBrowser())
    {
        Logger().Log(kLogMidi, CLog::kWarning,
                     "The preset Browser Controller hasn't been created yet");
    }
    else if (inKey == kKeySelectPresetTimeout)
    {
        presets->BrowsePresetDelayed(step);
    }
    else if (inKey == kKeyBrowsePreset)
    {
        const std::string name = presets->BrowsePreset(step);
        if (!name.empty())
            ShowHardwareDisplayText("Preset:\n" + name);
    }
    else if (inKey == kKeyBrowseFilter || inKey == kKeyValidateFilter)
    {
        // Filter controls just show an entry, either the one a step away or the current one;
        // loading it is left to kKeyValidatePreset.
        const IControllerPresetManager::BrowseEntry entry = inKey == kKeyBrowseFilter
                                                                ? presets->GetPresetAtOffset(step)
                                                                : presets->GetCurrentBrowseEntry();
        if (!entry.mName.empty())
            ShowHardwareDisplayText(entry.mColumn + ":\n" + entry.mName);
    }
    else if (inKey == kKeyValidatePreset)
    {
        presets->ApplyBrowseSelection();
    }
    else if (inKey == kKeySelectMultiFilter)
    {
        // If a press is refused, the switch is reported as off again, so that it does not look
        // active without a filter behind it. A refused release needs no such message.
        if (!presets->SelectMultiFilter(pressed) && pressed)
        {
            ParamValue off;
            off.SetFloat(0.0f);
            DispatchParamMessage(kParamMessageNotify, kSenderController, inId, off);
        }
    }
    else if (inKey == kKeyClearFilters)
    {
        presets->ClearFilters();
    }

    if (relative)
    {
        // Back to rest, so that the next step of the control is seen as a change.
        ParamValue centre;
        centre.SetFloat(kBrowseCentre);
        DispatchParamMessage(kParamMessageNotify, kSenderController, inId, centre);
    }
}

void BaseController::ShowHardwareDisplayText(const std::string& inText)
{
    int32_t id = -1;
    if (!GetKnownInternalParamId(kKeyHardwareDisplay, id, 0))
        return;
    const ParameterDescriptor& descriptor = GetParameterDescriptor(id);
    // The room on the display is taken from the data size of the description, which a float does
    // not have.
    if (descriptor.mData.IsFloat())
    {
        Logger().Log(kLogMidi, CLog::kWarning, "Hardware Display is no data parameter: \"", inText,
                     "\" not shown");
        return;
    }
    const std::size_t size =
        Utf8CutPoint(inText, static_cast<std::size_t>(descriptor.mData.GetDataSize()));
    ParamValue text;
    text.SetData(inText.data(), static_cast<int32_t>(size));
    DispatchParamMessage(kParamMessageNotify, kSenderController, static_cast<ParamID>(id), text);
}

// Runs for each change that reaches it, so the helpers decide by the id whether they are
// concerned. The keys below the first playable note are coloured first and may be painted over by
// the helpers.
void BaseController::ColourKeys(ParamID inId, float inValue)
{
    if (mNKSHostNotifier == nullptr)
        return;
    NKSHostNotifier& notifier = *mNKSHostNotifier;

    int32_t id = -1;
    if (GetKnownInternalParamId(kKeyFirstPlayableNote, id, 0))
    {
        const std::size_t items = GetParameterDescriptor(id).mDiscreteItems.size();
        // With 128 items a value of 0.5 gives key 64, so keys 0 to 63 are marked as outside.
        const auto first = static_cast<int32_t>(ItemIndex(GetParamFloatValue(id), items));
        Colour(notifier, 0, first - 1, kKeyColourOutside);
    }
    // One parameter per key with consecutive ids; its value is the colour code itself, not a
    // normalized value.
    if (GetKnownInternalParamId(kKeyNoteColor1, id, 0) && inId >= static_cast<ParamID>(id) &&
        inId < static_cast<ParamID>(id) + kNbKeys)
        notifier.NotifyHost20(static_cast<int>(inId - static_cast<ParamID>(id)), ToInt(inValue));
    ColourSplitKeys(inId);
    ColourBassKeys(inId);
    ColourMidiModeKeys(inId);
}

// Needs a split point; the split mode is optional, and without it the keyboard counts as split.
void BaseController::ColourSplitKeys(ParamID inId)
{
    int32_t point = -1;
    int32_t mode = -1;
    if (!GetKnownInternalParamId(kKeySplitPoint, point, 0))
        return;
    const bool hasMode = GetKnownInternalParamId(kKeySplitMode, mode, 0);
    if (inId != static_cast<ParamID>(point) && !(hasMode && inId == static_cast<ParamID>(mode)))
        return;
    NKSHostNotifier& notifier = *mNKSHostNotifier;
    if (hasMode && GetParamFloatValue(mode) == 0.0f)
    {
        Colour(notifier, 0, kLastKey, kKeyColourPlain);
        return;
    }
    // A split at 1.0 is the last key, not one past it.
    const int32_t split = std::clamp(ToInt(GetParamFloatValue(point) * 128.0f), 0, kLastKey);
    // The split key is coloured twice and ends up in the upper zone. A point of 0.5 gives key 64:
    // keys 0 to 63 are lower, 64 to 127 upper.
    Colour(notifier, 0, split, kKeyColourLowerZone);
    Colour(notifier, split, kLastKey, kKeyColourUpperZone);
}

// Both parameters must be known, because the switch decides whether there is a bass zone and the
// grey keys decide where it ends.
void BaseController::ColourBassKeys(ParamID inId)
{
    int32_t bass = -1;
    int32_t grey = -1;
    if (!GetKnownInternalParamId(kKeyBassOnOff, bass, 0) ||
        !GetKnownInternalParamId(kKeyGreyKeys, grey, 0) ||
        (inId != static_cast<ParamID>(bass) && inId != static_cast<ParamID>(grey)))
        return;
    NKSHostNotifier& notifier = *mNKSHostNotifier;
    if (GetParamFloatValue(bass) == 0.0f)
    {
        Colour(notifier, 0, kLastKey, kKeyColourPlain);
        return;
    }
    // The end is the first key of the upper zone: with grey keys 0 to 59 are bass, without them 0
    // to 47.
    const int32_t end = GetParamFloatValue(grey) != 0.0f ? kBassKeysGrey : kBassKeys;
    Colour(notifier, 0, end - 1, kKeyColourLowerZone);
    Colour(notifier, end, kLastKey, kKeyColourUpperZone);
}

void BaseController::ColourMidiModeKeys(ParamID inId)
{
    int32_t modeId = -1;
    if (!GetKnownInternalParamId(kKeyMidiMode, modeId, 0))
        return;
    NKSHostNotifier& notifier = *mNKSHostNotifier;
    // Gives the whole keyboard a base colour, over which the mode then paints its own range.
    Colour(notifier, 0, kLastKey, kKeyColourOutside);
    // Five modes lie at quarter steps, so 0.25 is mode 1 and 0.75 mode 3. Rounding keeps a value
    // slightly below a step in its mode.
    const int32_t mode = RoundHalfAway(GetParamFloatValue(modeId) * 4.0f);
    switch (mode)
    {
    case 0:
    case 4:
        Colour(notifier, kModeFirstKey, kModeLastKey, kKeyColourUpperZone);
        return;
    case 2:
        Colour(notifier, kModeFirstKey, kChordLastKey, kKeyColourChordZone);
        return;
    case 3:
        Colour(notifier, kModeFirstKey, kModeLastKey, kKeyColourLowerZone);
        return;
    case 1:
        break;
    default:
        Colour(notifier, 0, kLastKey, kKeyColourPlain);
        return;
    }

    int32_t lowerId = -1;
    int32_t upperId = -1;
    if (!GetKnownInternalParamId(kKeyLowerSplit, lowerId, 0) ||
        !GetKnownInternalParamId(kKeyUpperSplit, upperId, 0) ||
        (inId != static_cast<ParamID>(modeId) && inId != static_cast<ParamID>(lowerId) &&
         inId != static_cast<ParamID>(upperId)))
        return;
    // The range is -1 to 128: 0 gives -1, 0.5 gives 64 and 1.0 gives 128. The limits below bring
    // both points back to the range of the mode.
    const int32_t lower = RoundHalfAway(GetParamFloatValue(lowerId) * 129.0f) - 1;
    const int32_t upper = RoundHalfAway(GetParamFloatValue(upperId) * 129.0f) - 1;
    // With lower 40 and upper 60, keys 36 to 39 become the chord zone, 40 to 59 the lower zone and
    // 60 to 84 the upper zone. A lower point of -1 moves the start to 36 and leaves the chord zone
    // empty.
    const int32_t zoneStart = std::max(lower, kModeFirstKey);
    Colour(notifier, kModeFirstKey, std::min(zoneStart, kSplitLowerEnd) - 1, kKeyColourChordZone);
    // An upper point of 128 is held to 85, so the lower zone runs to key 84 and the upper zone is
    // empty.
    const int32_t zoneEnd =
        upper >= kModeFirstKey ? std::min(upper, kSplitUpperEnd) : kModeFirstKey;
    Colour(notifier, zoneStart, zoneEnd - 1, kKeyColourLowerZone);
    Colour(notifier, zoneEnd, kModeLastKey, kKeyColourUpperZone);
}

}  // namespace WrapperLib
}  // namespace Meridane
