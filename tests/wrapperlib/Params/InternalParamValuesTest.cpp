/*
 * Checks the store that holds the current values of an instrument's internal parameters. Init
 * copies the defaults out of the descriptors, after which reads and writes use ids with bit 31 set
 * and the position in the low bits. Each value's buffer size is fixed by its default, and a write
 * is accepted or refused against that size. Reads and writes treat bad ids differently, and the
 * tests keep that difference in place.
 */
#include "wrapperlib/Params/InternalParamValues.h"

#include "wrapperlib/Params/InstrumentParamDesc.h"

#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace Meridane::WrapperLib;
using TarnixTest::LogCapture;

namespace {

// An instrument whose internal parameters are: 0 a float 0.25, 1 a 256-byte block of 0x11,
// 2..5 floats at their 0.5 default.
void FillInstrument(InstrumentParamDesc& instrument)
{
    // The order of the additions decides the ids: this one becomes 0x80000000, the block
    // 0x80000001.
    ParameterDescriptor floatParam;
    floatParam.mName = "Float";
    floatParam.mData.SetFloat(0.25f);
    instrument.AddInternalDescriptor(floatParam);

    ParameterDescriptor dataParam;
    dataParam.mName = "Block";
    const std::vector<unsigned char> block(256, 0x11);
    // The vector ends with this function, yet tests read the default afterwards, so the value has
    // to hold its own copy of the bytes.
    dataParam.mData.SetData(block.data(), 256);
    instrument.AddInternalDescriptor(dataParam);

    for (int i = 2; i < 6; ++i)
    {
        ParameterDescriptor other;
        other.mName = "P" + std::to_string(i);
        instrument.AddInternalDescriptor(other);
    }
}

// Copies the whole buffer, including padding after a short write, so the result stays valid when
// the store changes.
std::vector<unsigned char> BytesOf(const ParamValue& value)
{
    const void* data = nullptr;
    int32_t size = 0;
    value.GetData(data, size);
    const auto* begin = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(begin, begin + size);
}

}  // namespace

TEST(InternalParamValues, InitCopiesTheDefaults)
{
    InstrumentParamDesc instrument;
    FillInstrument(instrument);
    InternalParamValues store;
    EXPECT_FALSE(store.IsInitialized());
    EXPECT_TRUE(store.Init(instrument));
    EXPECT_TRUE(store.IsInitialized());
    ASSERT_EQ(store.GetSize(), 6u);
    EXPECT_EQ(store.GetValue(0x80000000u)->GetFloat(), 0.25f);
    EXPECT_EQ(store.GetValue(0x80000005u)->GetFloat(), 0.5f);
    EXPECT_EQ(BytesOf(*store.GetValue(0x80000001u)), std::vector<unsigned char>(256, 0x11));
    // Six parameters occupy positions 0 to 5; reading one past the end gives null.
    EXPECT_EQ(store.GetValue(0x80000006u), nullptr);

    // The store owns its own blocks: writing it leaves the descriptor's default alone.
    const unsigned char one = 1;
    ASSERT_TRUE(store.SetValue(0x80000001u, 1, &one));
    EXPECT_EQ(BytesOf(instrument.GetDescriptor(0x80000001u).mData)[0], 0x11);

    store.Clear();
    EXPECT_FALSE(store.IsInitialized());
    EXPECT_EQ(store.GetValue(0x80000000u), nullptr);
    // A cleared store can be filled again. The block's first byte is back to 0x11, so the earlier
    // write of 1 is gone.
    store.Init(instrument);
    EXPECT_EQ(BytesOf(*store.GetValue(0x80000001u))[0], 0x11);

    InstrumentParamDesc empty;
    InternalParamValues emptyStore;
    // Having no internal parameters still counts as initialized, so that state cannot be derived
    // from the size.
    EXPECT_TRUE(emptyStore.Init(empty));
    EXPECT_TRUE(emptyStore.IsInitialized());
    EXPECT_EQ(emptyStore.GetValue(0x80000000u), nullptr);
}

