// BaseController: parameter objects (creation per slot, lookup), units, slot instruments and
// the host's value texts.
#include "wrapperlib/Controller/BaseController.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "sdkhelpers/String128Text.h"
#include "wrapperlib/Constants/ParamNames.h"
#include "wrapperlib/Controller/BaseControllerMessageListener.h"
#include "wrapperlib/Controller/ParamValueTexts.h"
#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/MeridaneProcessor/ContentLoader.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"

#include <pluginterfaces/base/ustring.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Meridane {
namespace WrapperLib {

namespace {

// Creates the parameter objects of each slot, finds them again by id and answers the host's
// questions about values, units and programs. LoadSlotInstrument reads an instrument's description
// and calls CreateAndAddAllParameters, which fills the slot's lists in the order that FindParam
// later uses to turn an id into a list position. Slot 0's VST parameters live in the SDK
// container, the other slots' in mSlotVstParameters. AddUnitsAndProgramList needs slot 0 built
// first; RefreshProgramNames then keeps mProgramNames current, shared with getProgramName under
// mProgramNamesMutex. The host's calls deliver waiting host calls before they answer.
CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// The one result of ContentLoader::Load that LoadSlotInstrument treats as a failure; with other
// results it goes on.
constexpr int kLoadFailed = 3;
// Normalized value of row r of the 20-row instrument list: r / 19.
constexpr float kSlotChoiceStep = 0.05263158f;

}  // namespace

// The position inside the id is used directly as a list index, so the lists must keep the order in
// which CreateAndAddAllParameters filled them. A slot or position out of range gives nullptr,
// without a log entry. The caller gets a borrowed pointer that the next rebuild of the slot can
// invalidate.
BaseParameter* BaseController::FindParam(ParamID inId)
{
    const SlotParamId parts = SplitSlotParamId(inId);
    if (parts.slot >= kNbSlots)
        return nullptr;
    if (parts.isInternal)
    {
        const auto& list = mSlotInternalParameters[parts.slot];
        return parts.position < list.size() ? list[parts.position].get() : nullptr;
    }
    // Slot 0 is searched by id in the SDK container, not by position. The cast also turns an
    // unknown id into nullptr.
    if (parts.slot == 0)
        return dynamic_cast<VstParam*>(parameters.getParameter(inId));
    const auto& list = mSlotVstParameters[parts.slot];
    return parts.position < list.size() ? static_cast<BaseParameter*>(list[parts.position].get())
                                        : nullptr;
}

// The variant of FindParam for callers that expect the parameter to exist: a miss is logged, and
// nullptr still comes back. The logged sizes are those of slot 0, whatever slot the id names.
BaseParameter* BaseController::GetParamById(ParamID inId)
{
    BaseParameter* param = FindParam(inId);
    if (param == nullptr)
        Logger().Log(kLogInternal, CLog::kError, "Error on read parameters", MERIDANE_WATCH(inId),
                     MakeLogWatch("InternalParamIds::GetParamIndex(inParamId)",
                                  inId & ~kInternalParamIdFlag),
                     MakeLogWatch("mSlotInternalParameters[0].size()",
                                  mSlotInternalParameters[0].size()),
                     MakeLogWatch("parameters.getParameterCount()",
                                  parameters.getParameterCount()));
    return param;
}

// An internal id counts as a mistake of the caller and is asserted, whereas getParameterObject
// answers the same question with a silent nullptr.
VstParam* BaseController::GetVstParamById(ParamID inId)
{
    if (InternalParamIds::IsInternalParam(inId))
    {
        MERIDANE_LOG_ASSERT(false, kLogInternal, "This id is Not a vst ParamId",
                            MERIDANE_WATCH(inId));
        return nullptr;
    }
    return dynamic_cast<VstParam*>(FindParam(inId));
}

// Replaces the SDK lookup, which knows just its own container. Going through FindParam makes the
// VST parameters of slots 1 and 2 reachable for base class code that asks for a parameter by id.
Steinberg::Vst::Parameter* BaseController::getParameterObject(Steinberg::Vst::ParamID inTag)
{
    if (InternalParamIds::IsInternalParam(inTag))
        return nullptr;
    return dynamic_cast<VstParam*>(FindParam(inTag));
}

// Returns -1 for an unknown name, because 0 is a possible id. Callers have to test for -1 before
// they cast back to ParamID.
int32_t BaseController::GetSlot0ParamIdByName(const std::string& inName) const
{
    uint32_t id = 0;
    if (!GetParamDescProxy().GetParamIdByName(0, inName, id))
        return -1;
    return static_cast<int32_t>(id);
}

// Finds the normalized value of a list item by its exact text; with duplicates the first one
// counts. Item k of n becomes k / (n - 1), so the third of five items gives 2 / 4 = 0.5. Without a
// match outValue is left untouched.
bool BaseController::GetItemValue(const ParameterDescriptor& inDescriptor,
                                  const std::string& inText, float& outValue)
{
    const std::vector<std::string>& items = inDescriptor.mDiscreteItems;
    const auto found = std::find(items.begin(), items.end(), inText);
    if (found == items.end())
        return false;
    const auto index = static_cast<float>(found - items.begin());
    // A list with one item would divide by zero, so its item is 0.
    outValue = items.size() > 1 ? index / static_cast<float>(items.size() - 1) : 0.0f;
    return true;
}

// Sends the present values of a slot to the listeners, VST parameters first and internal ones
// after them. Parameters flagged kFlagIgnoreOnLoad are left out in both passes.
void BaseController::NotifyAllParameters(uint32_t inSlot)
{
    if (inSlot >= kNbSlots)
        return;
    const InstrumentParamDescProxy& proxy = GetParamDescProxy();
    for (uint32_t i = 0; i < proxy.GetNbVstParams(inSlot); ++i)
    {
        const ParamID id = ComposeSlotParamId(inSlot, i, false);
        const ParameterDescriptor& descriptor = GetParameterDescriptor(static_cast<int32_t>(id));
        if ((descriptor.mFlags & ParameterDescriptor::kFlagIgnoreOnLoad) != 0)
            continue;
        // The count comes from the descriptions, not from the list of objects, so an object may be
        // absent and the pointer has to be tested.
        if (BaseParameter* param = FindParam(id))
            param->NotifyListeners(kSenderController);
    }
    for (const auto& param : mSlotInternalParameters[inSlot])
    {
        if (!InternalParamIds::IsInternalParam(param->GetId()))
        {
            Logger().Log(kLogInternal, CLog::kError, "This id is Not a Internal ParamId");
            continue;
        }
        const ParameterDescriptor& descriptor =
            GetParameterDescriptor(static_cast<int32_t>(param->GetId()));
        if ((descriptor.mFlags & ParameterDescriptor::kFlagIgnoreOnLoad) == 0)
            param->NotifyListeners(kSenderController);
    }
}

// Rebuilds a slot from its description. The old internal parameters are destroyed, so pointers to
// them must not be kept across this call. The instrument row is set before counts and descriptors
// are read, and the known ids and mappings follow once both lists are complete.
void BaseController::CreateAndAddAllParameters(uint32_t inSlot, int32_t inInstrumentRow)
{
    if (inSlot >= kNbSlots)
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError, "Bad slot id ", inSlot);
        return;
    }
    mParamMappingMgr->ClearSlot(inSlot);
    InstrumentParamDescProxy& proxy = GetParamDescProxy();
    // Row 0 and negative rows both become -1, no instrument; row 4 stays 4. Slot 0 has no
    // instrument row and keeps its description.
    if (inSlot != 0)
        proxy.SetInstrumentIndexForSlot(inSlot, inInstrumentRow <= 0 ? -1 : inInstrumentRow);

    auto& internals = mSlotInternalParameters[inSlot];
    internals.clear();
    const uint32_t internalCount = proxy.GetNbInternalParams(inSlot);
    internals.reserve(internalCount);
    for (uint32_t i = 0; i < internalCount; ++i)
    {
        // The loop index becomes the position in the id and is also the index in the list, which
        // is the match FindParam depends on.
        const ParamID id = ComposeSlotParamId(inSlot, i, true);
        const ParameterDescriptor& descriptor = proxy.GetParameterDescriptor(id);
        // A description without a name is logged but still gets its parameter: leaving it out
        // would shift the positions of those behind it away from their ids.
        if (descriptor.mName.empty())
            Logger().Log(kLogInternal, CLog::kError, "descriptor is not initialized",
                         MERIDANE_WATCH(id));
        internals.push_back(
            std::make_unique<InternalParam>(id, descriptor.mName, descriptor.mIsDiscrete,
                                            descriptor.mDiscreteItems, descriptor.mUnitText,
                                            descriptor.mData));
        // The parameters get a plain pointer, so mEditorHandoff has to outlive them.
        internals.back()->SetChangeMarker(mEditorHandoff.get());
    }

    // Without emptying the old list first, a second build would add the same ids again behind the
    // existing ones.
    if (inSlot == 0)
        parameters.removeAll();
    else
        mSlotVstParameters[inSlot].clear();
    const uint32_t vstCount = proxy.GetNbVstParams(inSlot);
    for (uint32_t i = 0; i < vstCount; ++i)
    {
        const ParamID id = ComposeSlotParamId(inSlot, i, false);
        const ParameterDescriptor& descriptor = proxy.GetParameterDescriptor(id);
        if (descriptor.mName.empty())
            Logger().Log(kLogInternal, CLog::kError, "descriptor is not initialized",
                         MERIDANE_WATCH(id));
        // Hosts take the default as a normalised value: a description's value outside 0..1
        // (the MIDI CC helpers' -1, "no controller position yet") is shown at the nearest
        // end, for a helper 0, the controller at rest.
        const float defaultValue =
            std::clamp(descriptor.mData.IsFloat() ? descriptor.mData.GetFloat() : 0.0f, 0.0f, 1.0f);
        auto* param =
            new VstParam(id, descriptor.mIsDiscrete, descriptor.mDisplayName, descriptor.mUnitText,
                         defaultValue, descriptor.mVstFlags, descriptor.mDiscreteItems,
                         descriptor.mVstUnitId, descriptor.mMapping);
        param->SetChangeMarker(mEditorHandoff.get());
        // A new VstParam starts with one reference. Both branches adopt it: Steinberg::owned does
        // not add another, which would keep the parameter alive after its list is cleared.
        if (inSlot == 0)
            parameters.addParameter(param);  // the container takes the reference
        else
            mSlotVstParameters[inSlot].push_back(Steinberg::owned(param));
    }

    // The ids carry positions in the internal list just built, so they are looked up again after
    // each rebuild.
    BuildKnownInternalParamIds(inSlot);
    // LoadSlotInstrument stores the new name before it calls this method, so the mappings loaded
    // are those of the new instrument. A slot without an entry gets an empty name here.
    const std::string& instrument = mSlotInstruments[inSlot];
    mParamMappingMgr->LoadSlot(inSlot, JuceMeridaneLib::GetInstrumentIndexFromFullName(instrument));
}

