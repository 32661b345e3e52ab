// The waveform displays: the oscillator shapes by table for both phase conventions and the
// parameters choosing them; the file viewer over a folder of generated WAV files (one truncated,
// one not audio) filling without blocking the message thread, widths by duration, the
// double click, repeated and empty paths, a file not read in time, a folder shown again from the
// thumbnail cache, and the mirrored picture.

#include "jucemeridanelib/widgets/displays/Waveforms.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"
#include "jucemeridanelib/widgets/support/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace TarnixTest {
namespace {

using namespace Meridane::JuceMeridaneLib;

TEST(WaveformShapes, GeneratorsByTable)
{
    struct Case
    {
        int mShape;
        bool mCentred;
        float mPhase;
        float mSamples[4];  // at t = 0, 1/4, 1/2, 3/4
    };
    const Case cases[] = {
        {0, true, 0.0f, {0.0f, 1.0f, 0.0f, -1.0f}},   {0, false, 0.0f, {0.0f, -1.0f, 0.0f, 1.0f}},
        {1, true, 0.0f, {-1.0f, 0.0f, 1.0f, 0.0f}},   {1, false, 0.0f, {1.0f, 0.0f, -1.0f, 0.0f}},
        {2, true, 0.0f, {0.0f, 0.5f, -1.0f, -0.5f}},  {2, false, 0.0f, {-1.0f, -0.5f, 0.0f, 0.5f}},
        {3, true, 0.0f, {0.0f, -0.5f, 1.0f, 0.5f}},   {3, false, 0.0f, {1.0f, 0.5f, 0.0f, -0.5f}},
        {4, true, 0.0f, {1.0f, 1.0f, -1.0f, -1.0f}},  {4, false, 0.0f, {-1.0f, -1.0f, 1.0f, 1.0f}},
        {4, true, 0.25f, {1.0f, -1.0f, -1.0f, 1.0f}}, {3, true, 0.5f, {1.0f, 0.5f, 0.0f, -0.5f}},
    };
    for (const Case& c : cases)
    {
        const std::vector<float> samples =
            WaveformDisplay::Samples(c.mShape, 4, c.mPhase, c.mCentred);
        ASSERT_EQ(samples.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(samples[static_cast<std::size_t>(i)], c.mSamples[i], 1e-5f)
                << c.mShape << " " << c.mCentred << " " << c.mPhase << " " << i;
    }
    EXPECT_TRUE(WaveformDisplay::Samples(5, 4, 0.0f, true).empty());
    // The falling ramp's own generator appends to what the list holds.
    std::vector<float> ramp = {7.0f};
    WaveformDisplay::FillRampDown(ramp, 4, 0.0f, false);
    EXPECT_EQ(ramp, (std::vector<float>{7.0f, 1.0f, 0.5f, 0.0f, -0.5f}));
}

class WaveformsTest : public WidgetBuilderTest
{
protected:
    void TearDown() override
    {
        WidgetBuilderTest::TearDown();
        if (mFolder.exists())
            mFolder.deleteRecursively();
    }

    juce::File MakeFolder()
    {
        // The process's own name: test processes run side by side, and a folder that is only
        // "nonexistent" when looked at could be another process's too.
        mFolder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                      .getNonexistentChildFile("tarnix-waves-" + juce::String(::getpid()), "");
        mFolder.createDirectory();
        return mFolder;
    }

    static void WriteWave(const juce::File& file, double seconds, bool loudFirst = false)
    {
        ASSERT_TRUE(WriteTestWave(file, seconds, loudFirst)) << file.getFullPathName();
    }

    juce::File mFolder;
};

TEST_F(WaveformsTest, DisplayFollowsItsParameters)
{
    mModel.AddContinuous(1, "Wave", 1.0f);
    mModel.AddContinuous(2, "Phase", 0.0f);
    BuildOrFail(R"(<waveformdisplay title="W" wave-color="FF40C0FF" x="0" y="0" w="120" h="60">
                   <multiple_params param="1" title="WaveForm"/>
                   <multiple_params param="2" title="Phase"/></waveformdisplay>)");
    WaveformDisplay& display = *Get<WaveformDisplay>("W");
    const std::pair<float, int> shapes[] = {{1.0f, 4}, {0.99f, 3}, {0.24f, 0}, {0.5f, 2}};
    for (const auto& [value, shape] : shapes)
    {
        mModel.SetFromHost(1, value);
        EXPECT_EQ(display.GetWaveform(), shape) << value;
    }
    mModel.SetFromHost(2, 0.3f);
    EXPECT_FLOAT_EQ(display.GetPhase(), 0.3f);
    for (const float scale : {1.0f, 2.0f})
    {
        const juce::Image image = PaintComponent(display, scale);
        EXPECT_GT(CountNear(image, image.getBounds(), juce::Colour(0xFF40C0FF), 40),
                  static_cast<int>(100 * scale));
    }
}

// The wave glows with the look-and-feel's glow, line 6 a and glow 32 a (a = height / loaded
// height), in the wave colour: above the square wave's low half (its line at y = height - 5,
// the fill below it), in the middle of that half, the four halos fall off at 32 a.
TEST_F(WaveformsTest, TheWaveGlowsWithTheLookAndFeelsHalos)
{
    mModel.AddContinuous(1, "Wave", 1.0f);
    mModel.AddContinuous(2, "Phase", 0.0f);
    BuildOrFail(R"(<waveformdisplay title="W" wave-color="FFFFFFFF" axis-color="00000000"
                   x="0" y="0" w="200" h="100"><multiple_params param="1" title="WaveForm"/>
                   <multiple_params param="2" title="Phase"/></waveformdisplay>)");
    WaveformDisplay& display = *Get<WaveformDisplay>("W");
    ASSERT_EQ(display.GetWaveform(), 4);
    for (const int height : {100, 150})
    {
        display.setSize(200, height);
        // The middle of the longest run of columns at the bottom line.
        const std::vector<float> samples =
            WaveformDisplay::Samples(4, 200, display.GetPhase(), display.IsCentered());
        int best = 0;
        int bestLength = 0;
        for (int i = 0, run = 0; i < 200; ++i)
        {
            run = samples[static_cast<std::size_t>(i)] > 0.5f ? run + 1 : 0;
            if (run > bestLength)
            {
                bestLength = run;
                best = i - run / 2;
            }
        }
        ASSERT_GT(bestLength, 80);
        const float a = static_cast<float>(height) / 100.0f;
        for (const float scale : {1.0f, 2.0f})
        {
            const juce::Image image = PaintComponent(display, scale);
            if (height == 100)
                WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/waveform_display_glow_" +
                             std::to_string(static_cast<int>(scale)) + "x.png",
                         image);
            SCOPED_TRACE(height);
            ExpectGlowAbove(image, scale, static_cast<float>(best), static_cast<float>(height - 5),
                            32.0f * a);
        }
    }
}

TEST_F(WaveformsTest, ViewerFillsFromAFolderWithoutBlocking)
{
    const juce::File folder = MakeFolder();
    std::vector<double> seconds;
    for (int i = 0; i < 20; ++i)
    {
        const juce::File file = folder.getChildFile(juce::String::formatted("wave%02d.wav", i));
        if (i == 7)
        {
            // A truncated file: the first bytes of a header only.
            WriteWave(file, 0.5);
            juce::MemoryBlock head;
            file.loadFileAsData(head);
            file.replaceWithData(head.getData(), 20);
            seconds.push_back(0.0);
            continue;
        }
        seconds.push_back(0.2 + 0.1 * i);
        WriteWave(file, seconds.back());
    }
    folder.getChildFile("notes.txt").replaceWithText("not audio");
    folder.getChildFile("sub.wav").createDirectory();

    BuildOrFail(R"(<waveform_viewer title="V" x="0" y="0" w="400" h="80"/>)");
    WaveformViewer& viewer = *Get<WaveformViewer>("V");
    const auto start = std::chrono::steady_clock::now();
    viewer.FileChanged(folder.getFullPathName().toStdString());
    const double call =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(viewer.GetNbWaveforms(), 20);
    EXPECT_GT(viewer.GetPending(), 0);  // nothing was read on the message thread
    const double longest = PumpUntilLoaded(viewer);
    ASSERT_EQ(viewer.GetPending(), 0);
    std::cout << "[ FIGURES  ] FileChanged of 20 files " << call
              << " ms; longest message-thread step while loading " << longest << " ms\n";
    RecordProperty("LongestStallMs", static_cast<int>(longest));

    double total = 0.0;
    for (double s : seconds)
        total += s;
    int x = 0;
    for (int i = 0; i < 20; ++i)
    {
        Waveform& waveform = viewer.GetWaveform(i);
        EXPECT_EQ(waveform.GetComponentName(),
                  folder.getChildFile(juce::String::formatted("wave%02d.wav", i))
                      .getFullPathName()
                      .toStdString());
        EXPECT_EQ(waveform.IsLoaded(), i != 7) << i;
        const int width = static_cast<int>(400.0 * seconds[static_cast<std::size_t>(i)] / total);
        EXPECT_NEAR(waveform.getWidth(), width, 1) << i;
        if (width > 0)
        {
            EXPECT_EQ(waveform.getX(), x) << i;
        }
        x += waveform.getWidth();
        EXPECT_EQ(waveform.GetPicture().isValid(), i != 7 && width > 0) << i;
    }
    EXPECT_NE(LogText().find("can't read the audio file"), std::string::npos) << LogText();
    EXPECT_NE(LogText().find("wave07.wav"), std::string::npos);

    // A double click selects and emits, again on the selected one.
    SignalJournal journal;
    journal.Int(viewer, "SelectWaveform");
    Waveform& third = viewer.GetWaveform(3);
    for (int twice = 0; twice < 2; ++twice)
        third.mouseDoubleClick(MouseEventAt(third, {4.0f, 4.0f}));
    Click(viewer.GetWaveform(5), {4.0f, 4.0f});  // a single click chooses nothing
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"SelectWaveform:3", "SelectWaveform:3"}));
    EXPECT_EQ(viewer.GetSelected(), 3);

    // The same path again keeps the children; "" empties the viewer.
    Waveform* first = &viewer.GetWaveform(0);
    viewer.FileChanged(folder.getFullPathName().toStdString());
    EXPECT_EQ(&viewer.GetWaveform(0), first);
    EXPECT_EQ(viewer.getNumChildComponents(), 20);
    viewer.FileChanged("");
    EXPECT_EQ(viewer.GetNbWaveforms(), 0);
    EXPECT_EQ(viewer.getNumChildComponents(), 0);
    EXPECT_EQ(viewer.GetSelected(), -1);
}

