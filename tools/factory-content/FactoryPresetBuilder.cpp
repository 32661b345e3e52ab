/*
 * Builds a preset in layers: the table's defaults for the host parameters saved in presets, then
 * the source's own values over them, so a value the source leaves out is still present in the
 * result. Curves go as raw bytes into a separate map, and the identity fields are filled from the
 * preset, the pack and the table. FactoryValueToNormalised serves both the building, which lets
 * its exception through to the caller, and ListValuesAtDefault, which swallows it.
 */
#include "tools/factory-content/FactoryPresetBuilder.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"

#include "basictools/CException.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Never returns, so a discrete parameter without a matching item cannot run on into the number
// parsing.
[[noreturn]] void Fail(const std::string& inWhere, const std::string& inWhat)
{
    THROW_CEXCEPTION(inWhere + ": " + inWhat);
}

// Copies the floats as they lie in memory: 384 points become 1536 bytes. The string is only a
// container here and may hold zero bytes, so its size counts, not a terminator.
std::string CurveBytes(const std::vector<float>& inPoints)
{
    std::string bytes(inPoints.size() * sizeof(float), '\0');
    std::memcpy(bytes.data(), inPoints.data(), bytes.size());
    return bytes;
}

}  // namespace

std::string FactoryCurveParamName(int inIndex)
{
    return "COURBE" + std::to_string(inIndex) + "_RECORDER";
}

float FactoryValueToNormalised(const FactoryParamTable::Param& inParam, const std::string& inText,
                               const std::string& inWhere)
{
    if (inParam.mIsDiscrete)
    {
        for (std::size_t i = 0; i < inParam.mItems.size(); ++i)
        {
            // The text must match exactly, case and spaces included. With the items "Off" and
            // "On", "On" is item 1 of 2 and gives 1 / 1 = 1.
            if (inParam.mItems[i] == inText)
                return DiscreteItemValue(i, inParam.mItems.size());
        }
        std::string items;
        for (const std::string& item : inParam.mItems)
            items += (items.empty() ? "" : ", ") + ("\"" + item + "\"");
        Fail(inWhere, inParam.mName + " has no item \"" + inText + "\" (items: " + items + ")");
    }
    float value = 0.0f;
    const char* end = inText.data() + inText.size();
    const std::from_chars_result read = std::from_chars(inText.data(), end, value);
    // from_chars stops at the first character it cannot use and still reports success, so "0.5x"
    // reads as 0.5; only the check that the whole text was used rejects it.
    if (inText.empty() || read.ec != std::errc() || read.ptr != end)
        Fail(inWhere, inParam.mName + " takes a knob position 0..1, not \"" + inText + "\"");
    // Written as a negated range so that NaN, which from_chars accepts as text and which fails
    // both comparisons, is rejected as well.
    if (!(value >= 0.0f && value <= 1.0f))
        Fail(inWhere, inParam.mName + " = " + inText + " lies outside 0..1");
    return value;
}

PresetData BuildFactoryPreset(const FactoryPresetSource& inSource, const FactoryPackSource& inPack,
                              const FactoryParamTable& inTable)
{
    const std::string where = inSource.mSourceFile + " preset \"" + inSource.mName + "\"";
    PresetData preset;
    // The defaults must go in before the source's values, or they would overwrite them.
    for (const FactoryParamTable::Param* param : inTable.GetHostPresetParams())
        preset.values[param->mName] = param->mDefault;

    for (const FactoryValue& value : inSource.mValues)
    {
        const FactoryParamTable::Param* param = inTable.Find(value.mParam);
        if (param == nullptr || !param->mSavedInPreset)
            Fail(where, "presets carry no parameter named " + value.mParam);
        // Curve data marked as saved in presets passes the check above, so it is caught here with
        // a message that points to the curves.
        if (param->mIsInternal || param->mIsData)
            Fail(where, value.mParam + " is not a host parameter; curves fill the curve data");
        // If a source names a parameter twice, the later value replaces the earlier one.
        preset.values[param->mName] = FactoryValueToNormalised(*param, value.mText, where);
    }

    for (const FactoryCurve& curve : inSource.mCurves)
    {
        const std::string name = FactoryCurveParamName(curve.mIndex);
        const FactoryParamTable::Param* param = inTable.Find(name);
        const std::string bytes = CurveBytes(curve.mPoints);
        // The null test comes first because the others read through the pointer. The size must
        // match exactly: a curve of 384 points fits only a block of 1536 bytes.
        if (param == nullptr || !param->mSavedInPreset || !param->mIsData ||
            param->mDataSize != static_cast<int32_t>(bytes.size()))
            Fail(where, "the contents description has no curve data " + name + " of " +
                            std::to_string(bytes.size()) + " bytes");
        preset.dataParams[name] = bytes;
    }

    PresetDataId& id = preset.id;
    id.name = inSource.mName;
    id.pack = inPack.mPackName;
    id.instrument = static_cast<int32_t>(GetCurrentInstrumentIndex());
    id.soundDesigner = inSource.mSoundDesigner;
    id.type = inSource.mType;
    id.characteristics = inSource.mCharacteristics;
    id.factory = true;
    id.favorite = false;
    id.comment = inSource.mComment;
    id.saveTime = inPack.mSaveTime;
    id.instrumentVersion = inTable.GetVersionText();
    id.mode = PresetDataId::kModeSingle;
    return preset;
}

std::vector<std::string> ListValuesAtDefault(const FactoryPresetSource& inSource,
                                             const FactoryParamTable& inTable)
{
    std::vector<std::string> names;
    for (const FactoryValue& value : inSource.mValues)
    {
        const FactoryParamTable::Param* param = inTable.Find(value.mParam);
        if (param == nullptr || param->mIsData)
            continue;
        // A text that cannot be converted is not a value at its default, so it is passed over
        // here; BuildFactoryPreset throws for the same text.
        try
        {
            // An exact comparison of floats: with a default of 0.5, the texts "0.5" and "0.50" are
            // listed and "0.501" is not.
            if (FactoryValueToNormalised(*param, value.mText, inSource.mName) == param->mDefault)
                names.push_back(value.mParam);
        }
        catch (const CException&)
        {
        }
    }
    return names;
}

std::vector<PresetData> BuildFactoryPresets(const FactoryPackSource& inPack,
                                            const FactoryParamTable& inTable)
{
    std::vector<PresetData> presets;
    presets.reserve(inPack.mPresets.size());
    // The first preset that fails ends the whole build; the caller gets no partial list.
    for (const FactoryPresetSource& source : inPack.mPresets)
        presets.push_back(BuildFactoryPreset(source, inPack, inTable));
    return presets;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