// Reads the step count of the program-change parameter, so slot 0's parameters must exist before
// this call. A step count of 127 gives 128 programs, named "1" to "128". Without that parameter
// the list has a single program, "ProgramChange". The controller owns the unit and the list once
// they are added.
void BaseController::AddUnitsAndProgramList()
{
    addUnit(new Steinberg::Vst::Unit(STR16("Root"), Steinberg::Vst::kRootUnitId,
                                     Steinberg::Vst::kNoParentUnitId, kProgramListId));
    auto* list = new Steinberg::Vst::ProgramList(STR16("ProgramList"), kProgramListId,
                                                 Steinberg::Vst::kRootUnitId);
    // A host maps its program changes onto the list (program / (count - 1)): the list has a
    // program for every step of the program-change parameter.
    int32_t count = 1;
    if (GetParamDescProxy().IsSlotUsed(0))
        if (const VstParam* program = GetVstParamById(
                static_cast<ParamID>(GetInstrumentParamDesc(0).GetMIDICCHelperVstIndex(0))))
            count = std::max(1, program->getInfo().stepCount + 1);
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i)
        names.push_back(count == 1 ? "ProgramChange" : std::to_string(i + 1));
    for (const std::string& name : names)
    {
        Steinberg::Vst::String128 text = {};
        Steinberg::Vst::Utf8ToString128(name, text);
        list->addProgram(text);
    }
    addProgramList(list);
    // The names are kept a second time outside the SDK list, because getProgramName answers from
    // mProgramNames. Later renames therefore need no change to the list object.
    std::lock_guard<std::mutex> lock(mProgramNamesMutex);
    mProgramNames = std::move(names);
}

