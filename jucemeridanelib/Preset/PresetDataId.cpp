/*
 * Compares preset identities field by field and renders one as a single log line. PresetData
 * relies on both: its own equality starts with this one, and its description is this text.
 */
#include "jucemeridanelib/Preset/PresetDataId.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"

namespace Meridane {
namespace JuceMeridaneLib {

bool PresetDataId::operator==(const PresetDataId& inOther) const
{
    // The match is exact and includes saveTime and favorite, so the same sound saved at another
    // second or marked differently is another identity.
    return name == inOther.name && pack == inOther.pack && instrument == inOther.instrument &&
           soundDesigner == inOther.soundDesigner && type == inOther.type &&
           characteristics == inOther.characteristics && factory == inOther.factory &&
           favorite == inOther.favorite && comment == inOther.comment &&
           saveTime == inOther.saveTime && instrumentVersion == inOther.instrumentVersion &&
           flag0 == inOther.flag0 && flag1 == inOther.flag1 && flag2 == inOther.flag2 &&
           mode == inOther.mode;
}

std::string PresetDataId::ToString() const
{
    // A negative row converts to a huge one, which the table answers with an empty name.
    std::string text = "p : " + name + " sd : " + soundDesigner + " pk : " + pack +
                       " i : " + GetInstrumentName(static_cast<uint32_t>(instrument)) +
                       " t : " + type + " m : " + (mode == kModeSingle ? "Single" : "Multi") +
                       " c : [";
    // The separator goes before every tag but the first: tags A and B give "[A, B]", no tags give
    // "[]".
    for (std::size_t i = 0; i < characteristics.size(); ++i)
    {
        if (i > 0)
            text += ", ";
        text += characteristics[i];
    }
    text += std::string("] (") + (factory ? "Factory" : "User") + ")";
    return text;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
