/*
 * Pins how four letters are packed into a 32-bit word and which four words make up the processor
 * and controller class ids, which differ only in the last.
 */
#include "wrapperlib/Constants/PluginClassIds.h"

#include <gtest/gtest.h>

using namespace Meridane::WrapperLib;

TEST(PluginClassIds, FourCharWordPutsTheFirstLetterInTheTopByte)
{
    // M, e, r and i are 0x4D, 0x65, 0x72 and 0x69, read from the top byte down.
    EXPECT_EQ(MakeFourCharWord("Meri"), 0x4D657269u);
    EXPECT_EQ(MakeFourCharWord("TRX3"), 0x54525833u);
}

TEST(PluginClassIds, IdsAreBuiltFromTheirFourWords)
{
    struct Row
    {
        const Steinberg::FUID& id;
        uint32_t words[4];
    };
    const Row rows[] = {
        {kVst3ProcessorUID,
         {0x4D657269u /*Meri*/, 0x514C554Du /*QLUM*/, 0x54525833u /*TRX3*/, 0x50726F63u /*Proc*/}},
        {kVst3ControllerUID, {0x4D657269u, 0x514C554Du, 0x54525833u, 0x4374726Cu /*Ctrl*/}},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.id.getLong1(), row.words[0]);
        EXPECT_EQ(row.id.getLong2(), row.words[1]);
        EXPECT_EQ(row.id.getLong3(), row.words[2]);
        EXPECT_EQ(row.id.getLong4(), row.words[3]);
    }
    // A host looking classes up by id tells the two apart.
    EXPECT_NE(kVst3ProcessorUID, kVst3ControllerUID);
    // The id must survive a trip through its raw 16-byte form.
    EXPECT_EQ(Steinberg::FUID::fromTUID(kVst3ProcessorUID.toTUID()), kVst3ProcessorUID);
}