// Builds the names from the preset manager's entries without changing their number: entries beyond
// the list are dropped, and missing or empty ones leave the plain number. An entry "Piano" at
// index 0 becomes "1 - Piano", an empty one at index 2 stays "3".
void BaseController::RefreshProgramNames()
{
    std::vector<std::string> names = GetProgramNames();
    // A list of one holds the placeholder "ProgramChange", which no preset name should replace.
    if (names.size() <= 1 || mPresetManager == nullptr)
        return;
    std::vector<std::string> entries;
    // This also runs from a timer, so an exception ends here; the names read before stay in use.
    try
    {
        if (!mPresetManager->GetProgramPresetNames(entries))
            return;
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogPreset, CLog::kError,
                     "the program names could not be read: ", exception.what());
        return;
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = i < entries.size() && !entries[i].empty()
                       ? std::to_string(i + 1) + " - " + entries[i]
                       : std::to_string(i + 1);
    {
        std::lock_guard<std::mutex> lock(mProgramNamesMutex);
        // Comparing before replacing keeps the repeated check quiet: the host hears nothing as
        // long as the names are the same. Both steps share one lock, so no reader sees a
        // half-replaced list.
        if (names == mProgramNames)
            return;
        mProgramNames = std::move(names);
    }
    // The first names the library gives replace the numbers the list starts with without a word
    // to the host: a host told of a new program list at once reloads the current program and
    // marks its project changed (Ardour), which a project just opened is not. A host reading
    // the list later finds the names; the changes after them are told.
    if (!std::exchange(mProgramNamesRead, true))
    {
        Logger().Log(kLogPreset, CLog::kInfo, "the program names are the playlist's");
        return;
    }
    Logger().Log(kLogPreset, CLog::kInfo, "the program names follow the playlist");
    // The lock has been released by now. A host may answer this notification by calling
    // getProgramName at once, which takes the same mutex and would deadlock if it were still held
    // here.
    mHostCalls.NotifyProgramListChange(kProgramListId);
}

