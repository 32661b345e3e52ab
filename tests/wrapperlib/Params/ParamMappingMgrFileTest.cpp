// The mapping description reader: block repetition and names, family attributes, the three
// page kinds, and every refusal with its log line (the families read before it stay).
#include "wrapperlib/Params/ParamMappingMgr.h"

#include "basictools/LogTestSupport.h"
#include "basictools/resources/Resources.h"
#include "wrapperlib/Controller/IParamManager.h"
#include "wrapperlib/LogCapture.h"
#include "wrapperlib/Params/InstrumentParamDescProxy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using Meridane::WrapperLib::IParamListener;
using Meridane::WrapperLib::MappingFamily;
using Meridane::WrapperLib::ParamID;
using Meridane::WrapperLib::ParamInterface;
using Meridane::WrapperLib::ParamMappingMgr;
using Meridane::WrapperLib::ParamValue;

namespace {

// The reader needs no parameter.
class NoParams : public Meridane::WrapperLib::IParamManager
{
public:
    Meridane::JuceMeridaneLib::IMidiAssignmentManager* GetMidiAssignmentManager() override
    {
        return nullptr;
    }
    void SetLastSelectedParameterId(int32_t, bool,
                                    Meridane::JuceMeridaneLib::SmartComponent*) override
    {
    }
    void BeginEdit(int32_t, ParamID) override {}
    void EndEdit(int32_t, ParamID) override {}
    bool SetParamFromX(int32_t, ParamID, const ParamValue&) override { return false; }
    void SetParamTitle(ParamID, const std::string&) override {}
    uint32_t AddParamListener(ParamID, IParamListener*) override { return 8; }
    void RemoveParamListener(ParamID, IParamListener*) override {}
    // Throws where GetInternalParam returns null, so a parameter lookup made during a load could
    // not pass for a parameter that was found.
    ParamInterface* GetParam(ParamID) override { throw std::out_of_range("none"); }
    ParamInterface* GetInternalParam(int32_t) override { return nullptr; }
};

// Each test gets its own instance, and so its own temporary folder and a manager without families.
// The Resources singleton is the link between the two halves: Load writes the text into the
// folder, and LoadConfig finds it because the singleton names that same folder.
class MappingFileTest : public ::testing::Test
{
protected:
    // The folder is set only once mMgr has been built. That is early enough, because the
    // description is read in LoadConfig and not in the manager's constructor.
    MappingFileTest() : mProxy(3), mMgr(mParams, mProxy)
    {
        Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(
            mFolder.Path());
    }
    // The destructor body runs before the members are destroyed, so the singleton goes while
    // mFolder still exists. Without this the folder of a finished test would stay set in a
    // process-wide object.
    ~MappingFileTest() override { Meridane::CSingleton<Meridane::Resources>::DestroyInstance(); }

    // Replaces the whole description and returns the result of LoadConfig, so a test can load
    // several texts one after the other.
    bool Load(const std::string& inText)
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // LoadConfig opens the file. A named stream would still hold the text in its buffer at
        // that point. Binary mode keeps the line ends as they stand in the text.
        std::ofstream(mPath, std::ios::binary | std::ios::trunc) << inText;
        return mMgr.LoadConfig();
    }
    // Keeps the order of GetFamilies, so a comparison with a list checks the reading order as well
    // as the names.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const MappingFamily& family : mMgr.GetFamilies())
            names.push_back(family.mName);
        return names;
    }

    // Members are built in the order of their declaration: mPath needs mFolder, and mMgr is given
    // mParams and mProxy. Moving one above what it needs would use an object that does not exist
    // yet.
    TarnixTest::TempFolder mFolder;
    // The file name has to be the one LoadConfig looks for in the resources folder; the log lines
    // checked further down show the same name.
    std::string mPath = mFolder / "mapping.pref.xml";
    NoParams mParams;
    Meridane::WrapperLib::InstrumentParamDescProxy mProxy;
    ParamMappingMgr mMgr;
};

}  // namespace

