// The factory's records field by field, the class ids in the platform's byte order, and the
// cutting of texts longer than their fields.
#include "wrapperlib/VST3/PluginFactoryRecords.h"

#include "wrapperlib/Constants/PluginClassIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Meridane::WrapperLib;
using Steinberg::FUID;
using Steinberg::PClassInfo;
using Steinberg::PClassInfo2;

namespace {

// The field's text, and whether everything after its terminator is zero.
std::string Field(const char* field, size_t width, bool& padded)
{
    // strnlen stops at the width, so a field without a terminator is read safely and gives length
    // == width, which counts as not padded. For "ab" in 8 bytes the length is 2 and bytes 2 to 7
    // must be zero.
    const size_t length = strnlen(field, width);
    padded = length < width;
    for (size_t i = length; i < width; ++i)
        padded = padded && field[i] == 0;
    return std::string(field, length);
}

}  // namespace

TEST(PluginFactoryRecords, FactoryRecord)
{
    const Steinberg::PFactoryInfo& info = GetFactoryRecord();
    bool padded = false;
    EXPECT_EQ(Field(info.vendor, sizeof(info.vendor), padded), "Meridane");
    EXPECT_TRUE(padded);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(Field(info.email, sizeof(info.email), padded).rfind("mailto:", 0), 0u);
    EXPECT_TRUE(padded);
    EXPECT_FALSE(Field(info.url, sizeof(info.url), padded).empty());
    EXPECT_EQ(info.flags, Steinberg::PFactoryInfo::kUnicode);
    // The same address means that callers share one record and may keep the reference.
    EXPECT_EQ(&GetFactoryRecord(), &info) << "built once";
}

TEST(PluginFactoryRecords, ClassRecords)
{
    struct Row
    {
        const PClassInfo2& record;
        const FUID& id;
        const char* category;
        uint32_t flags;
        const char* subCategories;
    };
    // Both classes share the name, version and SDK texts checked in the loop. Only the id,
    // category, flags and subcategories differ, and the controller has neither flags nor
    // subcategories.
    const Row rows[] = {
        {GetProcessorClassRecord(), kVst3ProcessorUID, "Audio Module Class",
         Steinberg::Vst::kDistributable, "Instrument|Synth"},
        {GetControllerClassRecord(), kVst3ControllerUID, "Component Controller Class", 0, ""},
    };
    for (const Row& row : rows)
    {
        const PClassInfo2& info = row.record;
        bool padded = false;
        EXPECT_EQ(FUID::fromTUID(info.cid), row.id);
        EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ(Field(info.category, sizeof(info.category), padded), row.category);
        EXPECT_TRUE(padded);
        EXPECT_EQ(Field(info.name, sizeof(info.name), padded), "Tarnix3");
        EXPECT_TRUE(padded);
        EXPECT_EQ(info.classFlags, row.flags);
        EXPECT_EQ(Field(info.subCategories, sizeof(info.subCategories), padded), row.subCategories);
        EXPECT_TRUE(padded);
        // In VST 3 a class may name a vendor that overrides the factory's. Leaving it empty lets
        // the factory record's vendor apply.
        EXPECT_EQ(Field(info.vendor, sizeof(info.vendor), padded), "");
        EXPECT_TRUE(padded) << "an empty field is all zeros";
        EXPECT_EQ(Field(info.version, sizeof(info.version), padded), "3.0.4.1069");
        EXPECT_TRUE(padded);
        EXPECT_EQ(Field(info.sdkVersion, sizeof(info.sdkVersion), padded), "VST 3.5.2");
        EXPECT_TRUE(padded);
    }
}

TEST(PluginFactoryRecords, ClassIdsAreTheFourWordsInThePlatformOrder)
{
    const PClassInfo2& processor = GetProcessorClassRecord();
    // The id goes through FUID for the word checks, while the memcmp calls look at the raw bytes.
    // The cid has no terminator, so it can't be compared as a string.
    const FUID id = FUID::fromTUID(processor.cid);
    EXPECT_EQ(id.getLong1(), 0x4D657269u);  // 'Meri'
    EXPECT_EQ(id.getLong2(), 0x514C554Du);  // 'QLUM'
    EXPECT_EQ(id.getLong3(), 0x54525833u);  // 'TRX3'
    EXPECT_EQ(id.getLong4(), 0x50726F63u);  // 'Proc'
    // On Linux the SDK lays every word out most significant byte first, so the 16 bytes spell
    // the four words.
    EXPECT_EQ(std::memcmp(processor.cid, "MeriQLUMTRX3Proc", 16), 0);
    EXPECT_EQ(std::memcmp(GetControllerClassRecord().cid, "MeriQLUMTRX3Ctrl", 16), 0);
    // The VST2 id is the third word of the processor's id, so changing that word changes the
    // plug-in's identity in both formats.
    EXPECT_EQ(kVst2UniqueId, static_cast<int32_t>(id.getLong3()));
}

TEST(PluginFactoryRecords, LongTextsAreCutToKeepTheTerminator)
{
    char field[8];
    // The filler makes a missing terminator or a byte left unwritten show up in the checks.
    std::memset(field, 'x', sizeof(field));
    CopyRecordText(field, sizeof(field), "Instrument|Synth");
    // The 16 characters don't fit into 8 bytes: the first 7 are kept and the last byte is the
    // terminator.
    EXPECT_EQ(std::string(field), "Instrum");
    CopyRecordText(field, sizeof(field), "ab");
    bool padded = false;
    // The field still held "Instrum" before this copy, so the padding check proves that the copy
    // clears the rest and not just one byte after "ab".
    EXPECT_EQ(Field(field, sizeof(field), padded), "ab");
    EXPECT_TRUE(padded);
}