// Returns a copy, so that callers can work through the names without holding the lock.
std::vector<std::string> BaseController::GetProgramNames() const
{
    std::lock_guard<std::mutex> lock(mProgramNamesMutex);
    return mProgramNames;
}

// Does nothing if the check already runs, if there is no message thread, or if the list has just
// the placeholder. An id of 0 stands for no timer.
void BaseController::StartProgramNamesCheck()
{
    if (mProgramNamesTimer != 0 || mMessageThread == nullptr || GetProgramNames().size() <= 1)
        return;
    // Reads the names at once, so that they need not wait for the first tick.
    RefreshProgramNames();
    // The callback captures this, so StopProgramNamesCheck has to run before the controller is
    // destroyed.
    mProgramNamesTimer =
        mMessageThread->StartTimer(kProgramNamesCheckMs, [this] { RefreshProgramNames(); });
}

// Resetting the id makes a second call harmless and lets StartProgramNamesCheck start a new timer.
void BaseController::StopProgramNamesCheck()
{
    if (mProgramNamesTimer != 0 && mMessageThread != nullptr)
        mMessageThread->StopTimer(mProgramNamesTimer);
    mProgramNamesTimer = 0;
}

// Has to come before a repeated AddUnitsAndProgramList, which would otherwise add a second root
// unit and list. The controller is removed as a dependent first, because a list still referenced
// elsewhere would go on pointing to it. programIndexMap refers to positions in programLists, so
// the two are cleared together.
void BaseController::ClearUnitsAndProgramLists()
{
    for (const auto& programList : programLists)
        if (programList)
            programList->removeDependent(this);
    programLists.clear();
    programIndexMap.clear();
    units.clear();
}