TEST_F(MappingFileTest, BlocksRepeatTheirChildrenUnderNumberedPrefixes)
{
    // A block adds its name, a number counted from 1 if it repeats more than once, and an
    // underscore. So M with nbblock 2 gives M1_D and M2_D, N with 1 gives N_E, and Z with 0 gives
    // no family. Nested blocks multiply with the inner one running fastest: O and P, both 2, make
    // four names from O1_P1_Q to O2_P2_Q. An empty param name leaves the block name alone, without
    // the underscore: R.
    ASSERT_TRUE(Load(R"(<?xml version="1.0"?>
<rootnode>
  <block name="M" nbblock="2"> <param name="D" dest_slot="0"><dest name="a"/></param> </block>
  <block name="N" nbblock="1"> <param name="E" dest_slot="any"><dest name="a"/></param> </block>
  <block name="Z" nbblock="0"> <param name="F" dest_slot="current"><dest name="a"/></param> </block>
  <block name="O" nbblock="2"> <block name="P" nbblock="2">
    <param name="Q" dest_slot="current"><dest name="a"/></param> </block> </block>
  <block name="R" nbblock="1"> <param name="" dest_slot="2"><dest name="a"/></param> </block>
  <comment name="skipped"/>
  <param name="Top" dest_slot="current"><dest name="a"/></param>
</rootnode>)"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"M1_D", "M2_D", "N_E", "O1_P1_Q", "O1_P2_Q",
                                                 "O2_P1_Q", "O2_P2_Q", "R", "Top"}));
    // In the order of the names above: "current" is stored as -1, "any" as -2, and a number as
    // itself. The repeats of a block share the value of their param, hence 0 twice for M and -1
    // four times for O and P.
    const std::vector<int32_t> destSlots = {0, 0, -2, -1, -1, -1, -1, 2, -1};
    for (std::size_t i = 0; i < destSlots.size(); ++i)
        EXPECT_EQ(mMgr.GetFamilies()[i].mDestSlot, destSlots[i]) << Names()[i];
}

