#pragma once
// FactoryParamTable: the product's parameters as the factory content needs them, taken from the
// processor contents description (Tarnix3.xml) through the plug-in's own contents loader, so the
// factory presets and the default MIDI configuration name, scale and number parameters exactly
// as the plug-in will when it reads them.
//
// Holds every parameter of the description: the host (VST) parameters, whose ids are their
// positions, and the internal ones, whose ids have bit 31 set; presets carry those marked
// "savedinpreset".
// The loader fills process-wide lists (InstrumentParamDescArray, ProcessorDescriptors) as
// instrument 0; a process loads one contents description this way.
//
// Threads: built once on the calling thread, then read-only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Meridane {
namespace WrapperLib {
class InstrumentParamDesc;
}

namespace JuceMeridaneLib {

class FactoryParamTable
{
public:
    struct Param
    {
        std::string mName;
        uint32_t mId = 0;  // slot-0 parameter id: the position, bit 31 for internal
        bool mIsInternal = false;
        bool mIsDiscrete = false;
        std::vector<std::string> mItems;  // discrete: item texts in order
        bool mIsData = false;             // a byte block (internal only)
        int32_t mDataSize = 0;            // its size in bytes
        float mDefault = 0.0f;            // normalised default of a float parameter
        bool mSavedInPreset = false;
    };

    // Loads the contents description at inPath as instrument 0 and takes its table. Throws
    // CException when the description does not load.
    static FactoryParamTable Load(const std::string& inContentsPath);
    // The table of an instrument the loader has filled.
    static FactoryParamTable FromInstrument(const WrapperLib::InstrumentParamDesc& inInstrument);

    // The parameter of that name, or null.
    const Param* Find(const std::string& inName) const;
    // The host parameters saved in presets, in position order: the float values every preset
    // carries.
    std::vector<const Param*> GetHostPresetParams() const;
    // The description's version, "major.minor.patch".
    const std::string& GetVersionText() const { return mVersionText; }

private:
    std::vector<Param> mParams;
    std::map<std::string, std::size_t> mByName;
    std::string mVersionText;
};

// Normalised value of a discrete parameter's item k of n, as the plug-in stores it: k / (n - 1)
// (0 for a single item).
float DiscreteItemValue(std::size_t inItem, std::size_t inItemCount);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
