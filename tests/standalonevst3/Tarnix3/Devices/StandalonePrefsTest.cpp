// The key table of standalone.pref: what each stored text reads as, and how the MIDI inputs are
// numbered, blanked and found again.
#include "basictools/LogTestSupport.h"
#include "standalonevst3/Tarnix3/Devices/StandalonePrefs.h"

#include <gtest/gtest.h>

using namespace Meridane::Standalone;
using TarnixTest::TempFolder;

namespace {

// Builds a new object over the same file on each call, so opening twice lets a test see what
// really reached the disk. The folder must outlive the object, because a JUCE properties file
// saves pending changes when it is destroyed.
std::unique_ptr<juce::PropertiesFile> OpenPrefs(const TempFolder& inFolder)
{
    return std::make_unique<juce::PropertiesFile>(juce::File(inFolder / "standalone.pref"),
                                                  juce::PropertiesFile::Options());
}

}  // namespace

TEST(StandalonePrefs, StoredTextsAndWhatTheyReadAs)
{
    struct Case
    {
        const char* mText;
        int mNumber;  // as a sample rate or a buffer size
    };
    // The number at the start of the text counts and what follows it is ignored: "512 samples"
    // reads as 512 and "44100.0" as 44100. A text that gives no number above zero reads as -1,
    // which covers "0", "-1", the empty text and plain letters.
    const Case numbers[] = {
        {"48000", 48000}, {"44100.0", 44100},   {"0", -1}, {"", -1}, {"abc", -1},
        {"-1", -1},       {"512 samples", 512},
    };
    TempFolder folder;
    auto prefs = OpenPrefs(folder);
    for (const Case& test : numbers)
    {
        SCOPED_TRACE(test.mText);
        prefs->setValue(PrefKeys::kSampleRate, test.mText);
        prefs->setValue(PrefKeys::kBufferSize, test.mText);
        const DevicePreferences read = ReadDevicePreferences(*prefs);
        EXPECT_EQ(read.mSampleRate, test.mNumber);
        EXPECT_EQ(read.mBufferSize, test.mNumber);
    }
    // The channel mask is stored as decimal text: "12" is 8 + 4, so bits 2 and 3 are set. Here
    // zero is a valid reading, unlike for the rate and the size.
    const std::pair<const char*, int> channels[] = {{"3", 0b11}, {"12", 0b1100}, {"0", 0}, {"", 0}};
    for (const auto& test : channels)
    {
        prefs->setValue(PrefKeys::kOutputChannels, test.first);
        EXPECT_EQ(ReadDevicePreferences(*prefs).mOutputChannels.toInteger(), test.second);
    }
    // A key that is not there has to read like an empty one, as no channels.
    prefs->removeValue(PrefKeys::kOutputChannels);
    EXPECT_TRUE(ReadDevicePreferences(*prefs).mOutputChannels.isZero());

    // The rate is written as a whole number without a decimal part.
    EXPECT_EQ(FormatSampleRate(48000.0), "48000");
    EXPECT_EQ(FormatSampleRate(176400.0), "176400");
    EXPECT_EQ(FormatSampleRate(44100.0), "44100");
}

TEST(StandalonePrefs, MidiInputsAreNumberedFromOneAndStaleKeysBlanked)
{
    TempFolder folder;
    {
        // The inner block destroys this object before the file is opened again, so the checks
        // below read the file and not memory. The two keys set by hand look like MIDI keys but are
        // not numbered from one, and the writes have to leave them alone.
        auto prefs = OpenPrefs(folder);
        prefs->setValue("MidiDevice_0", "zero");
        prefs->setValue("MidiDevice_x", "letters");
        WriteMidiInputs(*prefs, {"Keys B", "Pads"});
    }
    auto prefs = OpenPrefs(folder);  // saved by the write
    EXPECT_EQ(prefs->getValue("MidiDevice_1"), "Keys B");
    EXPECT_EQ(prefs->getValue("MidiDevice_2"), "Pads");
    EXPECT_TRUE(IsMidiInputSaved(*prefs, "Pads"));

    // One name after two: key 1 is overwritten and key 2, now stale, is emptied. Were it left as
    // it was, "Pads" would stand in the file twice.
    WriteMidiInputs(*prefs, {"Pads"});
    EXPECT_EQ(prefs->getValue("MidiDevice_1"), "Pads");
    EXPECT_TRUE(prefs->containsKey("MidiDevice_2")) << "the key stays";
    EXPECT_EQ(prefs->getValue("MidiDevice_2"), "");
    EXPECT_FALSE(IsMidiInputSaved(*prefs, "Keys B"));
    EXPECT_FALSE(IsMidiInputSaved(*prefs, "")) << "a blanked key matches nothing";
    EXPECT_EQ(prefs->getValue("MidiDevice_0"), "zero");
    EXPECT_EQ(prefs->getValue("MidiDevice_x"), "letters");
    EXPECT_TRUE(IsMidiInputSaved(*prefs, "letters")) << "any MIDI key counts on reading";
    // The prefix must match with its underscore: the first name has an extra letter before it, the
    // second has none at all.
    EXPECT_FALSE(IsMidiDeviceKey("MidiDevices_1"));
    EXPECT_FALSE(IsMidiDeviceKey("MidiDevice"));
}