TEST_F(MappingFileTest, FamilyAttributesAndThePageKinds)
{
    // The child elements choose the page kind: dest directly below param gives a single page,
    // instrument one page per instrument, slot one page per slot.
    ASSERT_TRUE(Load(R"(<rootnode>
  <param name="Plain" dest_slot="current" default_mapping="0" allow_empty="0" prefix_slot0="A " prefix_slot2="C ">
    <dest name="x"/> <dest name="y" selectable="0"/> <other/> <dest name="z" selectable="1"/>
  </param>
  <param name="ByInstrument" dest_slot="0">
    <instrument name="Tarnix"> <dest name="first"/> </instrument>
    <instrument name="Corvale"> <dest name="player"/> </instrument>
    <instrument name="Tarnix"> <dest name="second"/> <dest name="third"/> </instrument>
  </param>
  <param name="BySlot" dest_slot="current">
    <slot id="2"> <dest name="two"/> </slot>
    <slot id="0"> <dest name="zero"/> </slot>
  </param>
</rootnode>)"));
    ASSERT_EQ(mMgr.GetFamilies().size(), 3u);
    const MappingFamily& plain = mMgr.GetFamilies()[0];
    EXPECT_EQ(plain.mPageKind, MappingFamily::kSinglePage);
    EXPECT_FALSE(plain.mDefaultMapping);
    EXPECT_FALSE(plain.mAllowEmpty);
    // A slot without a prefix attribute keeps an empty prefix in its own place, so the prefix of
    // slot 2 does not move down to index 1.
    EXPECT_EQ(plain.mSlotPrefixes, (std::array<std::string, 3>{"A ", "", "C "}));
    ASSERT_EQ(plain.mPages.size(), 1u);
    // The element that is not a dest is skipped without failing the load, so z follows y directly
    // at index 2.
    ASSERT_EQ(plain.mPages[0].size(), 3u);
    EXPECT_EQ(plain.mPages[0][1].mName, "y");
    EXPECT_FALSE(plain.mPages[0][1].mSelectable);
    EXPECT_TRUE(plain.mPages[0][2].mSelectable);

    const MappingFamily& instruments = mMgr.GetFamilies()[1];
    EXPECT_EQ(instruments.mPageKind, MappingFamily::kPerInstrument);
    // Neither attribute is written for this family: both count as true when absent, and only an
    // explicit 0 turned them off above.
    EXPECT_TRUE(instruments.mDefaultMapping);
    EXPECT_TRUE(instruments.mAllowEmpty);
    ASSERT_EQ(instruments.mPages.size(), 20u);
    ASSERT_EQ(instruments.mPages[3].size(), 2u) << "the later Tarnix page replaces the first";
    EXPECT_EQ(instruments.mPages[3][0].mName, "second");
    // Pages are indexed by instrument, not by their order in the file: Corvale comes second in the
    // text but has page 1, while Tarnix has page 3. An instrument that is not listed, such as 2,
    // keeps an empty page.
    EXPECT_EQ(instruments.mPages[1][0].mName, "player");
    EXPECT_TRUE(instruments.mPages[2].empty());

    const MappingFamily& slots = mMgr.GetFamilies()[2];
    EXPECT_EQ(slots.mPageKind, MappingFamily::kPerSlot);
    ASSERT_EQ(slots.mPages.size(), 3u);
    // The id is the page index. Slot 2 is written first and still lands in page 2, and the id 1
    // that is left out gives an empty page between the two.
    EXPECT_EQ(slots.mPages[0][0].mName, "zero");
    EXPECT_TRUE(slots.mPages[1].empty());
    EXPECT_EQ(slots.mPages[2][0].mName, "two");
}

// Each refusal: the result is false, the log says why, and the families read before stay.
TEST_F(MappingFileTest, RefusalsAreLoggedAndKeepWhatWasRead)
{
    // The refused element stands between these two families. The first must survive the refusal,
    // and the second must never be reached.
    const std::string before = R"(<param name="Kept" dest_slot="current"><dest name="a"/></param>)";
    const std::string after = R"(<param name="After" dest_slot="current"><dest name="a"/></param>)";
    // The two huge numbers fit into 32 unsigned bits (4000000000 is below 4294967295), so it is
    // the limit check that refuses them and not the number conversion. A word such as "two" fails
    // earlier, in the conversion itself.
    const struct
    {
        const char* name;
        std::string element;
        std::string logged;
    } cases[] = {
        {"two kinds",
         R"(<param name="X" dest_slot="0"><instrument name="Tarnix"><dest name="a"/></instrument><dest name="b"/></param>)",
         "mapping file: 'param' node must have either 'instrument' or 'slot' or "
         "'default_param_name' as children"},
        {"no kind", R"(<param name="X" dest_slot="0"/>)", "'param' node must have either"},
        {"bad instrument",
         R"(<param name="X" dest_slot="0"><instrument name="Nope"><dest name="a"/></instrument></param>)",
         "[XML] Mapping : bad instrument name found : Nope"},
        {"empty instrument", R"(<param name="X" dest_slot="0"><instrument name="Tarnix"/></param>)",
         "[XML] Mapping : instrument Tarnix not found."},
        {"empty slot",
         R"(<param name="X" dest_slot="0"><slot id="0"><dest name="a"/></slot><slot id="1"/></param>)",
         ""},
        {"no name", R"(<param dest_slot="0"><dest name="a"/></param>)",
         " : Attribute (name) required not defined"},
        {"no dest name", R"(<param name="X" dest_slot="0"><dest/></param>)",
         " : Attribute (name) required not defined"},
        {"no dest slot", R"(<param name="X"><dest name="a"/></param>)",
         " : Attribute (dest_slot) required not defined"},
        {"no nbblock",
         R"(<block name="B"><param name="X" dest_slot="0"><dest name="a"/></param></block>)",
         " : Attribute (nbblock) required not defined"},
        {"bad boolean",
         R"(<param name="X" dest_slot="0" allow_empty="yes"><dest name="a"/></param>)",
         " : Invalid argument for attribute allow_empty in node param: required 0 or 1"},
        {"bad selectable",
         R"(<param name="X" dest_slot="0"><dest name="a" selectable="true"/></param>)",
         " : Invalid argument for attribute selectable in node dest: required 0 or 1"},
        {"bad nbblock",
         R"(<block name="B" nbblock="two"><param name="X" dest_slot="0"><dest name="a"/></param></block>)",
         " : invalid stoul argument"},
        {"bad dest slot", R"(<param name="X" dest_slot="some"><dest name="a"/></param>)",
         " : invalid stoi argument"},
        {"huge nbblock",
         R"(<block name="B" nbblock="4000000000"><param name="X" dest_slot="0"><dest name="a"/></param></block>)",
         " : nbblock 4000000000 beyond 1024"},
        {"huge slot id",
         R"(<param name="X" dest_slot="0"><slot id="4000000000"><dest name="a"/></slot></param>)",
         " : slot id 4000000000 beyond 63"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new manager for each case: the family found at the front then comes from this load and
        // not from the case before.
        ParamMappingMgr manager(mParams, mProxy);
        std::ofstream(mPath, std::ios::binary | std::ios::trunc)
            << "<rootnode>" << before << c.element << after << "</rootnode>";
        // Opened inside the loop, so a message logged by an earlier case cannot satisfy this one.
        TarnixTest::LogCapture log;
        EXPECT_FALSE(manager.LoadConfig());
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        // Has to stop the test here, because front and back on an empty vector are undefined.
        ASSERT_FALSE(manager.GetFamilies().empty());
        EXPECT_EQ(manager.GetFamilies().front().mName, "Kept");
        // Only the absence of After is checked, since the last family may be Kept itself or one
        // that was added before its element was refused.
        EXPECT_NE(manager.GetFamilies().back().mName, "After") << "reading stops at the refusal";
        // True when the text starts with " : ", which marks the cases reported through the common
        // parse error line. For these the whole line is checked, with the file path in front of
        // the reason; the others have a message of their own.
        if (c.logged.rfind(" : ", 0) == 0)
        {
            EXPECT_TRUE(log.Contains("[XML] Error on parse mapping file " + mFolder.Path() +
                                     "//mapping.pref.xml" + c.logged))
                << log.Text();
        }
    }
}

TEST_F(MappingFileTest, AMissingEmptyOrRootlessFileIsLogged)
{
    TarnixTest::ScopedLogConfig config("parameters info\n");
    {
        TarnixTest::LogCapture log;
        // Must stay ahead of the calls to Load, as the folder holds no description until the first
        // of them writes one.
        EXPECT_FALSE(mMgr.LoadConfig());
        EXPECT_TRUE(log.Contains(" Cannot open file : " + mFolder.Path() + "//mapping.pref.xml"))
            << log.Text();
        EXPECT_TRUE(log.Contains(" Error on opening mapping XML file : ")) << log.Text();
        EXPECT_TRUE(log.Contains("ParamMappingMgr::LoadConfig ]")) << log.Text();
    }
    {
        TarnixTest::LogCapture log;
        // An empty file can be opened, so it fails in the parser and gives the parse error line
        // instead of the opening messages.
        EXPECT_FALSE(Load(""));
        EXPECT_TRUE(log.Contains("[XML] Error on parse mapping file " + mFolder.Path() +
                                 "//mapping.pref.xml : invalid string position"))
            << log.Text();
    }
    {
        TarnixTest::LogCapture log;
        // The param in here is valid, so the load is refused for the name of the root element
        // alone. It shares the opening error with the missing file, but not the line saying that
        // the file cannot be opened.
        EXPECT_FALSE(
            Load("<other><param name=\"X\" dest_slot=\"0\"><dest name=\"a\"/></param></other>"));
        EXPECT_TRUE(log.Contains(" Error on opening mapping XML file : ")) << log.Text();
        EXPECT_FALSE(log.Contains(" Cannot open file : "));
    }
    // The same manager went through all three failures, so none of them left a family behind.
    EXPECT_TRUE(mMgr.GetFamilies().empty());
}

TEST(MappingNames, StripTrailingDigits)
{
    // Only the run of digits at the very end goes: "A1B2" loses the 2 and keeps the 1. A name made
    // of digits alone stays whole, so "123" does not become an empty stem.
    const std::pair<const char*, const char*> cases[] = {{"Cutoff12", "Cutoff"},
                                                         {"Macro1Target1", "Macro1Target"},
                                                         {"123", "123"},
                                                         {"", ""},
                                                         {"A1B2", "A1B"},
                                                         {"Plain", "Plain"},
                                                         {"__Mapped__0", "__Mapped__"}};
    for (const auto& [name, stem] : cases)
        EXPECT_EQ(ParamMappingMgr::StripTrailingDigits(name), stem) << name;
}