// Puts the instrument of a row into slot 1 or 2. The parameters are rebuilt if the instrument's
// name differs from the one in the slot; the SlotChoice parameter is sent in either case, so that
// it agrees with the slot.
void BaseController::LoadSlotInstrument(uint32_t inSlot, int32_t inInstrumentRow)
{
    // The controller keeps parameters for slots 1 and 2 only.
    if (inSlot < 1 || inSlot >= kNbSlots)
    {
        Logger().Log(kLogInternal, CLog::kError, "LoadSlotInstrument: bad slot id ", inSlot);
        return;
    }
    // A negative row is treated as row 0, which keeps the conversion to an unsigned row from
    // giving a huge index.
    const auto row = static_cast<uint32_t>(std::max(inInstrumentRow, 0));
    const std::string name = JuceMeridaneLib::GetInstrumentFullName(row);
    const auto known = mSlotInstruments.find(inSlot);
    // The name decides, not the row. Choosing the present instrument again leaves the parameter
    // objects and their values alone.
    if (known == mSlotInstruments.end() || known->second != name)
    {
        // The slot's presets and widgets are dropped while its old parameters still exist;
        // CreateAndAddAllParameters replaces those further down.
        mPresetManager->RemoveSlot(inSlot);
        // The previous instrument's widgets go with it; the next rebuild builds the new ones.
        UnloadSlotGui(inSlot);
        mSlotInstruments[inSlot] = name;
        int32_t loadedRow = -1;
        std::string folder;
        const std::string file = name + ".xml";
        // An empty name or a missing file is no error here: loadedRow stays -1 and the slot is
        // rebuilt without an instrument.
        if (!name.empty() && CSingleton<Resources>::GetInstance()->FindFile(file, folder, false))
        {
            // The array must have an entry at index row before At(row) is used below; row 7 needs
            // a size of 8.
            CSingleton<InstrumentParamDescArray>::GetInstance()->Grow(row + 1);
            ContentLoader loader(row);
            if (loader.Load(folder + file) == kLoadFailed)
            {
                Logger().Log(kLogParam, CLog::kError, "The parameter file '", folder + file,
                             "' has not been parsed correctly");
                return;
            }
            CSingleton<InstrumentParamDescArray>::GetInstance()->At(row).ClearDescriptorFlags();
            loadedRow = static_cast<int32_t>(row);
        }
        CreateAndAddAllParameters(inSlot, loadedRow);
    }

    int32_t choice = -1;
    // The choice parameters belong to slot 0 and have consecutive ids, the first one for slot 1,
    // so slot 2 uses choice + 1. Row 4 is sent as 4 / 19, about 0.21, and row 19 as 1.
    if (GetKnownInternalParamId(kKeySlotChoice1, choice, 0))
    {
        Logger().Log(kLogAudioEngine, CLog::kNotice, "[Controller] set param SlotChoice to ", name,
                     " on slot ", inSlot);
        ParamValue value;
        value.SetFloat(static_cast<float>(row) * kSlotChoiceStep);
        DispatchParamMessage(kParamMessageSetFromX, kSenderPresetLoading,
                             static_cast<ParamID>(choice) + inSlot - 1, value);
    }
}

