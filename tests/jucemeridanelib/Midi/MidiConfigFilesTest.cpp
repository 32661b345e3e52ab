// The MIDI configuration files: reading every attribute, writing every field back, the error
// texts of malformed files, the start-up sequence, export and import, and the safety of the
// user's files (atomic replacement, files that failed to load are kept, missing folders).

#include "tests/jucemeridanelib/Midi/MidiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <locale>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::CountOf;
using TarnixTest::MakeConfig;
using TarnixTest::MidiFile;
using TarnixTest::ReadFile;
using TarnixTest::TempFolder;
using TarnixTest::TestMidiManager;
using TarnixTest::WriteFile;

namespace {

// Reads the stored slot itself, so ranges appear as integers of 0 to 127 and no default
// configuration steps in. An unknown name yields an empty configuration whose slots are
// unassigned, so a misspelt name could still pass an EXPECT_FALSE on mAssigned.
const MidiAssignment& Slot(const MidiConfigManager& manager, const std::string& config, int cc,
                           int channel)
{
    return manager.GetConfig(config)
        .mAssignments[MidiAssignmentConfig::GetControllerIndex(cc, channel)];
}

std::size_t FilesIn(const std::string& folder)
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

// Decimal points are commas in this locale, as in a host that switched the process's.
struct CommaDecimals : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};

}  // namespace

TEST(MidiConfigFiles, SavedFilesReadBackWithEveryField)
{
    TempFolder folder;
    TestMidiManager manager;
    auto live = MakeConfig("Live & <Loud>");
    struct Assign
    {
        int cc, channel, paramId, min, max, relative, takeover;
    };
    // The rows cover both ends of the controllers (0 and 129) and channels (0 and 15), the largest
    // int as a parameter, a range of one step and one that runs backwards.
    const Assign assigns[] = {
        {0, 0, 5, 0, 127, 0, kTakeoverNone},
        {74, 3, 6, 64, 100, 1, kTakeoverHook},
        {128, 0, 7, 12, 13, 0, kTakeoverScale},
        {129, 15, 0x7FFFFFFF, 127, 0, 1, kTakeoverLegacyRelative},
    };
    for (const Assign& a : assigns)
    {
        // The parameter goes in first, since assigning also fills in a range: a new slot's maximum
        // is 0 and becomes 127. The row's own values must be written afterwards.
        live->SetAssignment(a.cc, a.channel, a.paramId);
        MidiAssignment& slot =
            live->mAssignments[MidiAssignmentConfig::GetControllerIndex(a.cc, a.channel)];
        slot.mMin = a.min;
        slot.mMax = a.max;
        slot.mRelative = a.relative;
        slot.mTakeover = a.takeover;
    }
    live->SetAssignment(10, 0, -1);        // assigned to nothing: not written
    live->mAssignments[11].mRelative = 1;  // unassigned but relative: kept without a parameter
    manager.StoreConfig(live->GetName(), *live);
    manager.StoreConfig("Empty", *MakeConfig("Empty"));
    manager.SetCurrentConfig("Live & <Loud>");

    const std::string path = folder / "all.xml";
    // The locale takes ownership of the facet, so the new needs no delete. Save and load both run
    // under it: code that followed the global locale would write or expect 0,503937 instead of
    // 0.503937.
    std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    const bool saved = manager.SaveMIDIConfigs(path, "");
    TestMidiManager reader;
    const bool loaded = reader.LoadMIDIConfigsFromFile(path);
    // The results are checked only once the old locale is back. A failed ASSERT leaves the test at
    // once and would otherwise leave the comma locale set for later tests.
    std::locale::global(previous);
    ASSERT_TRUE(saved);
    ASSERT_TRUE(loaded);

    const std::string text = ReadFile(path);
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    // Ranges are written as the stored value over 127: 64 gives 0.503937, 12 gives 0.094488. Slot
    // 11 never had an assignment, so its maximum is still 0.
    EXPECT_EQ(text.rfind(
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                  "\t<defaultmidiconfig name=\"Live &amp; &lt;Loud&gt;\"/>\n"
                  "\t<midiconfig name=\"Live &amp; &lt;Loud&gt;\">\n"
                  "\t\t<assignment controller=\"0\" channel=\"0\" paramid=\"5\" min=\"0.000000\" "
                  "max=\"1.000000\" isrelative=\"0\" takeover=\"none\"/>\n"
                  "\t\t<assignment controller=\"11\" channel=\"0\" paramid=\"-1\" "
                  "min=\"0.000000\" max=\"0.000000\" isrelative=\"1\" takeover=\"none\"/>\n"
                  "\t\t<assignment controller=\"128\" channel=\"0\" paramid=\"7\" min=\"0.094488\" "
                  "max=\"0.102362\" isrelative=\"0\" takeover=\"scale\"/>\n"  // channel-major order
                  "\t\t<assignment controller=\"74\" channel=\"3\" paramid=\"6\" min=\"0.503937\" "
                  "max=\"0.787402\" isrelative=\"1\" takeover=\"hook\"/>\n",
                  0),
              0u)
        << "[" << text << "]";
    EXPECT_NE(text.find("\t<midiconfig name=\"Empty\"/>\n</rootnode>\n"), std::string::npos)
        << text;
    EXPECT_EQ(CountOf(text, "paramid=\"-1\""), 1);

    EXPECT_EQ(reader.GetConfigNames(), manager.GetConfigNames());
    EXPECT_EQ(reader.GetCurrentConfigName(), "Live & <Loud>");
    for (const Assign& a : assigns)
    {
        const MidiAssignment& slot = Slot(reader, "Live & <Loud>", a.cc, a.channel);
        EXPECT_TRUE(slot.mAssigned);
        EXPECT_EQ(slot.mParamId, a.paramId);
        // The integers must match exactly after passing through six decimals. 0.503937 * 127 is
        // 63.999999, so the reader has to round to get 64 back.
        EXPECT_EQ(slot.mMin, a.min);
        EXPECT_EQ(slot.mMax, a.max);
        EXPECT_EQ(slot.mRelative, a.relative);
        EXPECT_EQ(slot.mTakeover, a.takeover) << "the takeover mode survives a save";
    }
    EXPECT_FALSE(Slot(reader, "Live & <Loud>", 10, 0).mAssigned);
    EXPECT_EQ(Slot(reader, "Live & <Loud>", 11, 0).mRelative, 1);
    reader.SetCurrentConfig("Live & <Loud>");
    EXPECT_TRUE(reader.IsControllerRelative(11, 0));
    EXPECT_EQ(reader.GetCurrentConfig().GetAssignedParamId(11, 0), -1);
}

