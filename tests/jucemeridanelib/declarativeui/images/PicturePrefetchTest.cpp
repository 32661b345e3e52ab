// The pictures of a size folder decoded on worker threads while a skin builds: each is handed
// over once, decoded once, whether a worker got to it first or the request did; a stop in the
// middle of a large folder ends at once and hands nothing more over.

#include "jucemeridanelib/declarativeui/images/PicturePrefetch.h"

#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/declarativeui/images/PngDecoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

using Meridane::JuceMeridaneLib::DecodePng;
using Meridane::JuceMeridaneLib::PicturePrefetch;

namespace {

class PicturePrefetchTest : public ::testing::Test
{
protected:
    // `count` pictures named p0.png ... of 10 x (i + 1) pixels, and a file that is no picture.
    void WritePictures(int count)
    {
        juce::PNGImageFormat png;
        for (int i = 0; i < count; ++i)
        {
            juce::Image image(juce::Image::ARGB, 10, i + 1, true);
            image.clear(image.getBounds(), juce::Colour(0xFF102030u + static_cast<unsigned>(i)));
            const juce::File file = Folder().getChildFile("p" + juce::String(i) + ".png");
            juce::FileOutputStream out(file);
            ASSERT_TRUE(out.openedOk());
            ASSERT_TRUE(png.writeImageToStream(image, out));
        }
        Folder().getChildFile("notes.txt").replaceWithText("not a picture");
    }
    juce::File Folder() const { return juce::File(juce::String(mFolder.Path())); }
    std::string PathOf(int i) const { return mFolder.Path() + "/p" + std::to_string(i) + ".png"; }

    // Decodes a file, counting the decodes of each path.
    juce::Image Decode(const std::string& path)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            ++mDecodes[path];
        }
        juce::MemoryBlock bytes;
        if (!juce::File(juce::String(path)).loadFileAsData(bytes))
            return {};
        std::string error;
        return DecodePng(bytes.getData(), bytes.getSize(), error);
    }

    TarnixTest::TempFolder mFolder;
    std::mutex mMutex;
    std::map<std::string, int> mDecodes;
};

TEST_F(PicturePrefetchTest, EachPictureIsHandedOverOnceAndDecodedOnce)
{
    constexpr int kPictures = 24;
    WritePictures(kPictures);
    PicturePrefetch prefetch([this](const std::string& path) { return Decode(path); });
    prefetch.Start(mFolder.Path() + "/", PathOf(0));
    EXPECT_EQ(prefetch.GetFolder(), mFolder.Path() + "/");

    juce::Image picture;
    // The picture the request was for is decoded by the requester, not prefetched.
    EXPECT_FALSE(prefetch.Take(PathOf(0), picture));
    EXPECT_FALSE(prefetch.Take(mFolder.Path() + "/notes.txt", picture));
    // Half taken at once (many before a worker reached them), half after the workers ran.
    for (int i = 1; i < kPictures; i += 2)
    {
        ASSERT_TRUE(prefetch.Take(PathOf(i), picture)) << i;
        ASSERT_TRUE(picture.isValid()) << i;
        EXPECT_EQ(picture.getHeight(), i + 1);
    }
    juce::Thread::sleep(200);
    for (int i = 2; i < kPictures; i += 2)
    {
        ASSERT_TRUE(prefetch.Take(PathOf(i), picture)) << i;
        EXPECT_EQ(picture.getHeight(), i + 1);
        EXPECT_EQ(picture.getPixelAt(0, 0).getARGB(), 0xFF102030u + static_cast<unsigned>(i));
    }
    EXPECT_FALSE(prefetch.Take(PathOf(3), picture)) << "handed over twice";
    prefetch.Stop();
    EXPECT_EQ(prefetch.GetFolder(), "");
    std::lock_guard<std::mutex> lock(mMutex);
    EXPECT_EQ(mDecodes.size(), static_cast<std::size_t>(kPictures - 1));
    for (const auto& [path, decodes] : mDecodes)
        EXPECT_EQ(decodes, 1) << path;
}

TEST_F(PicturePrefetchTest, AStopEndsAtOnceAndHandsNothingMoreOver)
{
    constexpr int kPictures = 200;
    WritePictures(kPictures);
    std::atomic<int> decodes{0};
    PicturePrefetch prefetch([&](const std::string& path) {
        ++decodes;
        juce::Thread::sleep(5);
        return Decode(path);
    });
    prefetch.Start(mFolder.Path() + "/", "");
    prefetch.Stop();
    EXPECT_LT(decodes.load(), kPictures / 2);
    juce::Image picture;
    EXPECT_FALSE(prefetch.Take(PathOf(kPictures - 1), picture));

    // A folder that cannot be listed prefetches nothing.
    prefetch.Start(mFolder.Path() + "/missing/", "");
    EXPECT_EQ(prefetch.GetFolder(), "");
}

}  // namespace
