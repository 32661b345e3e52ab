#pragma once
// Turns the factory pack's source (FactoryPackSource.h) into the presets the plug-in reads:
// one PresetData per source preset, complete as a save from the plug-in would be.
//
// - values: every host parameter saved in presets, at its default unless the source sets it;
//   a continuous value is the knob position 0..1 as written, a discrete one its item's
//   normalised value k / (n - 1).
// - dataParams: "COURBEn_RECORDER" for each motion-recorder curve the source fills: the 384
//   curve points as the engine reads them (32-bit floats in the machine's byte order, the same
//   bytes the plug-in stores for a recorded curve).
// - id: name, pack, this product's instrument row, sound designer, type, characteristics,
//   comment, the pack's save time and the description's version; a factory preset, single,
//   not a favourite.
//
// A parameter the description does not have, an item it does not list, a knob position outside
// 0..1 or a value given for a parameter that presets do not carry throws CException naming the
// preset and the parameter.

#include "jucemeridanelib/Preset/PresetData.h"
#include "tools/factory-content/FactoryPackSource.h"
#include "tools/factory-content/FactoryParamTable.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

// The data parameter of motion-recorder curve inIndex (1..4): "COURBE<n>_RECORDER".
std::string FactoryCurveParamName(int inIndex);

// The normalised value of one source value of a parameter. Throws CException.
float FactoryValueToNormalised(const FactoryParamTable::Param& inParam, const std::string& inText,
                               const std::string& inWhere);

PresetData BuildFactoryPreset(const FactoryPresetSource& inSource, const FactoryPackSource& inPack,
                              const FactoryParamTable& inTable);

// The parameters a source preset sets to the value they have anyway (their default): the source
// names only what differs, so these are mistakes to remove. Unknown parameters are skipped here
// (BuildFactoryPreset reports them).
std::vector<std::string> ListValuesAtDefault(const FactoryPresetSource& inSource,
                                             const FactoryParamTable& inTable);

// Every preset of the pack, in source order.
std::vector<PresetData> BuildFactoryPresets(const FactoryPackSource& inPack,
                                            const FactoryParamTable& inTable);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