TEST_F(WaveformsTest, AFileNotReadInTimeIsGivenUpAndLogged)
{
    const juce::File file = MakeFolder().getChildFile("long.wav");
    WriteWave(file, 0.5);
    BuildOrFail(R"(<waveform_viewer title="V" x="0" y="0" w="200" h="60"/>)");
    WaveformViewer& viewer = *Get<WaveformViewer>("V");
    // Holds the thread that reads the files until a second after the check has begun.
    struct Holder : juce::TimeSliceClient
    {
        int useTimeSlice() override
        {
            mEntered.signal();
            mRelease.wait(20000);
            return -1;
        }
        juce::WaitableEvent mEntered;
        juce::WaitableEvent mRelease;
    } holder;
    viewer.GetLoaderThread().addTimeSliceClient(&holder);
    ASSERT_TRUE(holder.mEntered.wait(10000));
    // Long enough that a slow machine still finds the file pending just after the change.
    viewer.SetLoadTimeLimit(300);
    viewer.FileChanged(file.getFullPathName().toStdString());
    ASSERT_EQ(viewer.GetNbWaveforms(), 1);
    EXPECT_EQ(viewer.GetPending(), 1);
    juce::Thread::sleep(400);
    std::thread release([&holder] {
        juce::Thread::sleep(1000);
        holder.mRelease.signal();
    });
    viewer.CheckLoading();
    release.join();
    viewer.GetLoaderThread().removeTimeSliceClient(&holder);
    const Waveform& waveform = viewer.GetWaveform(0);
    EXPECT_EQ(viewer.GetPending(), 0);
    EXPECT_FALSE(waveform.IsLoaded());
    EXPECT_EQ(waveform.GetSeconds(), 0.0);
    EXPECT_FALSE(waveform.GetPicture().isValid());
    EXPECT_NE(LogText().find("long.wav was not read in time"), std::string::npos) << LogText();
}

