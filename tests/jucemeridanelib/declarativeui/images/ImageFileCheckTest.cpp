// Damaged pictures are refused before any decoder sees them: the check refuses truncated files,
// huge declared sizes, broken chunks and other kinds of files, and the image manager draws such a
// picture as a missing one, with an error line (what passes goes to PngDecoder, PngDecoderTest,
// which alone inflates the image data).

#include "jucemeridanelib/declarativeui/images/ImageFileCheck.h"

#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/images/PngDecoder.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;

namespace {

std::vector<char> Encode(juce::ImageFileFormat& format, int w, int h)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    image.clear(image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    EXPECT_TRUE(format.writeImageToStream(image, out));
    const char* data = static_cast<const char*>(out.getData());
    return std::vector<char>(data, data + out.getDataSize());
}

std::vector<char> Png(int w = 12, int h = 8)
{
    juce::PNGImageFormat png;
    return Encode(png, w, h);
}

void Put32(std::vector<char>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// A PNG whose first image data chunk has one compressed byte changed, with its CRC made right
// again: only inflating the data finds it.
std::vector<char> PngWithDamagedData()
{
    std::vector<char> png = Png();
    std::size_t at = 8;
    while (std::memcmp(png.data() + at + 4, "IDAT", 4) != 0)
        at += 12 + (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24 |
                    static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16 |
                    static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8 |
                    static_cast<unsigned char>(png[at + 3]));
    const std::uint32_t length = static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 2]))
                                     << 8 |
                                 static_cast<unsigned char>(png[at + 3]);
    png[at + 8 + length - 2] = static_cast<char>(png[at + 8 + length - 2] ^ 0x5A);
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
    Put32(png, at + 8 + length, static_cast<std::uint32_t>(crc));
    return png;
}

// A PNG whose header declares w x h, with the header's CRC made right again.
std::vector<char> PngDeclaring(std::uint32_t w, std::uint32_t h)
{
    std::vector<char> png = Png();
    Put32(png, 16, w);
    Put32(png, 20, h);
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    Put32(png, 29, static_cast<std::uint32_t>(crc));
    return png;
}

std::string Check(const std::vector<char>& bytes)
{
    return CheckImageFile(bytes.data(), bytes.size());
}

// A 1 x 1 GIF (two colours, a control extension, one image); `imageWidth` and `imageHeight`
// replace the image descriptor's size.
std::vector<char> Gif(unsigned imageWidth = 1, unsigned imageHeight = 1)
{
    const unsigned char bytes[] = {'G',
                                   'I',
                                   'F',
                                   '8',
                                   '9',
                                   'a',
                                   1,
                                   0,
                                   1,
                                   0,
                                   0x80,
                                   0,
                                   0,  // screen, global table of 2
                                   0,
                                   0,
                                   0,
                                   0xFF,
                                   0xFF,
                                   0xFF,  // the table
                                   0x21,
                                   0xF9,
                                   4,
                                   1,
                                   0,
                                   0,
                                   0,
                                   0,  // graphic control extension
                                   0x2C,
                                   0,
                                   0,
                                   0,
                                   0,  // image at 0, 0
                                   static_cast<unsigned char>(imageWidth & 0xFF),
                                   static_cast<unsigned char>(imageWidth >> 8),
                                   static_cast<unsigned char>(imageHeight & 0xFF),
                                   static_cast<unsigned char>(imageHeight >> 8),
                                   0,  // its size, no local table
                                   2,
                                   2,
                                   0x44,
                                   0x01,
                                   0,      // the image data
                                   0x3B};  // trailer
    return std::vector<char>(std::begin(bytes), std::end(bytes));
}

}  // namespace

