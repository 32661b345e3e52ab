// Damaged pictures never reach JUCE's decoders (whose PNG reader does not survive them): the
// check refuses truncated files, huge declared sizes, broken chunks and other kinds of files,
// and the image manager draws such a picture as a missing one, with an error line.

#include "jucemeridanelib/declarativeui/images/ImageFileCheck.h"

#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <zlib.h>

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

}  // namespace

TEST(ImageFileCheck, PicturesPassAndDamagedOnesAreRefused)
{
    juce::JPEGImageFormat jpeg;
    juce::GIFImageFormat gif;
    EXPECT_EQ("", Check(Png()));
    EXPECT_EQ("", Check(PngDeclaring(1, 1)));
    EXPECT_EQ("", Check(Encode(jpeg, 20, 10)));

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
    (void)gif;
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
