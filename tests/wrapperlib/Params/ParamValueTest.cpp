/*
 * Pins how a value that is either one float or a block of bytes behaves when its kind changes,
 * when it is copied or compared, and when raw bytes are written into it. MakeData builds a data
 * value and BytesOf reads either kind back as bytes, so expectations can compare whole vectors. A
 * refused call is checked from both sides, by the unchanged value and by what LogCapture gathered,
 * so the capture is opened before the call under test.
 */
#include "wrapperlib/Params/ParamValue.h"

#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using Meridane::WrapperLib::ParamValue;
using TarnixTest::LogCapture;

namespace {

// The vector dies on return, so tests that use the result depend on SetData having copied the
// bytes into the value.
ParamValue MakeData(std::vector<unsigned char> bytes)
{
    ParamValue value;
    value.SetData(bytes.data(), static_cast<int32_t>(bytes.size()));
    return value;
}

// The bytes are copied out, so the result can still be compared after the value changes. A float
// value works too and yields its four bytes.
std::vector<unsigned char> BytesOf(const ParamValue& value)
{
    const void* data = nullptr;
    int32_t size = -1;
    value.GetData(data, size);
    const auto* begin = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(begin, begin + size);
}

}  // namespace

TEST(ParamValue, NewValueIsFloatZero)
{
    const ParamValue value;
    EXPECT_EQ(value.GetType(), ParamValue::kType_Float);
    EXPECT_EQ(value.GetDataSize(), 4u);
    EXPECT_EQ(value.GetFloat(), 0.0f);
}

TEST(ParamValue, KindChangesBetweenFloatAndData)
{
    ParamValue value;
    // A null source with a positive size is accepted here and gives a zero-filled block, whereas
    // Set refuses a null source, as the table in SetStoreRule shows.
    value.SetData(nullptr, 16);
    EXPECT_EQ(value.GetType(), ParamValue::kType_Data);
    EXPECT_EQ(value.GetDataSize(), 16u);
    EXPECT_EQ(BytesOf(value), std::vector<unsigned char>(16, 0));
    {
        // The inner scope ends this capture before the second one opens, so text from the
        // wrong-kind read can't satisfy the later check.
        LogCapture log;
        EXPECT_EQ(value.GetFloat(), 0.0f);  // wrong kind: logged, neutral result
        EXPECT_TRUE(log.Contains("assert fail  => false")) << log.Text();
        EXPECT_TRUE(log.Contains("type is wrong")) << log.Text();
    }

    value.SetFloat(0.25f);
    EXPECT_EQ(value.GetType(), ParamValue::kType_Float);
    EXPECT_EQ(value.GetDataSize(), 4u);
    EXPECT_EQ(value.GetFloat(), 0.25f);
    const std::vector<unsigned char> floatBytes = BytesOf(value);
    float readBack = 0.0f;
    std::memcpy(&readBack, floatBytes.data(), sizeof(float));
    EXPECT_EQ(readBack, 0.25f);

    // A negative size is refused and leaves the value alone.
    LogCapture log;
    value.SetData(nullptr, -1);
    EXPECT_TRUE(log.Contains("param value : negative data size -1")) << log.Text();
    EXPECT_EQ(value.GetType(), ParamValue::kType_Float);
    EXPECT_EQ(value.GetFloat(), 0.25f);
}