TEST(InternalParamValues, IdWithoutInternalBitIsLogged)
{
    InstrumentParamDesc instrument;
    FillInstrument(instrument);
    InternalParamValues store;
    store.Init(instrument);

    LogCapture log;
    // A read without bit 31 stops at null after logging, although position 5 exists.
    EXPECT_EQ(store.GetValue(5), nullptr);
    EXPECT_TRUE(log.Contains("assert fail  => InternalParamIds::IsInternalParam(inParamId)"))
        << log.Text();
    EXPECT_TRUE(log.Contains("not internal param id")) << log.Text();

    // A write goes on with the low 31 bits after the log.
    const float value = 0.75f;
    EXPECT_TRUE(store.SetValue(5, 4, &value));
    EXPECT_EQ(store.GetValue(0x80000005u)->GetFloat(), 0.75f);
    // Past the end a write throws, while a read of the same id returns null.
    EXPECT_THROW(store.SetValue(0x80000006u, 4, &value), std::out_of_range);
}

TEST(InternalParamValues, WritesFollowTheStoreRule)
{
    const std::vector<unsigned char> bytes(300, 0x5A);
    // The expected block after a 100-byte write: 100 bytes of 0x5A, then 156 zeros. The rest is
    // cleared and does not keep the default's 0x11.
    std::vector<unsigned char> padded(256, 0);
    std::fill(padded.begin(), padded.begin() + 100, 0x5A);
    // Differs from the default of 0.25, so a successful write can be told from none.
    const float quarter = 0.125f;
    const double eightBytes = 1.0;

    struct Row
    {
        const char* what;
        uint32_t id;
        int32_t size;
        const void* data;
        bool result;
        std::vector<const char*> logs;
    };
    // The limit is the size of the stored value: 4 bytes for the float, 256 for the block. So 8 is
    // refused on the first, while on the second 100 passes and 300 does not.
    const Row rows[] = {
        {"float, 4 bytes", 0x80000000u, 4, &quarter, true, {}},
        {"float, 8 bytes",
         0x80000000u,
         8,
         &eightBytes,
         false,
         {"static_cast<int>(value.GetDataSize()) >= inDataByteSize", "datasize should be 4"}},
        {"data, 100 of 256 bytes", 0x80000001u, 100, bytes.data(), true, {}},
        {"data, 300 bytes",
         0x80000001u,
         300,
         bytes.data(),
         false,
         {"static_cast<int>(value.GetDataSize()) >= inDataByteSize",
          "param value : data copied is bigger than the buffer size ", "mDataByteSize = 256",
          "inDataSize = 300"}},
        {"null data", 0x80000001u, 4, nullptr, false, {"inData != nullptr"}},
    };
    for (const Row& row : rows)
    {
        // A fresh store for each row keeps one write from affecting the next.
        InstrumentParamDesc instrument;
        FillInstrument(instrument);
        InternalParamValues store;
        store.Init(instrument);

        LogCapture log;
        EXPECT_EQ(store.SetValue(row.id, row.size, row.data), row.result) << row.what;
        for (const char* text : row.logs)
            EXPECT_TRUE(log.Contains(text)) << row.what << ": " << text << "\n" << log.Text();
        if (row.logs.empty())
        {
            EXPECT_TRUE(log.Text().empty()) << row.what << "\n" << log.Text();
        }
    }

    InstrumentParamDesc instrument;
    FillInstrument(instrument);
    InternalParamValues store;
    store.Init(instrument);
    ASSERT_TRUE(store.SetValue(0x80000000u, 4, &quarter));
    ASSERT_FALSE(store.SetValue(0x80000000u, 8, &eightBytes));
    EXPECT_EQ(store.GetValue(0x80000000u)->GetFloat(), 0.125f);  // a refused write changes nothing
    ASSERT_TRUE(store.SetValue(0x80000001u, 100, bytes.data()));
    ASSERT_FALSE(store.SetValue(0x80000001u, 300, bytes.data()));
    // The refused 300-byte write must leave the result of the 100-byte write intact, not a partly
    // copied block.
    EXPECT_EQ(BytesOf(*store.GetValue(0x80000001u)), padded);
    EXPECT_EQ(store.GetValue(0x80000001u)->GetType(), ParamValue::kType_Data);
}