TEST(MidiConfigFiles, AttributesReadAsTheFormatSays)
{
    TempFolder folder;
    const std::string path = folder / "attributes.xml";
    // Stray characters, ends outside 0 to 1 and left-out attributes must all load without an
    // error. The element called unknown is skipped, and of the two defaultmidiconfig elements the
    // first one counts.
    WriteFile(path,
              MidiFile(
                  "\t<midiconfig name=\"A\">\n"
                  "\t\t<assignment controller=\"1\" channel=\"0\" paramid=\" 12abc\" min=\"-0.5\" "
                  "max=\"3\" isrelative=\"true\"/>\n"
                  "\t\t<assignment controller=\"2\" channel=\"0\" paramid=\"13\" min=\"2\" "
                  "max=\"-1\" isrelative=\"1\"/>\n"
                  "\t\t<assignment controller=\"3\" channel=\"0\" paramid=\"14\" min=\"0.5\" "
                  "isrelative=\"2\" takeover=\"scale\"/>\n"
                  "\t\t<assignment controller=\"4\" channel=\"0\" param=\"Cutoff\" max=\"nan\"/>\n"
                  "\t\t<assignment controller=\"5\" channel=\"1\"/>\n"
                  "\t\t<unknown controller=\"6\" channel=\"0\" paramid=\"1\"/>\n"
                  "\t</midiconfig>\n"
                  "\t<defaultmidiconfig name=\"A\" extra=\"ignored\"/>\n"
                  "\t<defaultmidiconfig name=\"ignored too\"/>\n"));

    TestMidiManager manager;
    std::vector<std::string> asked;
    // The resolver turns a param name into an id. It notes each name it is asked for, which shows
    // that assignments with a paramid, or with neither attribute, do not reach it.
    ASSERT_TRUE(manager.LoadMIDIConfigs(path, false, [&](const std::string& name) {
        asked.push_back(name);
        return name == "Cutoff" ? 900u : static_cast<unsigned>(-1);
    }));
    EXPECT_EQ(asked, std::vector<std::string>{"Cutoff"});
    EXPECT_EQ(manager.GetCurrentConfigName(), "A");

    struct Expect
    {
        int cc, channel, paramId, min, max, relative, takeover;
    };
    // Ends are clipped to 0..1, multiplied by 127 and rounded: 0.5 gives 63.5 and is stored as 64.
    // In the second row min 2 becomes 127 and max -1 becomes 0, so the range stays reversed and is
    // not sorted.
    const Expect expected[] = {
        {1, 0, 12, 0, 127, 0, kTakeoverNone},    // lenient integers; true is not 1; range clipped
        {2, 0, 13, 127, 0, 1, kTakeoverNone},    // out-of-range ends are held to 0..1
        {3, 0, 14, 64, 127, 0, kTakeoverScale},  // missing max is 1; 2 is not relative
        {4, 0, 900, 0, 127, 0, kTakeoverNone},   // a name through the resolver; nan max is 1
        {5, 1, -1, 0, 127, 0, kTakeoverNone},    // no parameter at all
    };
    for (const Expect& e : expected)
    {
        const MidiAssignment& slot = Slot(manager, "A", e.cc, e.channel);
        // Even the row without a parameter counts as assigned, with -1 as its id, so mAssigned
        // alone does not tell whether a controller drives anything.
        EXPECT_TRUE(slot.mAssigned) << e.cc;
        EXPECT_EQ(slot.mParamId, e.paramId) << e.cc;
        EXPECT_EQ(slot.mMin, e.min) << e.cc;
        EXPECT_EQ(slot.mMax, e.max) << e.cc;
        EXPECT_EQ(slot.mRelative, e.relative) << e.cc;
        EXPECT_EQ(slot.mTakeover, e.takeover) << e.cc;
    }
    EXPECT_FALSE(Slot(manager, "A", 6, 0).mAssigned);
}

