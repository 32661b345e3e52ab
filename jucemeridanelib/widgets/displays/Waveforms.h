#pragma once
// Two displays of waveforms:
//
//   <waveformdisplay title="Shape" wave-color="FF7F0000" axis-color="FF000000" centered="1" ...>
//     <multiple_params param="OSC_WAVE" title="WaveForm"/>
//     <multiple_params param="OSC_PHASE" title="Phase"/>
//   </waveformdisplay>
//   <waveform_viewer title="Samples" x="0" y="0" w="600" h="80"/>
//
// WaveformDisplay draws one cycle of an oscillator shape (sine, triangle, rising ramp, falling
// ramp, square: "WaveForm" value x 4) shifted by "Phase"; the parameters are known by the
// "title" of their "multiple_params". The wave glows with the look and feel's glowing stroke
// (line 6 a, glow 32 a, a = height / loaded height) in "wave-color" over its fill, the same
// colour at alpha 0.15. WaveformViewer shows the audio files of a file or folder
// (slot "FileChanged") side by side, as wide as they are long, one Waveform child per file in
// name order; a double click on one selects it and emits "SelectWaveform" (its index).
//
// Threads: everything runs on the message thread except the reading of the files' samples, which
// JUCE's audio thumbnail cache does on its own thread ("thumb cache", one per viewer). Setting a
// file reads its header on the message thread; the viewer checks every kCheckIntervalMs whether
// its thumbnails are whole, and draws each one then. A file that cannot be read, or is not read
// whole within the time limit (kLoadTimeLimitMs unless set), is logged as an error (category
// "gui") and shows empty.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include "basictools/xml/XmlTools.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class WaveformDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // Throws std::runtime_error "The lists of param id and param name must have the same size".
    WaveformDisplay(const std::string& name,
                    DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<ParamId>& ids, const std::vector<std::string>& names);
    ~WaveformDisplay() override;
    static WaveformDisplay* Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder);

    // Each appends `count` samples in [-1, 1] of one cycle starting at `phase`.
    static void GenerateSine(std::vector<float>& out, int count, float phase, bool centred);
    static void GenerateTriangle(std::vector<float>& out, int count, float phase, bool centred);
    static void GenerateSawUp(std::vector<float>& out, int count, float phase, bool centred);
    static void FillRampDown(std::vector<float>& out, int count, float phase, bool centred);
    static void GenerateSquare(std::vector<float>& out, int count, float phase, bool centred);
    // The samples of a shape 0..4; none for another.
    static std::vector<float> Samples(int waveform, int count, float phase, bool centred);

    void SetAxisColour(juce::Colour colour) { mAxisColour = colour; }
    void SetWaveColour(juce::Colour colour) { mWaveColour = colour; }
    void SetCentered(bool centred) { mCentered = centred; }
    bool IsCentered() const { return mCentered; }
    int GetWaveform() const { return mWaveform; }
    float GetPhase() const { return mPhase; }

    void UpdateViewFromModel(ParamId id) override;
    void UpdateAfterChildrenLoading() override;
    void PaintComponent(juce::Graphics& g) override;

private:
    std::map<ParamId, std::string> mNames;
    int mWaveform = 0;
    float mPhase = 0.0f;
    juce::Colour mAxisColour{0xFF000000};
    juce::Colour mWaveColour{0xFF7F0000};
    bool mCentered = true;
    int mReferenceHeight = 0;
};

class WaveformViewer;

// One file of the viewer: JUCE's audio thumbnail of the file (kSamplesPerThumbSample source
// samples per thumbnail sample, read through the viewer's format manager and kept in its
// thumbnail cache), drawn into a picture at its size once the thumbnail is whole.
class Waveform : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kSamplesPerThumbSample = 512;
    enum class State
    {
        kLoading,
        kLoaded,
        kFailed
    };

    Waveform(const std::string& path, WaveformViewer& viewer, int index);
    ~Waveform() override;

    // Points the thumbnail at a file (its header is read here, its samples later by the cache's
    // thread) and names the component after it; false, logged, when no format reads the file.
    bool SetFile(const std::string& path);
    // Draws the picture once the thumbnail is whole, or gives it up (logged) when the viewer's
    // time limit since SetFile has passed: it then shows empty and weighs nothing in the layout.
    // True when the loading has ended.
    bool CheckLoaded();
    State GetState() const { return mState; }
    bool IsLoaded() const { return mState == State::kLoaded; }
    // The file's length; 0 for a file that failed.
    double GetSeconds() const;
    int GetIndex() const { return mIndex; }
    const juce::AudioThumbnail& GetThumbnail() const { return mThumbnail; }
    // Draws the picture left-right flipped.
    void SetWaveformMirror(bool mirror);
    void RenderThumbnail();
    const juce::Image& GetPicture() const { return mPicture; }

    void ResizeChildren() override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

private:
    WaveformViewer& mViewer;
    int mIndex;
    bool mMirror = false;
    State mState = State::kLoading;
    juce::uint32 mDeadline = 0;
    juce::AudioThumbnail mThumbnail;
    juce::Image mPicture;
};

class WaveformViewer : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    static constexpr int kThumbnailCacheSize = 128;
    static constexpr int kLoadTimeLimitMs = 10000;
    static constexpr int kCheckIntervalMs = 100;

    explicit WaveformViewer(const std::string& name);
    ~WaveformViewer() override;
    static WaveformViewer* Create(XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder);

    // The slot "FileChanged": a file or every file of a folder, by name.
    void FileChanged(const std::string& path);
    bool AddWaveform(const std::string& path);
    int GetNbWaveforms() const { return static_cast<int>(mWaveforms.size()); }
    Waveform& GetWaveform(int index) { return *mWaveforms[static_cast<std::size_t>(index)]; }
    // How many thumbnails are still loading.
    int GetPending() const { return mPending; }
    int GetSelected() const { return mSelected; }
    void SelectWaveform(int index, bool notify);
    void SetWaveformMirror(int index, bool mirror);
    // The time a file added from now on may take to be read whole.
    void SetLoadTimeLimit(int milliseconds) { mLoadTimeLimitMs = milliseconds; }
    // The thread that reads the files (for tests that hold it).
    juce::TimeSliceThread& GetLoaderThread() { return mCache.getTimeSliceThread(); }
    juce::AudioThumbnailCache& GetThumbnailCache() { return mCache; }
    juce::AudioFormatManager& GetFormats() { return mFormats; }

    int GetLoadTimeLimit() const { return mLoadTimeLimitMs; }

    void ResizeChildren() override;
    void PaintComponent(juce::Graphics& g) override;

    // Draws the thumbnails that became whole and gives up those past the time limit; the
    // viewer's timer calls it every kCheckIntervalMs while a thumbnail is loading. Giving one up
    // waits for the cache's thread to finish its current slice.
    void CheckLoading();

private:
    void timerCallback() override;

    std::string mPath;
    juce::AudioFormatManager mFormats;
    juce::AudioThumbnailCache mCache{kThumbnailCacheSize};
    std::vector<std::unique_ptr<Waveform>> mWaveforms;
    int mSelected = -1;
    int mPending = 0;
    int mLoadTimeLimitMs = kLoadTimeLimitMs;
    DeclarativeUI::SignalVoidInt mSelectWaveform;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
