// The product's editor from a copy of its bundle whose skin files are damaged, in the headless
// host's window, each test in an empty user data folder at 1x: damaged pictures are drawn as
// missing ones and a damaged icon font with the default face (the editor opens, the log names
// them); a skin description that cannot be read,
// is missing, or asks for a resolution of a billion pixels opens an editor of the default size
// under the red veil of a failed build, with the builder's error written on it.
#include "ProductEditorFixture.h"

#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

using namespace TarnixTest;
namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// A copy of the product's bundle in a temporary folder, made before the fixture loads it.
fs::path CopyOfTheBundle()
{
    static int count = 0;
    const fs::path folder =
        fs::temp_directory_path() /
        ("tarnix-skin-copy-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path copy = folder / fs::path(TARNIX_PRODUCT_BUNDLE).filename();
    fs::copy(TARNIX_PRODUCT_BUNDLE, copy, fs::copy_options::recursive);
    return copy;
}

class ProductDamagedSkinTest : public HostedBundleTest
{
protected:
    ProductDamagedSkinTest()
        : HostedBundleTest(CopyOfTheBundle().string()),
          mData(),
          mFolderPath(DataFolderAtSize1x(mData))
    {
        ::setenv("TARNIX_DATA_DIR", mFolderPath.c_str(), 1);
    }
    ~ProductDamagedSkinTest() override
    {
        ::unsetenv("TARNIX_DATA_DIR");
        std::error_code ignored;
        fs::remove_all(fs::path(mBundlePath).parent_path(), ignored);
    }
    // SetUp loads the bundle: the damage goes in first.
    void SetUp() override {}
    void Load() { HostedBundleTest::SetUp(); }

    fs::path Resources() const { return fs::path(mBundlePath) / "Contents/Resources"; }
    std::string PluginLog() const { return PluginLogIn(mFolderPath); }

    static std::string DataFolderAtSize1x(const TempFolder& folder)
    {
        const fs::path preferences = fs::path(folder.Path()) / "Meridane/Tarnix3/tmp";
        fs::create_directories(preferences);
        std::ofstream(preferences / "plugin.pref.xml")
            << "<rootnode><param name=\"Size\" value=\"0\"/></rootnode>\n";
        return folder.Path();
    }

    // Opens the editor; its view size and, once painted, its picture.
    bool OpenEditor(EditorWindow& window, IPtr<IPlugView>& view)
    {
        Start(48000.0, 256);
        view = owned(mPlugin.GetController()->createView(ViewType::kEditor));
        std::string error;
        EXPECT_TRUE(view && window.Open(view, error)) << error;
        return window.IsOpen() && window.WaitUntilShown(std::chrono::milliseconds(10000));
    }

    // The failed build's editor: the default size, red veiled, with the error written in it.
    void ExpectFailedEditor(const std::string& picture)
    {
        EditorWindow window;
        IPtr<IPlugView> view;
        ASSERT_TRUE(OpenEditor(window, view)) << PluginLog();
        ViewRect size;
        ASSERT_EQ(kResultOk, view->getSize(&size));
        EXPECT_EQ(800, size.getWidth());
        EXPECT_EQ(500, size.getHeight());
        window.RunLoop().RunFor(std::chrono::milliseconds(300));
        const juce::Image image = window.Capture();
        window.Screenshot(ScreenshotPath(picture));
        ASSERT_TRUE(image.isValid());
        EXPECT_TRUE(IsFailedOverlay(image.getPixelAt(20, 20).getARGB() & 0xFFFFFF))
            << std::hex << image.getPixelAt(20, 20).getARGB();
        // The error text: light pixels in the veil's middle band.
        int light = 0;
        for (int y = 150; y < 350; ++y)
            for (int x = 0; x < 800; ++x)
                light += image.getPixelAt(x, y).getBrightness() > 0.8f ? 1 : 0;
        EXPECT_GT(light, 100) << "the error is written on the veil";
        window.Close();
        view = nullptr;
        Stop();
    }

    TempFolder mData;
    std::string mFolderPath;
};

}  // namespace

// Two of the skin's 1x pictures damaged: the faders' cap cut to 60 bytes, the ribbon's cursor whose
// header claims 100 000 x 100 000 pixels. The editor opens and paints; the log names both.
TEST_F(ProductDamagedSkinTest, DamagedPicturesAreDrawnAsMissingOnes)
{
    // The faders' cap and the ribbon's cursor.
    const fs::path cut = Resources() / "1x/fader_cap.png";
    const fs::path huge = Resources() / "1x/ribbon_cursor.png";
    ASSERT_TRUE(fs::is_regular_file(cut) && fs::is_regular_file(huge));
    WriteBytes(cut, ReadText(cut).substr(0, 60));
    std::string header = ReadText(huge);
    Put32(header, 16, 100000);
    Put32(header, 20, 100000);
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(header.data() + 12), 17);
    Put32(header, 29, static_cast<std::uint32_t>(crc));
    WriteBytes(huge, header);

    Load();
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view)) << PluginLog();
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    window.Screenshot(ScreenshotPath("damaged-pictures-1x.png"));
    const std::string log = PluginLog();
    EXPECT_NE(log.find("damaged picture " + cut.string()), std::string::npos) << log;
    EXPECT_NE(log.find("damaged picture " + huge.string()), std::string::npos) << log;
    window.Close();
    view = nullptr;
    Stop();
}

// The look and feel's icon font damaged (random bytes): the editor opens and paints with the
// default face, and the log names the file.
TEST_F(ProductDamagedSkinTest, ADamagedIconFontIsDrawnWithTheDefaultFace)
{
    const fs::path awesome = Resources() / "fonts/fontawesome-webfont.ttf";
    ASSERT_TRUE(fs::is_regular_file(awesome));
    std::string noise = ReadText(awesome);
    unsigned seed = 74;
    for (char& byte : noise)
        byte = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    WriteBytes(awesome, noise);

    Load();
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view)) << PluginLog();
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    window.Screenshot(ScreenshotPath("damaged-icon-font-1x.png"));
    const std::string log = PluginLog();
    EXPECT_NE(log.find("Font fontawesome-webfont.ttf is damaged"), std::string::npos) << log;
    window.Close();
    view = nullptr;
    Stop();
}

TEST_F(ProductDamagedSkinTest, AnUnreadableSkinOpensTheDefaultSizeWithTheError)
{
    WriteBytes(Resources() / "Tarnix3_gui.xml", "<rootnode><components w=\"10\" <<<\n");
    Load();
    ExpectFailedEditor("failed-skin-unreadable.png");
}

TEST_F(ProductDamagedSkinTest, AMissingSkinOpensTheDefaultSizeWithTheError)
{
    fs::remove(Resources() / "Tarnix3_gui.xml");
    Load();
    ExpectFailedEditor("failed-skin-missing.png");
}

TEST_F(ProductDamagedSkinTest, AResolutionOfABillionPixelsFailsTheBuild)
{
    const fs::path skin = Resources() / "Tarnix3_gui.xml";
    const std::string text = ReadText(skin);
    const std::string huge =
        std::regex_replace(text, std::regex("(<resolution name=\"1x\" w=\"1280\" h=\")936\""),
                           "$011000000000\"");
    ASSERT_NE(huge, text);
    WriteBytes(skin, huge);
    Load();
    ExpectFailedEditor("failed-skin-resolution.png");
    EXPECT_NE(PluginLog().find("out of range"), std::string::npos);
}
