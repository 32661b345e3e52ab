#pragma once
// Shared pieces of the MIDI learn tests: a concrete manager answering as the processor does
// and counting change notices, a configuration builder, and file helpers.

#include "jucemeridanelib/Midi/MidiConfigManager.h"

#include "tests/basictools/LogTestSupport.h"
#include "tests/wrapperlib/LogCapture.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace TarnixTest {

using Meridane::JuceMeridaneLib::IMidiAssignmentManager;
using Meridane::JuceMeridaneLib::MidiAssignmentConfig;

class TestMidiManager : public IMidiAssignmentManager
{
public:
    bool IsAftertouchController(int) override { return true; }
    bool IsPitchBendController(int) override { return true; }
    bool CheckMidiConfigDimensions(int, int) override { return true; }
    bool IsMidiLearnOn() override { return true; }
    int GetMidiLearnParamId() override { return 0; }
    int GetMidiAssignmentChangedParamId() override { return 0x80000004; }
    std::string GetParamName(int) override { return std::string(); }

    // The default list, which only the hardware-controller description fills in the product.
    ConfigList& Defaults() { return mDefaultConfigs; }

    int mNotices = 0;

protected:
    void OnConfigurationsChanged() override { ++mNotices; }
};

// A configuration on the heap (each is about 50 KB).
inline std::unique_ptr<MidiAssignmentConfig> MakeConfig(const std::string& name)
{
    auto config = std::make_unique<MidiAssignmentConfig>();
    config->SetName(name);
    return config;
}

inline std::string MidiFile(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n" + body + "</rootnode>\n";
}

}  // namespace TarnixTest