// Passes a MIDI or panic parameter of slot 0 on to the parameter of the same name in each used
// slot. Changes in other slots are turned away at the start, so the forwarded ones cannot be
// forwarded again.
void BaseController::ForwardSlotMidiParam(int32_t /*inSender*/, ParamID inId,
                                          const ParamValue* inValue)
{
    if (inValue == nullptr || SplitSlotParamId(inId).slot != 0)
        return;
    const std::string& name = GetParameterDescriptor(static_cast<int32_t>(inId)).mName;
    const bool panic = name == kPanic;
    const bool midi = std::find(kVst3MidiParamNames.begin(), kVst3MidiParamNames.end(), name) !=
                      kVst3MidiParamNames.end();
    if (!panic && !midi)
        return;
    const InstrumentParamDescProxy& proxy = GetParamDescProxy();
    for (uint32_t slot = 1; slot < kNbSlots; ++slot)
    {
        if (!proxy.IsSlotUsed(slot))
            continue;
        // Panic skips this test and reaches each used slot that has a parameter for it, even where
        // the transfer of MIDI is switched off.
        if (midi)
        {
            const int32_t gate =
                GetSlot0ParamIdByName(kSlotTransfer + std::to_string(slot) + "_" + name);
            // A gate that does not exist lets the value pass; an existing one blocks it at exactly
            // 0.
            if (gate != -1 && GetParamFloatValue(gate) == 0.0f)
                continue;
        }
        uint32_t target = 0;
        // An instrument without a parameter of this name is passed over without a log entry.
        if (proxy.GetParamIdByName(slot, name, target))
            ChangeParam(kSenderController, target, *inValue);
    }
}

// mValueTexts is asked first, and the format of the descriptor serves as fallback. Exceptions are
// turned into kResultFalse, because they must not cross the plug-in interface into the host.
Steinberg::tresult PLUGIN_API BaseController::getParamStringByValue(
    Steinberg::Vst::ParamID inTag, Steinberg::Vst::ParamValue inValue,
    Steinberg::Vst::String128 outText)
{
    DeliverHostCalls();
    try
    {
        // Not-a-number has to be refused here, since the min and max below would let it through.
        if (outText == nullptr || InternalParamIds::IsInternalParam(inTag) ||
            !std::isfinite(inValue))
            return Steinberg::kResultFalse;
        VstParam* param = dynamic_cast<VstParam*>(FindParam(inTag));
        if (param == nullptr)
            return Steinberg::kResultFalse;
        const ParameterDescriptor& descriptor = GetParameterDescriptor(static_cast<int32_t>(inTag));
        const auto normalized = static_cast<float>(std::min(std::max(inValue, 0.0), 1.0));
        std::string text;
        if (mValueTexts == nullptr ||
            !mValueTexts->GetValueText(inTag, descriptor, normalized, text))
            text = FormatDescriptorValueText(descriptor, normalized);
        Steinberg::Vst::Utf8ToString128(text, outText);
        return Steinberg::kResultOk;
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogParameters, CLog::kError, "value text of ", inTag,
                     " failed: ", exception.what());
    }
    return Steinberg::kResultFalse;
}

// Gives the same text as getParamStringByValue but delivers no waiting host calls. It returns
// false off the message thread, without mValueTexts and for parameters with a list of items, so
// the caller needs another text for these.
bool BaseController::GetHostValueText(ParamID inId, float inNormalized, std::string& outText)
{
    try
    {
        // The thread is tested before FindParam, so the parameter lists are not touched from
        // another thread.
        if (mValueTexts == nullptr || !IsOnMessageThread() ||
            InternalParamIds::IsInternalParam(inId) || !std::isfinite(inNormalized) ||
            dynamic_cast<VstParam*>(FindParam(inId)) == nullptr)
            return false;
        const ParameterDescriptor& descriptor = GetParameterDescriptor(static_cast<int32_t>(inId));
        if (!descriptor.mDiscreteItems.empty())
            return false;
        const float normalized = std::min(std::max(inNormalized, 0.0f), 1.0f);
        if (!mValueTexts->GetValueText(inId, descriptor, normalized, outText))
            outText = FormatDescriptorValueText(descriptor, normalized);
        return true;
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogParameters, CLog::kError, "host text of ", inId,
                     " failed: ", exception.what());
    }
    return false;
}