TEST(MidiConfigFiles, MalformedFilesGiveTheirErrorTexts)
{
    // Stands in front of the broken part, so it has been read completely when the load fails.
    const std::string good =
        "\t<midiconfig name=\"Good\"><assignment controller=\"1\" channel=\"0\" "
        "paramid=\"3\"/></midiconfig>\n";
    struct Case
    {
        const char* name;
        std::string content;  // empty: no file at all
        std::string message;
        bool keepsGood;  // the configuration read before the failure stays stored
    };
    // Ends in a space, and most of the messages open with another, so two spaces in a row are
    // expected. The message about param names has none of its own and follows after one.
    const std::string located =
        "[ Meridane::JuceMeridaneLib::MidiConfigManager::LoadMIDIConfigs ] ";
    // Without a readable rootnode the load fails before any configuration is stored. In the other
    // cases the error comes after Good, so Good stays. Channel 16 is one past the last, 15, and
    // takeover names are matched by case: hook is known, Hook is not.
    const Case cases[] = {
        {"missing file", "",
         located + " Error on opening XML file : filename_plug_prefmidi = ", false},
        {"no rootnode", "<?xml version=\"1.0\"?>\n<other/>\n",
         located + " Error on opening XML file : filename_plug_prefmidi = ", false},
        {"empty file", " ", "", false},
        {"malformed", "<rootnode><midiconfig name=\"x\">", "[XML] Error on parse midi config file ",
         false},
        {"both ids",
         MidiFile(good + "<midiconfig name=\"B\"><assignment controller=\"1\" channel=\"0\" "
                         "paramid=\"3\" param=\"P\"/></midiconfig>"),
         located + " Can't have both 'param' and 'paramid' attributes.", true},
        {"name without resolver",
         MidiFile(good + "<midiconfig name=\"B\"><assignment controller=\"1\" channel=\"0\" "
                         "param=\"P\"/></midiconfig>"),
         located + "Can't use a param name in that context. Please use paramid instead.", true},
        {"takeover in other letters",
         MidiFile(good + "<midiconfig name=\"B\"><assignment controller=\"1\" channel=\"0\" "
                         "paramid=\"1\" takeover=\"Hook\"/></midiconfig>"),
         located + " Unknown takeover mode : Hook", true},
        {"empty takeover",
         MidiFile(good + "<midiconfig name=\"B\"><assignment controller=\"1\" channel=\"0\" "
                         "paramid=\"1\" takeover=\"\"/></midiconfig>"),
         " Unknown takeover mode : \n", true},
        {"missing controller",
         MidiFile(good +
                  "<midiconfig name=\"B\"><assignment channel=\"0\" paramid=\"1\"/></midiconfig>"),
         "out of range controller index", true},
        {"channel out of range",
         MidiFile(good + "<midiconfig name=\"B\"><assignment controller=\"1\" channel=\"16\" "
                         "paramid=\"1\"/></midiconfig>"),
         "[XML] Error on parse midi config file ", true},
        {"no defaultmidiconfig", MidiFile(good), "Node (defaultmidiconfig) required not defined ",
         true},
        {"defaultmidiconfig without name", MidiFile(good + "<defaultmidiconfig/>"),
         "Attribute (name) required not defined", true},
        {"midiconfig without name",
         MidiFile(good + "<midiconfig/><defaultmidiconfig name=\"Good\"/>"),
         "Attribute (name) required not defined in midiconfig", true},
    };
    for (const Case& c : cases)
    {
        TempFolder folder;
        const std::string path = folder / "broken.xml";
        // A single space in the table stands for a file of zero bytes, because an empty string
        // already means that no file is made. The space itself is not written.
        if (!c.content.empty())
            WriteFile(path, c.content == " " ? std::string() : c.content);
        TestMidiManager manager;
        manager.StoreConfig("Before", *MakeConfig("Before"));
        manager.SetCurrentConfig("Before");
        TarnixTest::LogCapture log;
        EXPECT_FALSE(manager.LoadMIDIConfigsFromFile(path)) << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name << "\n" << log.Text();
        EXPECT_EQ(manager.HasConfig("Good"), c.keepsGood) << c.name;
        // B must be absent even where its name was read before the error, so a configuration may
        // be stored only once it has been read whole.
        EXPECT_FALSE(manager.HasConfig("B")) << c.name;
        EXPECT_EQ(manager.GetCurrentConfigName(), "Before")
            << c.name << ": no selection after a failure";
        // This text contains the path, which is not known until the case's folder exists, so it
        // cannot stand in the table.
        if (std::string(c.name) == "empty file")
        {
            EXPECT_TRUE(log.Contains("[XML] Error on parse midi config file " + path +
                                     " : invalid string position"));
        }
        if (std::string(c.name) == "missing file")
        {
            EXPECT_TRUE(log.Contains(path));
        }
    }
}