TEST(ParamValue, CopiesNeverShareABlock)
{
    ParamValue source = MakeData({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    ParamValue target;
    target.SetFloat(3.0f);
    target = source;
    const ParamValue copied(source);
    EXPECT_EQ(target.GetType(), ParamValue::kType_Data);
    EXPECT_EQ(target, source);
    EXPECT_EQ(copied, source);

    // Two bytes go into a 16-byte block, so source becomes 99, 98 and fourteen zeros. Copies
    // sharing its block would now begin with 99 instead of 1.
    const unsigned char changed[2] = {99, 98};
    ASSERT_TRUE(source.Set(changed, ParamValue::kType_Data, sizeof(changed)));
    EXPECT_EQ(BytesOf(target)[0], 1);
    EXPECT_EQ(BytesOf(copied)[0], 1);
    EXPECT_NE(target, source);

    target = target;  // self-assignment keeps the bytes
    EXPECT_EQ(BytesOf(target)[15], 16);

    ParamValue floatSource;
    floatSource.SetFloat(0.75f);
    target = floatSource;
    EXPECT_EQ(target.GetType(), ParamValue::kType_Float);
    EXPECT_EQ(target.GetDataSize(), 4u);
    EXPECT_EQ(target.GetFloat(), 0.75f);
}

TEST(ParamValue, Equality)
{
    ParamValue half;
    half.SetFloat(0.5f);
    ParamValue otherHalf;
    otherHalf.SetFloat(0.5f);
    struct Row
    {
        ParamValue a;
        ParamValue b;
        bool equal;
    };
    // Kind, length and content all count. {1, 2} against {1, 2, 0} differs in length alone, so a
    // shorter block isn't treated as zero-padded. The last row has four zero bytes on both sides,
    // since 0.0f is all zero bits, and differs in kind alone.
    const Row rows[] = {
        {half, otherHalf, true},
        {half, ParamValue(), false},
        {MakeData({1, 2}), MakeData({1, 2}), true},
        {MakeData({1, 2}), MakeData({1, 3}), false},
        {MakeData({1, 2}), MakeData({1, 2, 0}), false},
        {MakeData({0, 0, 0, 0}), ParamValue(), false},  // float against data
    };
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        EXPECT_EQ(rows[i].a == rows[i].b, rows[i].equal) << "row " << i;
        EXPECT_EQ(rows[i].b == rows[i].a, rows[i].equal) << "row " << i;
    }
}

TEST(ParamValue, SetStoreRule)
{
    const float newFloat = 0.125f;
    const std::array<unsigned char, 20> bytes = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    // 0xAA occurs neither in the input nor in the padding, so a surviving old byte can't be
    // mistaken for either.
    const std::vector<unsigned char> old16(16, 0xAA);
    // A 12-byte write into 16 bytes must give 1 to 12 followed by four zeros: the old tail is
    // cleared and the size stays 16.
    std::vector<unsigned char> padded12(bytes.begin(), bytes.begin() + 12);
    padded12.resize(16, 0);

    enum Start
    {
        kFloatHalf,
        kData16
    };
    struct Row
    {
        const char* what;
        Start start;
        const void* data;
        int type;
        std::size_t size;
        bool result;
        int32_t typeAfter;
        float floatAfter;                       // checked for float results
        std::vector<unsigned char> bytesAfter;  // checked for data results
        std::vector<const char*> logs;          // fragments of the error log, none when empty
    };
    // Type 1 is float and 0 is data. A float write needs exactly 4 bytes and turns a data value
    // into a float; a data write never turns a float into data, and 20 bytes into a block of 16
    // change nothing rather than being cut short. With an unknown type, the log names the type the
    // value holds, 1 or 0, not the one passed in.
    const Row rows[] = {
        {"float, 4 bytes", kFloatHalf, &newFloat, 1, 4, true, 1, 0.125f, {}, {}},
        {"float, 8 bytes refused whole",
         kFloatHalf,
         bytes.data(),
         1,
         8,
         false,
         1,
         0.5f,
         {},
         {"datasize should be 4"}},
        {"float, 2 bytes refused",
         kFloatHalf,
         bytes.data(),
         1,
         2,
         false,
         1,
         0.5f,
         {},
         {"datasize should be 4"}},
        {"null data", kFloatHalf, nullptr, 1, 4, false, 1, 0.5f, {}, {}},
        {"data into a float",
         kFloatHalf,
         bytes.data(),
         0,
         4,
         false,
         1,
         0.5f,
         {},
         {"param value : data copied but buffer not initialized "}},
        {"unknown type", kFloatHalf, &newFloat, 7, 4, false, 1, 0.5f, {}, {"\n[LOG] ## mType = 1"}},
        {"short write zero-pads", kData16, bytes.data(), 0, 12, true, 0, 0.0f, padded12, {}},
        {"exact write",
         kData16,
         bytes.data(),
         0,
         16,
         true,
         0,
         0.0f,
         std::vector<unsigned char>(bytes.begin(), bytes.begin() + 16),
         {}},
        {"block never grows",
         kData16,
         bytes.data(),
         0,
         20,
         false,
         0,
         0.0f,
         old16,
         {"param value : data copied is bigger than the buffer size ",
          "\n[LOG] ## mDataByteSize = 16", "\n[LOG] ## inDataSize = 20"}},
        {"null data into a block", kData16, nullptr, 0, 4, false, 0, 0.0f, old16, {}},
        {"unknown type on data",
         kData16,
         bytes.data(),
         -1,
         4,
         false,
         0,
         0.0f,
         old16,
         {"\n[LOG] ## mType = 0"}},
        {"float into a data value", kData16, &newFloat, 1, 4, true, 1, 0.125f, {}, {}},
    };
    for (const Row& row : rows)
    {
        ParamValue value;
        if (row.start == kFloatHalf)
            value.SetFloat(0.5f);
        else
            value = MakeData(old16);

        // Opened after the setup, so messages from preparing the value can't count for or against
        // Set.
        LogCapture log;
        EXPECT_EQ(value.Set(row.data, row.type, row.size), row.result) << row.what;
        for (const char* fragment : row.logs)
            EXPECT_TRUE(log.Contains(fragment)) << row.what << ": " << fragment << "\n"
                                                << log.Text();
        // Silence is required here, not just allowed: a null source is refused through the return
        // value with no message.
        if (row.logs.empty())
        {
            EXPECT_EQ(log.Text(), "") << row.what;
        }
        EXPECT_EQ(value.GetType(), row.typeAfter) << row.what;
        if (row.typeAfter == ParamValue::kType_Float)
        {
            EXPECT_EQ(value.GetFloat(), row.floatAfter) << row.what;
            EXPECT_EQ(value.GetDataSize(), 4u) << row.what;
        }
        else
        {
            EXPECT_EQ(BytesOf(value), row.bytesAfter) << row.what;
        }
    }
}