TEST_F(WaveformsTest, AFolderShownAgainComesFromTheThumbnailCache)
{
    const juce::File folder = MakeFolder();
    for (int i = 0; i < 3; ++i)
        WriteWave(folder.getChildFile("w" + juce::String(i) + ".wav"), 0.3 + 0.2 * i);
    BuildOrFail(R"(<waveform_viewer title="V" x="0" y="0" w="300" h="60"/>)");
    WaveformViewer& viewer = *Get<WaveformViewer>("V");
    viewer.FileChanged(folder.getFullPathName().toStdString());
    PumpUntilLoaded(viewer);
    // The reading thread stores each thumbnail in the cache just after its last samples.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    std::vector<juce::Image> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.push_back(viewer.GetWaveform(i).GetPicture().createCopy());

    viewer.FileChanged("");
    viewer.FileChanged(folder.getFullPathName().toStdString());
    EXPECT_EQ(viewer.GetPending(), 0);
    for (int i = 0; i < 3; ++i)
    {
        const Waveform& waveform = viewer.GetWaveform(i);
        ASSERT_TRUE(waveform.IsLoaded()) << i;
        EXPECT_NEAR(waveform.GetSeconds(), 0.3 + 0.2 * i, 1e-3) << i;
        ASSERT_TRUE(waveform.GetPicture().isValid()) << i;
        int differences = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < waveform.getWidth(); ++x)
                differences += waveform.GetPicture().getPixelAt(x, y) ==
                                       pictures[static_cast<std::size_t>(i)].getPixelAt(x, y)
                                   ? 0
                                   : 1;
        EXPECT_EQ(differences, 0) << i;
    }
}