// The reverse of getParamStringByValue: mValueTexts reads the text first, and the descriptor's
// parser runs if that gives no value. outValue is written on success alone, held to 0..1, so a
// parsed 1.2 arrives as 1.
Steinberg::tresult PLUGIN_API
BaseController::getParamValueByString(Steinberg::Vst::ParamID inTag, Steinberg::Vst::TChar* inText,
                                      Steinberg::Vst::ParamValue& outValue)
{
    DeliverHostCalls();
    try
    {
        if (inText == nullptr || InternalParamIds::IsInternalParam(inTag))
            return Steinberg::kResultFalse;
        if (dynamic_cast<VstParam*>(FindParam(inTag)) == nullptr)
            return Steinberg::kResultFalse;
        const ParameterDescriptor& descriptor = GetParameterDescriptor(static_cast<int32_t>(inTag));
        const std::string text = Steinberg::Vst::String128ToUtf8(inText);
        float normalized = 0.0f;
        if ((mValueTexts != nullptr &&
             mValueTexts->GetValueFromText(inTag, descriptor, text, normalized)) ||
            ParseDescriptorValueText(descriptor, text, normalized))
        {
            outValue = std::min(std::max(static_cast<double>(normalized), 0.0), 1.0);
            return Steinberg::kResultOk;
        }
        // Text that cannot be read is ordinary user input, so it is logged as information and not
        // as an error.
        Logger().Log(kLogParameters, CLog::kInfo, "no value for the text \"", text, "\" of ",
                     descriptor.mName);
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogParameters, CLog::kError, "value of a text for ", inTag,
                     " failed: ", exception.what());
    }
    return Steinberg::kResultFalse;
}

// The host's calls below deliver the calls to the host that wait for its UI thread first (a
// host without a run loop hears of them at its next call, whatever it asks).

Steinberg::int32 PLUGIN_API BaseController::getParameterCount()
{
    DeliverHostCalls();
    // The SDK container holds slot 0's VST parameters alone, so the count leaves out slots 1 and
    // 2.
    return EditControllerEx1::getParameterCount();
}

Steinberg::tresult PLUGIN_API
BaseController::getParameterInfo(Steinberg::int32 inIndex, Steinberg::Vst::ParameterInfo& outInfo)
{
    DeliverHostCalls();
    if (inIndex < 0 || inIndex >= parameters.getParameterCount())
        return Steinberg::kInvalidArgument;
    return EditControllerEx1::getParameterInfo(inIndex, outInfo);
}

Steinberg::Vst::ParamValue PLUGIN_API BaseController::normalizedParamToPlain(
    Steinberg::Vst::ParamID inTag, Steinberg::Vst::ParamValue inValue)
{
    DeliverHostCalls();
    // The base class finds the parameter through getParameterObject, so ids of slots 1 and 2 are
    // converted too.
    return EditControllerEx1::normalizedParamToPlain(inTag, inValue);
}

Steinberg::Vst::ParamValue PLUGIN_API BaseController::plainParamToNormalized(
    Steinberg::Vst::ParamID inTag, Steinberg::Vst::ParamValue inValue)
{
    DeliverHostCalls();
    return EditControllerEx1::plainParamToNormalized(inTag, inValue);
}

Steinberg::tresult PLUGIN_API BaseController::setKnobMode(Steinberg::Vst::KnobMode inMode)
{
    DeliverHostCalls();
    return EditControllerEx1::setKnobMode(inMode);
}

