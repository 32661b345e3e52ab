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
// "title" of their "multiple_params". WaveformViewer shows the audio files of a file or folder
// (slot "FileChanged") side by side, as wide as they are long, one Waveform child per file in
// name order; a double click on one selects it and emits "SelectWaveform" (its index).
//
// Threads: everything runs on the message thread except the summaries of the files, which the
// viewer's loader pool (one thread, jobs "Waveform summary") reads; a summary comes back to the
// message thread through an asynchronous message and is dropped when its Waveform is gone. A
// file that cannot be read, or is not summarised within kSummaryTimeLimitMs, is logged as an
// error (category "gui") and shows empty.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include "basictools/xml/XmlTools.h"

#include <juce_audio_formats/juce_audio_formats.h>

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

// One file of the viewer: its summary (the lowest and highest sample of channel 0 per 512
// samples), drawn into a picture at its size.
class Waveform : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kSamplesPerPeak = 512;
    struct Summary
    {
        double mSeconds = 0.0;
        std::vector<std::pair<float, float>> mPeaks;
    };

    Waveform(const std::string& path, WaveformViewer& viewer, int index);

    // Reads the summary of a file; false with `error` set when it cannot be read or the
    // deadline (milliseconds counter) passes or `shouldStop` answers true first. Any thread.
    static bool Summarise(const juce::File& file, Summary& summary, std::string& error,
                          juce::uint32 deadline, const std::function<bool()>& shouldStop);

    void SetSummary(Summary summary, bool loaded);
    bool IsLoaded() const { return mLoaded; }
    double GetSeconds() const { return mSummary.mSeconds; }
    int GetIndex() const { return mIndex; }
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
    bool mLoaded = false;
    Summary mSummary;
    juce::Image mPicture;
};

class WaveformViewer : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kSummaryTimeLimitMs = 10000;

    explicit WaveformViewer(const std::string& name);
    ~WaveformViewer() override;
    static WaveformViewer* Create(XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder);

    // The slot "FileChanged": a file or every file of a folder, by name.
    void FileChanged(const std::string& path);
    bool AddWaveform(const std::string& path);
    int GetNbWaveforms() const { return static_cast<int>(mWaveforms.size()); }
    Waveform& GetWaveform(int index) { return *mWaveforms[static_cast<std::size_t>(index)]; }
    // How many summaries are still being read.
    int GetPending() const { return mPending; }
    int GetSelected() const { return mSelected; }
    void SelectWaveform(int index, bool notify);
    void SetWaveformMirror(int index, bool mirror);

    void ResizeChildren() override;
    void PaintComponent(juce::Graphics& g) override;

private:
    friend class Waveform;
    void Summarised(Waveform& waveform, Waveform::Summary summary, bool loaded);

    std::string mPath;
    juce::AudioFormatManager mFormats;
    juce::ThreadPool mLoader{1};
    std::vector<std::unique_ptr<Waveform>> mWaveforms;
    int mSelected = -1;
    int mPending = 0;
    DeclarativeUI::SignalVoidInt mSelectWaveform;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
