#include "wrapperlib/Controller/ControllerPreferences.h"

#include "wrapperlib/Controller/BaseController.h"
#include "wrapperlib/Controller/BaseControllerMessageListener.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/ParamSenders.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace Meridane {
namespace WrapperLib {

ControllerPreferences::ControllerPreferences(BaseController& ioController, std::string inFilePath)
    : mController(ioController),
      mPreferences(std::move(inFilePath)),
      mFileChosen(!mPreferences.GetFilePath().empty())
{
}

void ControllerPreferences::ChooseFile()
{
    if (mFileChosen)
        return;
    mFileChosen = true;
    mPreferences.SetFilePath(Preferences::PreferencesFilePath(mController.GetBaseName()));
}

bool ControllerPreferences::LoadAndApply()
{
    ChooseFile();
    if (!mPreferences.Load())
        return false;
    // Applying a marked parameter stores it again (SaveParameter); the copy keeps the walk
    // independent of that.
    const std::vector<Preferences::ParamEntry> entries = mPreferences.GetParamValues();
    struct Applying
    {
        bool& mFlag;
        explicit Applying(bool& ioFlag) : mFlag(ioFlag) { mFlag = true; }
        ~Applying() { mFlag = false; }
    } applying(mApplying);
    // A name the file holds more than once is applied once, with its last value (what applying
    // every entry in order would leave): a file of any length applies in linear time, and each
    // parameter changes (and redraws, resizes the editor for "Size") at most once.
    std::unordered_map<std::string, std::size_t> lastOfName;
    lastOfName.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        lastOfName[entries[i].mName] = i;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const Preferences::ParamEntry& entry = entries[i];
        if (lastOfName[entry.mName] != i)
            continue;
        const int32_t id = mController.GetSlot0ParamIdByName(entry.mName);
        if (id == -1)
            continue;
        ParamValue value;
        value.SetFloat(entry.mValue);
        mController.DispatchParamMessage(kParamMessageSetFromX, kSenderController,
                                         static_cast<ParamID>(id), value);
    }
    return true;
}

bool ControllerPreferences::SaveParameter(ParamID inId)
{
    const std::string& name = mController.GetParameterDescriptor(static_cast<int32_t>(inId)).mName;
    if (name.empty())
        return false;
    // A value the file already holds (the values the file itself applied, when their changes
    // arrive) writes nothing: applying a file of any length stays linear.
    if (!mPreferences.SetParamValue(name,
                                    mController.GetVstParameterValue(static_cast<int32_t>(inId))) ||
        mApplying)
        return true;
    ChooseFile();
    return mPreferences.Save();
}

bool ControllerPreferences::SaveAllParameters()
{
    const InstrumentParamDescProxy& proxy = mController.GetParamDescProxy();
    const uint32_t internals = proxy.GetNbInternalParams(0);
    for (uint32_t index = 0; index < internals; ++index)
    {
        const auto id = static_cast<int32_t>(kInternalParamIdFlag | index);
        const ParameterDescriptor& descriptor = mController.GetParameterDescriptor(id);
        // Only float values: a data value of 4 bytes would come back as a float it is not.
        if ((descriptor.mFlags & ParameterDescriptor::kFlagSavedInPrefFile) == 0 ||
            !descriptor.mData.IsFloat())
            continue;
        int32_t size = 0;
        const void* data = nullptr;
        mController.GetInternalValue(id, size, data);
        if (data == nullptr || size != static_cast<int32_t>(sizeof(float)))
            continue;
        float value = 0.0f;
        std::memcpy(&value, data, sizeof(value));
        mPreferences.SetParamValue(descriptor.mName, value);
    }
    const uint32_t vsts = proxy.GetNbVstParams(0);
    for (uint32_t index = 0; index < vsts; ++index)
    {
        const auto id = static_cast<int32_t>(index);
        const ParameterDescriptor& descriptor = mController.GetParameterDescriptor(id);
        if ((descriptor.mFlags & ParameterDescriptor::kFlagSavedInPrefFile) != 0)
            mPreferences.SetParamValue(descriptor.mName, mController.GetVstParameterValue(id));
    }
    ChooseFile();
    return mPreferences.Save();
}

bool ControllerPreferences::GetPreference(const std::string& inName, float& outValue)
{
    return mPreferences.GetValue(inName, outValue);
}

void ControllerPreferences::SetPreference(const std::string& inName, float inValue)
{
    mPreferences.SetValue(inName, inValue);
}

}  // namespace WrapperLib
}  // namespace Meridane
