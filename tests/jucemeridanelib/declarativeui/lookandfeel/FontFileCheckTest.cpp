// Damaged font files never reach the typeface loader: the check refuses random bytes,
// truncations, text, broken table directories and a face without a height, and takes the
// product's real fonts; AFont logs a damaged file once and gives the default face.

#include "jucemeridanelib/declarativeui/lookandfeel/FontFileCheck.h"

#include "basictools/CException.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AFont.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;

namespace {

// A file that cannot be opened gives an empty vector and no error, so a caller has to check the
// size before it trusts an index into the result.
std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>());
}

// An empty string means the bytes were accepted; a refusal is a non-empty text. The tests compare
// with "" and leave the wording open.
std::string Check(const std::vector<char>& bytes)
{
    return CheckFontFile(bytes.data(), bytes.size());
}

std::vector<char> RandomBytes(std::size_t count)
{
    // The fixed seed gives the same bytes on every run, so a failure on random data can be
    // repeated.
    std::mt19937 random(74);
    std::vector<char> bytes(count);
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// Writes big-endian, the byte order of font files: 0x00010000 becomes 00 01 00 00. Nothing is
// inserted and the range is not checked, so the four bytes from `at` must already exist.
void Put32(std::vector<char>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// Where the table of that tag starts in a (non-collection) font; 0 when it has none.
std::size_t TableOffset(const std::vector<char>& font, const char* tag)
{
    // Goes through unsigned char because a plain char may be signed: 0x80 would widen to a
    // negative number and spoil the shifts and ors below.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(font[at]); };
    const std::size_t tables = (byte(4) << 8) | byte(5);
    // The table records follow the 12-byte header and take 16 bytes each, so record 2 starts at
    // 44. The second condition stops the walk at the last record that fits whole, whatever count
    // the header claims.
    for (std::size_t t = 0; t < tables && 12 + t * 16 + 16 <= font.size(); ++t)
    {
        const std::size_t record = 12 + t * 16;
        // A record holds the tag, a checksum, the offset and the length, four bytes each, which
        // puts the offset at record + 8.
        if (std::equal(tag, tag + 4, font.begin() + static_cast<std::ptrdiff_t>(record)))
            return (static_cast<std::size_t>(byte(record + 8)) << 24) |
                   (static_cast<std::size_t>(byte(record + 9)) << 16) |
                   (static_cast<std::size_t>(byte(record + 10)) << 8) | byte(record + 11);
    }
    return 0;
}

const char* const kShippedFonts[] = {"texgyreadventor-regular.otf", "fontawesome-webfont.ttf",
                                     "Meridane.ttf"};

}  // namespace

// Each font must pass undamaged first. Most of the damaged inputs are copies of it with one thing
// changed, so their refusal can be put down to that change.
TEST(FontFileCheck, TheShippedFontsPassAndDamagedCopiesAreRefused)
{
    for (const char* name : kShippedFonts)
    {
        const std::vector<char> font =
            ReadBytes(TarnixTest::BuildResourcesFolder() + "fonts/" + name);
        // Ends the test when a font is missing or tiny; the code below reads header bytes and
        // takes the first 11 bytes without checking again.
        ASSERT_GT(font.size(), 100u) << name;
        EXPECT_EQ("", Check(font)) << name;

        // 2 000 bytes, or half of a smaller font.
        const auto cut = static_cast<std::ptrdiff_t>(std::min<std::size_t>(2000, font.size() / 2));
        std::vector<char> truncated(font.begin(), font.begin() + cut);
        std::vector<char> wrongTable = font;
        // The first table record's offset far past the end.
        Put32(wrongTable, 12 + 8, 0x7FFFFFF0u);
        // A table count of 0xFFFF, 65535, claims a directory that ends at 12 + 65535 x 16 =
        // 1048572 bytes.
        std::vector<char> manyTables = font;
        manyTables[4] = static_cast<char>(0xFF);
        manyTables[5] = static_cast<char>(0xFF);
        // Every ascender and descender 0 (the horizontal header's, then the OS/2 table's typo
        // and Windows ones FreeType falls back on): a face without a height.
        std::vector<char> noHeight = font;
        // Looked up in the intact font; the offsets hold for noHeight too, as it is a copy with
        // the same layout.
        const std::size_t hhea = TableOffset(font, "hhea");
        const std::size_t os2 = TableOffset(font, "OS/2");
        // An offset of 0 would send the loop below to bytes 4 to 7 of the file header, and the
        // font would be refused for a broken directory and not for its height.
        ASSERT_NE(0u, hhea) << name;
        // Bytes 4-5 of the table are the ascender and 6-7 the descender.
        for (std::size_t at = hhea + 4; at < hhea + 8; ++at)
            noHeight[at] = 0;
        // The OS/2 table is optional here. Its fields are two bytes each; 72, the typo line gap,
        // is left out because it is neither an ascender nor a descender.
        if (os2 != 0)
            for (const std::size_t field : {68, 70, 74, 76})
                noHeight[os2 + field] = noHeight[os2 + field + 1] = 0;
        const std::string text = "This is not a font, only text under the font's name.\n";
        // The position in this list is the number a failure prints: "damage 0" is the random
        // bytes, "damage 5" the face without a height. The last entry, 11 bytes, is one short of a
        // complete header.
        const std::vector<std::vector<char>> damaged = {RandomBytes(font.size()),
                                                        truncated,
                                                        wrongTable,
                                                        manyTables,
                                                        std::vector<char>(text.begin(), text.end()),
                                                        noHeight,
                                                        std::vector<char>(font.begin(),
                                                                          font.begin() + 11)};
        for (std::size_t i = 0; i < damaged.size(); ++i)
            EXPECT_NE("", Check(damaged[i])) << name << " damage " << i;
    }
    // No data at all has to be refused as well, without the null pointer being read.
    EXPECT_NE("", CheckFontFile(nullptr, 0));
}

// Table offsets count from the start of the file and not from the face, so a font placed behind a
// collection header needs every one of them moved. The same bytes are then checked with a good and
// a bad face offset.
TEST(FontFileCheck, ACollectionIsCheckedFaceByFace)
{
    const std::vector<char> font =
        ReadBytes(TarnixTest::BuildResourcesFolder() + "fonts/Meridane.ttf");
    // "ttcf", version 1, one face at offset 16, then the font with its offsets moved by 16.
    std::vector<char> collection(16, 0);
    collection[0] = 't';
    collection[1] = 't';
    collection[2] = 'c';
    collection[3] = 'f';
    Put32(collection, 4, 0x00010000u);
    Put32(collection, 8, 1);
    Put32(collection, 12, 16);
    collection.insert(collection.end(), font.begin(), font.end());
    const auto tables = static_cast<std::size_t>((static_cast<unsigned char>(font[4]) << 8) |
                                                 static_cast<unsigned char>(font[5]));
    for (std::size_t t = 0; t < tables; ++t)
    {
        // The offset field of record t: 16 for the collection header, 12 for the font header, 16
        // per earlier record, 8 into this one. For t = 0 that is byte 36.
        const std::size_t at = 16 + 12 + t * 16 + 8;
        std::uint32_t offset = 0;
        for (int i = 0; i < 4; ++i)
            offset = (offset << 8) |
                     static_cast<unsigned char>(collection[at + static_cast<std::size_t>(i)]);
        // A table that was at 300 in the font is at 316 in the collection.
        Put32(collection, at, offset + 16);
    }
    EXPECT_EQ("", Check(collection));
    // Byte 12 holds the offset of the only face. Nothing else changes after the accepted check, so
    // this value alone causes the refusal.
    Put32(collection, 12, 0x7FFFFFF0u);
    EXPECT_NE("", Check(collection));
}

// Points the Resources singleton at a temporary folder, so that a test can put its own damaged
// file where AFont looks for fonts.
class DamagedFontTest : public TarnixTest::UiSingletonsTest
{
protected:
    void SetUp() override
    {
        UiSingletonsTest::SetUp();
        std::filesystem::create_directories(mFolder / "fonts");
        // The slash is added by hand because path::string() gives none here, while font paths are
        // built by appending "fonts/" directly to the folder.
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(mFolder.string() + "/");
    }
    void TearDown() override
    {
        // The base class is torn down before the folder is deleted, so its teardown still finds
        // the folder in place.
        UiSingletonsTest::TearDown();
        std::filesystem::remove_all(mFolder);
    }

    // The process id keeps test processes that run side by side from sharing, and deleting, one
    // another's folder.
    const std::filesystem::path mFolder =
        std::filesystem::temp_directory_path() / ("tarnix-fonts-" + std::to_string(::getpid()));
};

TEST_F(DamagedFontTest, ADamagedFileGivesTheDefaultFaceWithOneErrorLine)
{
    const std::vector<char> truncated = [] {
        std::vector<char> font =
            ReadBytes(TarnixTest::BuildResourcesFolder() + "fonts/texgyreadventor-regular.otf");
        font.resize(2000);
        return font;
    }();
    // The stream is a temporary: it is destroyed, and the file flushed and closed, at the end of
    // this statement, before AFont reads it.
    std::ofstream(mFolder / "fonts/broken.otf", std::ios::binary)
        .write(truncated.data(), static_cast<std::streamsize>(truncated.size()));

    // Has to exist before the first GetFont, which is the call expected to log the error.
    TarnixTest::LogCapture log;
    AFont& fonts = *CSingleton<AFont>::GetInstance();
    const juce::Font font = fonts.GetFont("broken.otf");
    EXPECT_EQ(juce::Font(14.0f).getTypefaceName(), font.getTypefaceName());
    EXPECT_TRUE(log.Contains("Font broken.otf is damaged")) << log.Text();
    // Known from then on: no second reading, no second error line.
    const std::string before = log.Text();
    fonts.GetFont("broken.otf");
    // The first error line is still in the log, so only the text added after `before` is searched.
    EXPECT_EQ(std::string::npos, log.Text().substr(before.size()).find("is damaged"));
    // A missing file is still an error of its own.
    EXPECT_THROW(fonts.GetFont("missing.otf"), Meridane::CException);
}
