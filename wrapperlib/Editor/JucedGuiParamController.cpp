/*
 * Ties one widget to one plug-in parameter, in both directions. Edits pass through Commit, which
 * stores the value and, when asked, tells the parameter manager and refreshes the view from the
 * model. Changes come back through OnParamChanged, which updates the widget's MIDI learn and
 * mapping marks and copies macro moves before the base class handles the value. The constructor
 * subscribes to the shared parameters that carry the learn state, and mListened records them so
 * that they can be released before the object goes. The view and the mapping manager may be null,
 * and the code then skips what depends on them.
 */
#include "wrapperlib/Editor/JucedGuiParamController.h"

#include "basictools/log/CLog.h"
#include "jucemeridanelib/Midi/MidiAssignmentConfig.h"
#include "jucemeridanelib/Midi/MidiConfigManager.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "wrapperlib/Params/ParamInterface.h"
#include "wrapperlib/Params/ParamMappingMgr.h"
#include "wrapperlib/Params/ParamSenders.h"
#include "wrapperlib/Shared/IParametersModifier.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace Meridane {
namespace WrapperLib {

namespace {

using JuceMeridaneLib::MidiAssignable;
namespace MidiLearnIds = JuceMeridaneLib::MidiLearnParamIds;

// Byte length expected of a kMidiAssignmentChanged value; its first four bytes are an int32_t
// parameter id, the part read here.
constexpr uint32_t kMidiAssignmentChangeSize = 16;
// The unit code of values shown in seconds or milliseconds ("s-ms").
constexpr int32_t kSecondsUnit = 8;

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// Null and non-float values read as 0, so the "above 0" tests built on this see them as off.
float FloatOf(const ParamValue* inValue)
{
    return inValue != nullptr && inValue->IsFloat() ? inValue->GetFloat() : 0.0f;
}

std::string Fixed(float inValue, int inDecimals)
{
    // The largest float has 39 digits before the point, so even with a sign and the three decimals
    // used here the text fits.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", inDecimals, static_cast<double>(inValue));
    return text;
}

}  // namespace

JucedGuiParamController::JucedGuiParamController(
    IParamManager* inManager, ParamID inId, JuceMeridaneLib::SmartComponent* inComponent,
    JuceMeridaneLib::DeclarativeUI::IViewControlled* inView,
    const ParameterDescriptor* inDescriptor, ParamMappingMgr* inMappingMgr)
    : GuiParamController(inManager, inId, inComponent),
      mView(inView),
      mDescriptor(inDescriptor),
      mMappingMgr(inMappingMgr)
{
    // The object carries two mParamId members, one in each named base. Both must hold the same id,
    // and uses have to be qualified.
    IParameterController::mParamId = inId;
    try
    {
        // An automatable parameter counts as mappable here even when its descriptor's mMappable is
        // false; GetValueText and OnParamChanged test mMappable alone.
        const bool learnable = mDescriptor->mMidiAssignable;
        const bool mappable = mDescriptor->mMappable || IsAutomatable();
        if (learnable || mappable)
            Listen(
                mParamManager->GetParam(MidiLearnIds::kCurrentParamIdSelectedForMidiCCAssignment));
        if (learnable)
        {
            Listen(mParamManager->GetParam(MidiLearnIds::kMidiAssignmentChanged));
            Listen(mParamManager->GetParam(MidiLearnIds::kMidiAssign));
        }
        // An internal parameter may be absent, and is then skipped; KnownId and IsKnownAbove allow
        // for the same case later.
        if (mappable)
            for (const int32_t key :
                 {kKeyMapAssignModeOn, kKeyMacroAssignIndex, kKeyCurrentMapAssignTargetParamId})
                if (ParamInterface* param = mParamManager->GetInternalParam(key))
                    Listen(param);
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the watches made
        // so far are taken back here; otherwise the manager would keep a pointer to a dead
        // listener.
        StopListening();
        throw;
    }
}

JucedGuiParamController::~JucedGuiParamController()
{
    StopListening();
}

void JucedGuiParamController::Listen(ParamInterface* inParam)
{
    mParamManager->WatchParam(inParam, this);
    mListened.push_back(inParam);
}

// Clearing the list makes a second call harmless. The parameters listed must still exist when this
// runs.
void JucedGuiParamController::StopListening()
{
    for (ParamInterface* param : mListened)
        mParamManager->UnwatchParam(param, this);
    mListened.clear();
}

ParamID JucedGuiParamController::KnownId(int32_t inKey) const
{
    const ParamInterface* param = mParamManager->GetInternalParam(inKey);
    return param != nullptr ? param->GetId() : JuceMeridaneLib::kNoParamId;
}

// A missing parameter gives false whatever the threshold, so a plug-in without the mapping
// parameters behaves as if those modes were off.
bool JucedGuiParamController::IsKnownAbove(int32_t inKey, float inThreshold) const
{
    ParamInterface* param = mParamManager->GetInternalParam(inKey);
    if (param == nullptr)
        return false;
    const ParamValue value = param->CopyValue();
    return FloatOf(&value) > inThreshold;
}

// --- Reads -------------------------------------------------------------------------------------

float JucedGuiParamController::GetValue()
{
    const ParamValue value = mParamManager->GetParam(GuiParamController::mParamId)->CopyValue();
    return FloatOf(&value);
}

JuceMeridaneLib::ParamDataValue JucedGuiParamController::GetDataValue()
{
    // The copy is kept in a member because the caller receives a pointer and not the bytes: a
    // local would be gone on return. The next call replaces it, so the result must be used before
    // then.
    mDataRead = mParamManager->GetParam(GuiParamController::mParamId)->CopyValue();
    const void* data = nullptr;
    int32_t size = 0;
    mDataRead.GetData(data, size);
    // A negative size becomes 0; cast straight to unsigned it would turn into an enormous length.
    return {data, static_cast<uint64_t>(std::max(size, 0))};
}

std::string JucedGuiParamController::GetDataValueAsString()
{
    const JuceMeridaneLib::ParamDataValue value = GetDataValue();
    if (value.mData == nullptr || value.mSize == 0)
        return std::string();
    const char* bytes = static_cast<const char*>(value.mData);
    // The text ends at the first NUL, or at the end of the data when there is none: the bytes 'a',
    // 'b', 0, 'c' give "ab".
    return std::string(bytes, std::find(bytes, bytes + value.mSize, '\0'));
}

// Splits 0..1 into n equal steps. With 4 items, 0.5 gives 2.0 and index 2, while 1.0 gives 4.0,
// which the last limit brings back to 3. The inner limit is applied before the cast because
// converting a float beyond int's range is undefined.
int JucedGuiParamController::GetDiscreteIndex()
{
    const int n = GetNbItems();
    if (n < 1)
        return 0;
    const float product = GetValue() * static_cast<float>(n);
    // A value below 0 (or not a number) would index before the items.
    if (!(product > 0.0f))
        return 0;
    return std::min(static_cast<int>(std::min(product, static_cast<float>(n))), n - 1);
}

bool JucedGuiParamController::IsAutomatable()
{
    return (mDescriptor->mVstFlags & Steinberg::Vst::ParameterInfo::kCanAutomate) != 0;
}

// Gives the parameter's name, not its value: a mappable one asks the mapping manager, so the name
// can follow the mapping.
std::string JucedGuiParamController::GetValueText()
{
    if (mDescriptor->mMappable && mMappingMgr != nullptr)
        return mMappingMgr->GetParamDisplayName(static_cast<int32_t>(GuiParamController::mParamId),
                                                true);
    return mDescriptor->mDisplayName;
}

// The first source that applies wins: the data as text, the discrete item's label, the host's
// text, then the view's own. Items come before the host, so the host is never asked about a
// discrete parameter.
std::string JucedGuiParamController::GetDisplayText()
{
    if (IsDataParam())
        return GetDataValueAsString();
    if (GetNbItems() > 0)
        return mDescriptor->mDiscreteItems[static_cast<std::size_t>(GetDiscreteIndex())];
    std::string hostText;
    if (mParamManager->GetHostValueText(GuiParamController::mParamId, GetValue(), hostText))
        return hostText;
    if (mView == nullptr)
        return std::string();
    const std::string text = mView->GetParamValue(GuiParamController::mParamId);
    if (mDescriptor->mUnit != kSecondsUnit)
        return text + " " + GetShortName();
    float seconds = 0.0f;
    try
    {
        // std::stof reads the leading number and ignores what follows; it throws when there is
        // none or it is out of range.
        seconds = std::stof(text);
    }
    catch (const std::exception& error)
    {
        // Painting must go on: the view's own text instead.
        Logger().Log(kLogGui, CLog::kWarning, "no time in the value text '", text, "' of ",
                     mDescriptor->mName, ": ", error.what());
        return text;
    }
    // 1.5 shows as "1.500 s" and 0.25 as "250 ms". The unit is chosen before rounding, so 0.9996
    // shows as "1000 ms".
    return seconds >= 1.0f ? Fixed(seconds, 3) + " s" : Fixed(seconds * 1000.0f, 0) + " ms";
}

// --- Edits ----------------------------------------------------------------------------------------

bool JucedGuiParamController::BeginEdit()
{
    GuiParamController::BeginEdit();
    mParamManager->OnGuiBeginEdit(GuiParamController::mParamId, mComponent);
    return true;
}

bool JucedGuiParamController::EndEdit()
{
    GuiParamController::EndEdit();
    mParamManager->OnGuiEndEdit(GuiParamController::mParamId, mComponent);
    return true;
}

// The selection is recorded in any case; the result tells whether a mode that uses it is on: MIDI
// learn, map assignment or macro assignment. A parameter bound to the view is selected in place of
// the widget's own.
bool JucedGuiParamController::SelectForMidiLearn(bool inUnassign)
{
    const ParamID bound = mView != nullptr ? mView->GetBoundParamId() : JuceMeridaneLib::kNoParamId;
    const ParamID id = bound != JuceMeridaneLib::kNoParamId ? bound : GuiParamController::mParamId;
    mParamManager->SetLastSelectedParameterId(static_cast<int32_t>(id), inUnassign, mComponent);
    JuceMeridaneLib::IMidiAssignmentManager* midi = mParamManager->GetMidiAssignmentManager();
    if (midi != nullptr && midi->IsMidiLearnOn())
        return true;
    return IsKnownAbove(kKeyMapAssignModeOn, 0.0f) || IsKnownAbove(kKeyMacroAssignIndex, 0.0f);
}

void JucedGuiParamController::SetValue(float inValue, bool inNotify)
{
    Logger().Log(kLogGui, CLog::kInfo, "Gui change to ", inValue, " - update value for parameter ",
                 GetName(), " id:", GuiParamController::mParamId);
    ParamValue value;
    value.SetFloat(inValue);
    Commit(value, inNotify);
}

void JucedGuiParamController::SetDataValue(const JuceMeridaneLib::ParamDataValue& inValue,
                                           bool inNotify)
{
    ParamValue value;
    // The length narrows to int32_t, so mSize has to fit in it.
    value.SetData(inValue.mData, static_cast<int32_t>(inValue.mSize));
    Commit(value, inNotify);
}

void JucedGuiParamController::Commit(const ParamValue& inValue, bool inNotify)
{
    // The value is stored before anyone is told, since the view refreshes itself from the model
    // and would otherwise show the old one.
    SetParamFromX(inValue);
    if (!inNotify)
        return;
    mParamManager->OnGuiValueChanged(GuiParamController::mParamId, mComponent);
    if (mView != nullptr)
        mView->UpdateViewFromModel(GuiParamController::mParamId);
}

// --- Notifications --------------------------------------------------------------------------

void JucedGuiParamController::OnParamChanged(ParamID inId, const ParamValue* inValue, int inSender)
{
    // drivenId means something only while driven is true; the learn code tests the two together.
    bool driven = false;
    ParamID drivenId = 0;
    if (mDescriptor->mMappable && mMappingMgr != nullptr)
        driven = mMappingMgr->GetDirectMapped(GuiParamController::mParamId, drivenId);
    if (mView != nullptr && inSender != kSenderMidiTakeover)
        FollowLearnState(inId, inValue, driven, drivenId);
    if (inSender == kSenderMidiController && mView != nullptr)
        CopyMacroChange(inId, inValue);
    GuiParamController::OnParamChanged(inId, inValue, inSender);
}

// Needs a non-null mView, which OnParamChanged checks. A view without an assignable for this
// parameter has no marks to update.
void JucedGuiParamController::FollowLearnState(ParamID inId, const ParamValue* inValue,
                                               bool inDriven, ParamID inDrivenId)
{
    MidiAssignable* assignable = mView->FindMidiAssignable(GuiParamController::mParamId);
    if (assignable == nullptr)
        return;
    const ParamID own = GuiParamController::mParamId;
    if (inId == MidiLearnIds::kMidiAssign)
    {
        assignable->SetLearning(FloatOf(inValue) > 0.0f);
    }
    else if (inId == MidiLearnIds::kCurrentParamIdSelectedForMidiCCAssignment)
    {
        // The step through int32_t matters for negative ids: -1.0f becomes -1 and then wraps to
        // the unsigned id, whereas converting a negative float directly to unsigned is undefined.
        const auto selected = static_cast<ParamID>(static_cast<int32_t>(FloatOf(inValue)));
        assignable->SetSelectedForLearn(selected == own || (inDriven && selected == inDrivenId));
        if (IsKnownAbove(kKeyMapAssignModeOn, 0.0f) || IsKnownAbove(kKeyMacroAssignIndex, 0.0f))
            assignable->SetLearnPending(selected != JuceMeridaneLib::kNoParamId);
    }
    else if (inId == MidiLearnIds::kMidiAssignmentChanged)
    {
        FollowAssignmentChange(inValue, inDriven, inDrivenId);
    }
    else if (inId == KnownId(kKeyCurrentMapAssignTargetParamId))
    {
        assignable->SetMatchesInternalTarget(
            static_cast<ParamID>(static_cast<int32_t>(FloatOf(inValue))) == own);
    }
    else if (inId == KnownId(kKeyMapAssignModeOn))
    {
        assignable->SetInternalFlagA(FloatOf(inValue) > 0.0f);
    }
    else if (inId == KnownId(kKeyMacroAssignIndex))
    {
        assignable->SetInternalFlagB(FloatOf(inValue) > 0.0f);
    }
}

void JucedGuiParamController::FollowAssignmentChange(const ParamValue* inValue, bool inDriven,
                                                     ParamID inDrivenId)
{
    const void* data = nullptr;
    int32_t size = 0;
    if (inValue != nullptr)
        inValue->GetData(data, size);
    // A wrong size is logged but does not stop the update: 8 bytes still supply the id, 2 bytes do
    // not.
    if (size != static_cast<int32_t>(kMidiAssignmentChangeSize))
        Logger().Log(kLogGui, CLog::kError,
                     "ParamIdMidiAssignmentChanged data value size is wrong for param :",
                     GuiParamController::mParamId, ", is ", size,
                     " should be :", kMidiAssignmentChangeSize);
    // Shorter than its parameter id: nothing to read.
    if (data == nullptr || size < static_cast<int32_t>(sizeof(int32_t)))
        return;
    int32_t first = 0;
    std::memcpy(&first, data, sizeof first);
    const ParamID own = GuiParamController::mParamId;
    // An id of -1 addresses every controller that hears it, as each takes it for its own.
    const ParamID changed = first == -1 ? own : static_cast<ParamID>(first);
    if (changed == own || changed == mView->GetBoundParamId() ||
        (inDriven && changed == inDrivenId))
    {
        // The lookup is not tested again because FollowLearnState, the caller, has already
        // returned when it gives null.
        mView->FindMidiAssignable(own)->SetAssignedCC(changed);
        mView->OnParamAttached(own, -1.0f);
    }
}

// Passes a MIDI move of the bound macro on to the view's active parameters. The copies are sent as
// kSenderController, so the kSenderMidiController test in OnParamChanged does not start another
// round for them.
void JucedGuiParamController::CopyMacroChange(ParamID inId, const ParamValue* inValue)
{
    const ParamID macro = mView->GetBoundParamId();
    if (macro == JuceMeridaneLib::kNoParamId || inId != macro || inValue == nullptr)
        return;
    // Copied first so that each parameter gets the same value, even if a change made in the loop
    // alters the object behind inValue.
    const ParamValue copy = *inValue;
    for (int i = 0; i < mView->GetNbParams(); ++i)
        if (mView->IsParamActive(i))
            mParamManager->ChangeParam(kSenderController, mView->GetParamIdFromIdx(i), copy);
}

void JucedGuiParamController::OnParamValueChanged(const ParamValue*)
{
    if (mView != nullptr)
        mView->UpdateViewFromModel(GuiParamController::mParamId);
}

void JucedGuiParamController::OnParamValueNotified(const ParamValue* inValue)
{
    if (mView != nullptr && inValue != nullptr && inValue->IsFloat())
        mView->OnParamAttached(GuiParamController::mParamId, inValue->GetFloat());
}

}  // namespace WrapperLib
}  // namespace Meridane