Steinberg::int32 PLUGIN_API BaseController::getUnitCount()
{
    DeliverHostCalls();
    return EditControllerEx1::getUnitCount();
}

Steinberg::tresult PLUGIN_API BaseController::getUnitInfo(Steinberg::int32 inIndex,
                                                          Steinberg::Vst::UnitInfo& outInfo)
{
    DeliverHostCalls();
    // The base class count is called by its full name; the override would deliver the host calls a
    // second time.
    if (inIndex < 0 || inIndex >= EditControllerEx1::getUnitCount())
        return Steinberg::kInvalidArgument;
    return EditControllerEx1::getUnitInfo(inIndex, outInfo);
}

Steinberg::int32 PLUGIN_API BaseController::getProgramListCount()
{
    DeliverHostCalls();
    return EditControllerEx1::getProgramListCount();
}

Steinberg::tresult PLUGIN_API BaseController::getProgramListInfo(
    Steinberg::int32 inIndex, Steinberg::Vst::ProgramListInfo& outInfo)
{
    DeliverHostCalls();
    return EditControllerEx1::getProgramListInfo(inIndex, outInfo);
}

// Answers from mProgramNames, because the SDK list keeps the names it was created with. The index
// counts from 0, so index 0 is the program shown as 1. An unknown list or index leaves outName
// untouched. The lock is held while the name is copied, as RefreshProgramNames may replace the
// names.
Steinberg::tresult PLUGIN_API BaseController::getProgramName(Steinberg::Vst::ProgramListID inList,
                                                             Steinberg::int32 inIndex,
                                                             Steinberg::Vst::String128 outName)
{
    DeliverHostCalls();
    if (inList != kProgramListId || outName == nullptr)
        return Steinberg::kResultFalse;
    std::lock_guard<std::mutex> lock(mProgramNamesMutex);
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mProgramNames.size())
        return Steinberg::kResultFalse;
    Steinberg::Vst::Utf8ToString128(mProgramNames[static_cast<std::size_t>(inIndex)], outName);
    return Steinberg::kResultTrue;
}

// Attributes come from the SDK list object, which RefreshProgramNames does not change.
Steinberg::tresult PLUGIN_API BaseController::getProgramInfo(Steinberg::Vst::ProgramListID inList,
                                                             Steinberg::int32 inIndex,
                                                             Steinberg::Vst::CString inAttribute,
                                                             Steinberg::Vst::String128 outValue)
{
    DeliverHostCalls();
    return EditControllerEx1::getProgramInfo(inList, inIndex, inAttribute, outValue);
}

Steinberg::tresult PLUGIN_API
BaseController::hasProgramPitchNames(Steinberg::Vst::ProgramListID inList, Steinberg::int32 inIndex)
{
    DeliverHostCalls();
    return EditControllerEx1::hasProgramPitchNames(inList, inIndex);
}

Steinberg::tresult PLUGIN_API
BaseController::getProgramPitchName(Steinberg::Vst::ProgramListID inList, Steinberg::int32 inIndex,
                                    Steinberg::int16 inPitch, Steinberg::Vst::String128 outName)
{
    DeliverHostCalls();
    return EditControllerEx1::getProgramPitchName(inList, inIndex, inPitch, outName);
}

Steinberg::Vst::UnitID PLUGIN_API BaseController::getSelectedUnit()
{
    DeliverHostCalls();
    return EditControllerEx1::getSelectedUnit();
}

Steinberg::tresult PLUGIN_API BaseController::setUnitProgramData(Steinberg::int32 inListOrUnit,
                                                                 Steinberg::int32 inIndex,
                                                                 Steinberg::IBStream* inData)
{
    DeliverHostCalls();
    return EditControllerEx1::setUnitProgramData(inListOrUnit, inIndex, inData);
}

}  // namespace WrapperLib
}  // namespace Meridane