TEST(MidiConfigFiles, StartupReadsFactoryThenUserFiles)
{
    TempFolder root;
    const std::string resources = root / "product/resources/";
    WriteFile(MidiConfigFiles::FactoryFilePath(resources),
              MidiFile("<midiconfig name=\"F1\"><assignment controller=\"1\" channel=\"0\" "
                       "paramid=\"1\" takeover=\"hook\"/></midiconfig>\n"
                       "<midiconfig name=\"F2\"><assignment controller=\"2\" channel=\"0\" "
                       "paramid=\"2\"/></midiconfig>\n"
                       "<defaultmidiconfig name=\"F1\"/>\n"));
    EXPECT_EQ(MidiConfigFiles::FactoryFilePath(resources),
              root / "product/resources/plugin.prefmidi.xml");
    // The user file lies in a tmp folder beside resources. A bare "resources" names no parent
    // folder to put it in, so the path comes back empty.
    EXPECT_EQ(MidiConfigFiles::UserFilePath(resources), root / "product/tmp/plugin.prefmidi.xml");
    EXPECT_EQ(MidiConfigFiles::ControllersFilePath(resources),
              root / "product/resources/controllers/controllers.prefmidi.xml");
    EXPECT_EQ(MidiConfigFiles::UserFilePath("resources"), "") << "never the system-wide /tmp";

    {
        TestMidiManager factoryOnly;
        ASSERT_TRUE(factoryOnly.LoadStartupConfigs(resources));
        EXPECT_EQ(factoryOnly.GetCurrentConfigName(), "F1");
        // The controller saves at shutdown; the user folder does not exist yet.
        ASSERT_FALSE(std::filesystem::exists(root / "product/tmp"));
        // The save has to create product/tmp itself. It copies the factory configurations into the
        // user file, and the next start reads that file second, so a field lost in saving would
        // hide the factory's value from then on.
        ASSERT_TRUE(factoryOnly.SaveMIDIConfigs(MidiConfigFiles::UserFilePath(resources), ""));
    }
    {
        TestMidiManager next;
        ASSERT_TRUE(next.LoadStartupConfigs(resources));
        EXPECT_EQ(Slot(next, "F1", 1, 0).mTakeover, kTakeoverHook)
            << "factory modes survive the first save";
    }

    // F2 now uses controller 9 instead of 2. Reading the factory file first gives F1, F2, U1,
    // because F2 is replaced in its place and only U1 is appended. The user file, read last, also
    // decides the selection.
    WriteFile(MidiConfigFiles::UserFilePath(resources),
              MidiFile("<midiconfig name=\"F2\"><assignment controller=\"9\" channel=\"0\" "
                       "paramid=\"9\"/></midiconfig>\n"
                       "<midiconfig name=\"U1\"/>\n"
                       "<defaultmidiconfig name=\"U1\"/>\n"));
    TestMidiManager manager;
    ASSERT_TRUE(manager.LoadStartupConfigs(resources));
    EXPECT_EQ(manager.GetConfigNames(), (std::vector<std::string>{"F1", "F2", "U1"}));
    EXPECT_EQ(manager.GetCurrentConfigName(), "U1");
    EXPECT_FALSE(Slot(manager, "F2", 2, 0).mAssigned)
        << "the user's version replaces the factory one whole";
    EXPECT_TRUE(Slot(manager, "F2", 9, 0).mAssigned);
}