TEST(ImageFileCheck, PicturesPassAndDamagedOnesAreRefused)
{
    juce::JPEGImageFormat jpeg;
    EXPECT_EQ("", Check(Png()));
    EXPECT_EQ("", Check(Png(1, 1)));

    const std::vector<char> png = Png();
    std::vector<char> badCrc = png;
    badCrc[30] = static_cast<char>(badCrc[30] ^ 0x55);
    const std::string text = "<svg>not a picture</svg>";
    struct Case
    {
        const char* what;
        std::vector<char> bytes;
    };
    const Case cases[] = {
        {"truncated to 60 bytes", std::vector<char>(png.begin(), png.begin() + 60)},
        {"without its end", std::vector<char>(png.begin(), png.end() - 12)},
        {"100000 x 100000", PngDeclaring(100000, 100000)},
        {"32769 x 1", PngDeclaring(32769, 1)},
        {"16384 x 16384 (too many pixels)", PngDeclaring(16384, 16384)},
        {"0 x 8", PngDeclaring(0, 8)},
        {"a header CRC that does not match", badCrc},
        {"a text file", std::vector<char>(text.begin(), text.end())},
        {"a signature alone", std::vector<char>(png.begin(), png.begin() + 8)},
        // JUCE's GIF decoder and the JPEG library read past their buffers on damaged data: no
        // GIF or JPEG picture is decoded, whole or not.
        {"a GIF", Gif()},
        {"a JPEG", Encode(jpeg, 20, 10)},
        {"a GIF image of 65535 x 65279 on a 1 x 1 screen", Gif(65535, 65279)},
        {"a truncated JPEG",
         [&] {
             std::vector<char> bytes = Encode(jpeg, 20, 10);
             bytes.resize(12);
             return bytes;
         }()},
    };
    for (const Case& c : cases)
        EXPECT_NE("", Check(c.bytes)) << c.what;
    EXPECT_NE("", CheckImageFile(nullptr, 0));

    // The image data is inflated once, by the decoder: a damaged stream passes the first look
    // and the decoder refuses it; more data than the header's size is read as the header says.
    const std::vector<char> damaged = PngWithDamagedData();
    EXPECT_EQ("", Check(damaged));
    std::string error;
    EXPECT_FALSE(DecodePng(damaged.data(), damaged.size(), error).isValid());
    EXPECT_NE("", error);
    const std::vector<char> larger = PngDeclaring(1, 1);
    EXPECT_EQ("", Check(larger));
    const juce::Image small = DecodePng(larger.data(), larger.size(), error);
    EXPECT_TRUE(!small.isValid() || (small.getWidth() == 1 && small.getHeight() == 1));
}

class DamagedPictureTest : public TarnixTest::UiSingletonsTest
{
protected:
    void SetUp() override
    {
        UiSingletonsTest::SetUp();
        std::filesystem::create_directories(mFolder / "bitmap");
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(mFolder.string() + "/");
    }
    void TearDown() override
    {
        UiSingletonsTest::TearDown();
        std::filesystem::remove_all(mFolder);
    }
    void Write(const std::string& name, const std::vector<char>& bytes)
    {
        std::ofstream(mFolder / "bitmap" / name, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    const std::filesystem::path mFolder =
        std::filesystem::temp_directory_path() / ("tarnix-pictures-" + std::to_string(::getpid()));
};

TEST_F(DamagedPictureTest, ADamagedPictureIsAMissingPictureWithAnErrorLine)
{
    const std::vector<char> png = Png();
    Write("good.png", png);
    Write("short.png", std::vector<char>(png.begin(), png.begin() + 60));
    Write("huge.png", PngDeclaring(100000, 100000));
    MeridaneImageManager& images = *CSingleton<MeridaneImageManager>::GetInstance();
    TarnixTest::LogCapture log;
    EXPECT_EQ(12, images.GetImageFromPath("bitmap/good.png").getWidth());
    for (const char* name : {"bitmap/short.png", "bitmap/huge.png"})
    {
        images.ReloadImage(name);
        ASSERT_NE(nullptr, images.FindImage(name)) << name;
        EXPECT_FALSE(images.FindImage(name)->isValid()) << name;
        EXPECT_TRUE(log.Contains(std::string("damaged picture ") + (mFolder / name).string()))
            << log.Text();
    }
    EXPECT_EQ(nullptr, images.GetDrawable("bitmap/short.png"));
}