TEST_F(WaveformsTest, MirroredThumbnailIsTheFlippedPicture)
{
    const juce::File file = MakeFolder().getChildFile("half.wav");
    WriteWave(file, 1.0, true);
    BuildOrFail(R"(<waveform_viewer title="V" x="0" y="0" w="200" h="60"/>)");
    WaveformViewer& viewer = *Get<WaveformViewer>("V");
    viewer.FileChanged(file.getFullPathName().toStdString());
    PumpUntilLoaded(viewer);
    ASSERT_EQ(viewer.GetNbWaveforms(), 1);
    const juce::Image plain = viewer.GetWaveform(0).GetPicture().createCopy();
    ASSERT_TRUE(plain.isValid());
    ASSERT_EQ(plain.getWidth(), 200);
    // Loud on the left half only.
    EXPECT_GT(CountPixels(plain, {0, 0, 100, 60}, [](juce::Colour c) { return c.getAlpha() > 0; }),
              2000);
    viewer.SetWaveformMirror(0, true);
    const juce::Image mirrored = viewer.GetWaveform(0).GetPicture();
    int differences = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            differences +=
                ColourNear(plain.getPixelAt(x, y), mirrored.getPixelAt(199 - x, y), 4) ? 0 : 1;
    EXPECT_EQ(differences, 0);
    EXPECT_GT(CountPixels(mirrored, {100, 0, 100, 60},
                          [](juce::Colour c) { return c.getAlpha() > 0; }),
              2000);
}

}  // namespace
}  // namespace TarnixTest