TEST(MidiConfigFiles, DefaultConfigurationsComeFromTheControllerDescription)
{
    TempFolder folder;
    const std::string path = folder / "controllers.prefmidi.xml";
    WriteFile(path, MidiFile("<controller name=\"ignored by this reader\"/>\n"
                             "<midiconfig name=\"Pad\"><assignment controller=\"20\" channel=\"9\" "
                             "param=\"Volume\" takeover=\"legacy_relative\"/></midiconfig>\n"
                             "<defaultmidiconfig name=\"Pad\"/>\n"));
    TestMidiManager manager;
    ASSERT_TRUE(manager.LoadDefaultConfigsFromFile(path, [](const std::string& name) {
        return name == "Volume" ? 31u : static_cast<unsigned>(-1);
    }));
    // This load fills the default configurations, which have a list and a selection of their own.
    // With no current configuration, the lookup below takes its answer from Pad; its last argument
    // allows that fallback.
    EXPECT_EQ(manager.GetMidiConfigNb(), 0u);
    EXPECT_EQ(manager.GetDefaultConfigName(), "Pad");
    int paramId = 0, takeover = 0;
    float min = 0, max = 0;
    bool relative = true;
    manager.GetControllerAssignment(20, 9, paramId, min, max, relative, takeover, true);
    EXPECT_EQ(paramId, 31);
    EXPECT_EQ(takeover, kTakeoverLegacyRelative);
}

TEST(MidiConfigFiles, LongNamesAreStoredAndSelectedUnderTheirFittedName)
{
    TempFolder folder;
    const std::string longName(200, 'n');
    const std::string path = folder / "long.xml";
    WriteFile(path, MidiFile("<midiconfig name=\"" + longName + "\"/>\n<defaultmidiconfig name=\"" +
                             longName + "\"/>\n"));
    TestMidiManager manager;
    // A name is cut to 127 characters when stored. The name in defaultmidiconfig needs the same
    // cut, or the 200-character text would match nothing and leave no selection. On the second
    // load the cut name must also find the first copy.
    ASSERT_TRUE(manager.LoadMIDIConfigsFromFile(path));
    ASSERT_TRUE(manager.LoadMIDIConfigsFromFile(path));
    EXPECT_EQ(manager.GetMidiConfigNb(), 1u) << "loading twice does not append a copy";
    EXPECT_EQ(manager.GetCurrentConfigName(), std::string(127, 'n'));
}

TEST(MidiConfigFiles, ExportWritesTheCurrentConfigurationAloneAndImportSelectsIt)
{
    TempFolder folder;
    TestMidiManager manager;
    for (const char* name : {"A", "B"})
    {
        auto config = MakeConfig(name);
        config->SetAssignment(1, 0, name[0]);
        manager.StoreConfig(name, *config);
    }
    manager.SetCurrentConfig("B");
    const std::string path = folder / "export.midi";
    WriteFile(path, "an older export the user chose to overwrite");
    ASSERT_TRUE(manager.ExportCurrentConfig(path));
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("<defaultmidiconfig name=\"B\"/>"), std::string::npos);
    EXPECT_EQ(text.find("name=\"A\""), std::string::npos);
    EXPECT_EQ(FilesIn(folder.Path()), 1u) << "no temporary file left behind";

    TestMidiManager other;
    other.StoreConfig("Z", *MakeConfig("Z"));
    other.SetCurrentConfig("Z");
    // Counting from here leaves out the store and switch above. The import both adds B and selects
    // it, yet must raise one notice, not one for each step.
    const int notices = other.mNotices;
    ASSERT_TRUE(other.LoadMIDIConfigsFromFile(path));
    EXPECT_EQ(other.GetConfigNames(), (std::vector<std::string>{"Z", "B"}));
    EXPECT_EQ(other.GetCurrentConfigName(), "B");
    EXPECT_EQ(other.mNotices, notices + 1) << "an import is announced once";

    TestMidiManager empty;
    const std::string nothing = folder / "nothing.xml";
    ASSERT_TRUE(empty.SaveMIDIConfigs(nothing, ""));
    EXPECT_EQ(ReadFile(nothing), MidiFile("\t<defaultmidiconfig name=\"\"/>\n"));
}

TEST(MidiConfigFiles, AFailedSaveLeavesTheOldFileWhole)
{
    TempFolder folder;
    TestMidiManager manager;
    manager.StoreConfig("A", *MakeConfig("A"));
    TarnixTest::LogCapture log;

    // The target cannot be replaced (it is a folder): the temporary file goes, the target stays.
    const std::string target = folder / "taken";
    // A folder with something in it stands at the target path, so putting a file there must fail.
    // FilesIn counts neither folders nor what lies inside them, so its 0 means that no temporary
    // file is left beside the target.
    WriteFile(target + "/inside.txt", "keep");
    EXPECT_FALSE(manager.SaveMIDIConfigs(target, ""));
    EXPECT_EQ(ReadFile(target + "/inside.txt"), "keep");
    EXPECT_EQ(FilesIn(folder.Path()), 0u);
    EXPECT_TRUE(
        log.Contains("[ Meridane::JuceMeridaneLib::MidiConfigManager::SaveMIDIConfigs ]  Failed to "
                     "save midi config pref on file " +
                     target));

    // A folder that cannot be created (a file stands in its way).
    WriteFile(folder / "file", "x");
    // The path would have to pass through a plain file. The save must fail there and must not
    // remove that file to make room.
    EXPECT_FALSE(manager.SaveMIDIConfigs(folder / "file/sub/config.xml", ""));
    EXPECT_EQ(ReadFile(folder / "file"), "x");
}

TEST(MidiConfigFiles, AUserFileThatFailedToLoadIsNeverOverwritten)
{
    TempFolder root;
    const std::string resources = root / "p/resources";
    const std::string userFile = MidiConfigFiles::UserFilePath(resources);
    // The midiconfig element is never closed, so nothing can be read from the file, but its text
    // still holds the user's assignment. Saving over it would lose that for good.
    const std::string corrupt = MidiFile(
        "<midiconfig name=\"Mine\"><assignment controller=\"1\" channel=\"0\" paramid=\"4\"/>");
    WriteFile(userFile, corrupt);
    WriteFile(MidiConfigFiles::FactoryFilePath(resources),
              MidiFile("<midiconfig name=\"F\"/><defaultmidiconfig name=\"F\"/>"));

    TestMidiManager manager;
    TarnixTest::LogCapture log;
    // False here reports the user file; the factory configurations were read first and stay
    // usable. A caller must not take it to mean that nothing was loaded.
    EXPECT_FALSE(manager.LoadStartupConfigs(resources));
    EXPECT_EQ(manager.GetCurrentConfigName(), "F") << "the factory file still counts";
    manager.SetMIDICCAssigned(8, 8, 0);
    EXPECT_FALSE(manager.SaveMIDIConfigs(userFile, ""));
    // This path comes down to p/tmp/plugin.prefmidi.xml, so the block has to compare resolved
    // paths, not their text.
    EXPECT_FALSE(manager.SaveMIDIConfigs(root / "p/resources/../tmp/./plugin.prefmidi.xml", ""))
        << "the same file by another path";
    EXPECT_EQ(ReadFile(userFile), corrupt);
    EXPECT_TRUE(log.Contains("the file did not load and is kept as it is"));
    EXPECT_TRUE(manager.SaveMIDIConfigs(root / "p/elsewhere.xml", "")) << "other files are written";

    // Once the user has repaired it and it reads, it may be written again.
    WriteFile(userFile, MidiFile("<midiconfig name=\"Mine\"/><defaultmidiconfig name=\"Mine\"/>"));
    // A successful load of the same path lifts the block. It adds Mine and keeps F, so the next
    // save writes both, and the parameter 8 learned into F earlier reaches the file.
    ASSERT_TRUE(manager.LoadMIDIConfigsFromFile(userFile));
    EXPECT_TRUE(manager.SaveMIDIConfigs(userFile, ""));
    EXPECT_NE(ReadFile(userFile).find("paramid=\"8\""), std::string::npos);
}
