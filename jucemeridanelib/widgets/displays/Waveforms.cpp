/*
 * Turns numbers into pictures of waveforms along two independent paths. For an oscillator, a
 * parameter change stores a shape index or a phase and asks for a repaint, and painting generates
 * the samples afresh. For audio files, a new path replaces the list of children, a timer polls
 * them while their thumbnails load, and the viewer shares out its width by their lengths. Each
 * child keeps a picture rendered at its current size, so painting it is a plain copy. The children
 * use the viewer's formats and cache, so they must be destroyed before it.
 */
#include "jucemeridanelib/widgets/displays/Waveforms.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
constexpr const char kWaveFormName[] = "WaveForm";
constexpr const char kPhaseName[] = "Phase";
constexpr const char kFileChanged[] = "FileChanged";
constexpr const char kSelectWaveform[] = "SelectWaveform";
constexpr float kTwoPi = 6.2831855f;

// Floor, not truncation, keeps the result on the same rising cycle below zero: 1.25 gives 0.25 and
// -0.25 gives 0.75.
float Frac(float x)
{
    return x - std::floor(x);
}

// Appends to what `out` already holds. The end of the cycle is excluded, as it equals the start of
// the next: a count of 4 at phase 0 evaluates the shape at 0, 0.25, 0.5 and 0.75.
template <typename Shape>
void Generate(std::vector<float>& out, int count, float phase, Shape shape)
{
    const float step = count > 0 ? 1.0f / static_cast<float>(count) : 0.0f;
    for (int i = 0; i < count; ++i)
        out.push_back(shape(static_cast<float>(i) * step + phase));
}

void LogError(const std::string& text)
{
    CSingleton<CLog>::GetInstance()->Log("gui", CLog::kError, text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// WaveformDisplay

WaveformDisplay::WaveformDisplay(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<ParamId>& ids,
                                 const std::vector<std::string>& names)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
    // The loop below reads names by the position of the id, so a shorter list of names would be
    // read past its end.
    if (ids.size() != names.size())
        throw std::runtime_error("The lists of param id and param name must have the same size");
    for (std::size_t i = 0; i < ids.size(); ++i)
        mNames[ids[i]] = names[i];
    // Picks up the current values at once. This has to follow the filling of mNames, since the
    // update finds a parameter's role by its title there.
    for (ParamId id : ids)
        UpdateViewFromModel(id);
}

WaveformDisplay::~WaveformDisplay()
{
    DisconnectIncomingConnections();
}

WaveformDisplay* WaveformDisplay::Create(XmlNode* node, const std::string& name,
                                         DeclarativeUI::UIBuilder& builder)
{
    namespace Names = EditorNames::WaveformDisplay;
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    std::vector<ParamId> ids;
    std::vector<std::string> names;
    for (const auto& [id, title] : TitledParams(node, params))
    {
        ids.push_back(id);
        names.push_back(title);
    }
    // Without titled parameters the id from the node's attributes is used, paired with a default
    // title so that both lists keep the equal length the constructor demands.
    if (ids.empty())
        ids.push_back(params.mId), names.emplace_back();
    // Held by a unique_ptr so that an exception while the attributes are read frees the display;
    // the caller receives ownership at the release.
    auto display =
        std::make_unique<WaveformDisplay>(name, builder.GetContext().mParamControllerGenerator, ids,
                                          names);
    const EditorAttributes read(node, EditorNames::Elements::kWaveformDisplay, builder);
    display->SetWaveColour(read.Colour(Names::kWaveColor, juce::Colour(0xFF7F0000)));
    display->SetAxisColour(read.Colour(Names::kAxisColor, juce::Colour(0xFF000000)));
    display->SetCentered(read.Flag(Names::kCentered, true));
    return display.release();
}

void WaveformDisplay::GenerateSine(std::vector<float>& out, int count, float phase, bool centred)
{
    // Negating the angle negates the sine, which equals a shift by half a cycle: at u = 0.25 the
    // result is 1 when centred and -1 otherwise.
    const float sign = centred ? 1.0f : -1.0f;
    Generate(out, count, phase, [sign](float u) { return std::sin(u * kTwoPi * sign); });
}

void WaveformDisplay::GenerateTriangle(std::vector<float>& out, int count, float phase,
                                       bool centred)
{
    // With no shift the cycle starts at the trough: e = 0, 0.25, 0.5, 0.75 give -1, 0, 1, 0. The
    // half-cycle shift makes it start at the peak.
    const float shift = centred ? 0.0f : 0.5f;
    Generate(out, count, phase, [shift](float u) {
        const float e = Frac(u + shift);
        return e >= 0.5f ? 3.0f - 4.0f * e : 4.0f * e - 1.0f;
    });
}

void WaveformDisplay::GenerateSawUp(std::vector<float>& out, int count, float phase, bool centred)
{
    // Centred, the ramp starts at 0 and jumps from 1 to -1 at mid-cycle, u = 0.5; otherwise it
    // starts at -1 and the jump falls on the cycle's end.
    const float shift = centred ? 0.5f : 0.0f;
    Generate(out, count, phase, [shift](float u) { return 2.0f * Frac(u + shift) - 1.0f; });
}

void WaveformDisplay::FillRampDown(std::vector<float>& out, int count, float phase, bool centred)
{
    // The rising ramp negated: centred, it starts at 0 and jumps from -1 to 1 at u = 0.5;
    // otherwise it starts at 1.
    const float shift = centred ? 0.5f : 0.0f;
    Generate(out, count, phase, [shift](float u) { return 1.0f - 2.0f * Frac(u + shift); });
}

void WaveformDisplay::GenerateSquare(std::vector<float>& out, int count, float phase, bool centred)
{
    const float shift = centred ? 0.0f : 0.5f;
    Generate(out, count, phase,
             [shift](float u) { return Frac(u + shift) >= 0.5f ? -1.0f : 1.0f; });
}

std::vector<float> WaveformDisplay::Samples(int waveform, int count, float phase, bool centred)
{
    using Generator = void (*)(std::vector<float>&, int, float, bool);
    // The position in this table is the shape index. A new shape also needs the limit below and
    // the factor 4 in UpdateViewFromModel changed.
    const Generator generators[] = {GenerateSine, GenerateTriangle, GenerateSawUp, FillRampDown,
                                    GenerateSquare};
    std::vector<float> samples;
    if (waveform >= 0 && waveform < 5)
        generators[waveform](samples, count, phase, centred);
    return samples;
}

void WaveformDisplay::UpdateViewFromModel(ParamId id)
{
    const auto found = mNames.find(id);
    IParameterController* controller = GetParameterController(id);
    if (found != mNames.end() && controller != nullptr)
    {
        // The product is truncated, not rounded: 0.25 gives shape 1, 0.74 gives 2 and 0.99 gives
        // 3, so the square, 4, needs a full 1.0.
        const float value = controller->GetValue();
        if (found->second == kWaveFormName)
            mWaveform = static_cast<int>(value * 4.0f);
        else if (found->second == kPhaseName)
            mPhase = value;
    }
    repaint();
}

void WaveformDisplay::UpdateAfterChildrenLoading()
{
    // The height at loading is the reference for the stroke's scale; until it is set,
    // PaintComponent takes the current height and the scale is 1.
    mReferenceHeight = getHeight();
    SmartComponent::ResizeChildren();
}

void WaveformDisplay::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    juce::Graphics::ScopedSaveState state(g);
    const int width = getWidth();
    const int height = getHeight();
    // A display loaded 80 pixels high and now 160 high gets a = 2, so a line of 12 and a glow of
    // 64. The lower bound of 1 prevents a division by zero at height 0.
    const float a =
        static_cast<float>(height) /
        static_cast<float>(std::max(1, mReferenceHeight > 0 ? mReferenceHeight : height));
    g.setColour(mAxisColour);
    g.drawHorizontalLine(height / 2, 0.0f, static_cast<float>(width));
    if (mCentered)
        g.drawVerticalLine(width / 2, 0.0f, static_cast<float>(height));
    // One sample per pixel column, so a sample's index is its x. A zero width or an unknown shape
    // gives none, and just the axes are drawn.
    const std::vector<float> samples = Samples(mWaveform, width, mPhase, mCentered);
    if (samples.empty())
        return;
    // Starting at 1 means samples are scaled down if they exceed full scale but never blown up,
    // and the divisor cannot be 0.
    float p = 1.0f;
    for (float s : samples)
        p = std::max(p, std::fabs(s));
    // Leaves a margin of 5 pixels above and below: at height 110, f is 50 and the samples span y 5
    // to 105, with 0 at 55.
    const float f = static_cast<float>(height - 10) / 2.0f;
    const auto y = [&](float v) { return static_cast<float>(static_cast<int>(v / p * f + f) + 5); };
    juce::Path path;
    // The first two points lie left of x = 0, outside the component, so the edge leading up from
    // the bottom is not seen.
    path.startNewSubPath(-100.0f, static_cast<float>(height));
    path.lineTo(-50.0f, y(samples.front()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        path.lineTo(static_cast<float>(i), y(samples[i]));
    // Stroked while the path is still open: the edges added afterwards to close it along the
    // bottom bound the fill but get no line or glow.
    CSingleton<ALookAndFeel>::GetInstance()->DrawGlowingPath(g, path, 6.0f * a, 32.0f * a,
                                                             mWaveColour);
    path.lineTo(static_cast<float>(width), static_cast<float>(height));
    path.closeSubPath();
    g.setColour(mWaveColour.withAlpha(0.15f));
    g.fillPath(path);
}

// ---------------------------------------------------------------------------------------------
// Waveform

Waveform::Waveform(const std::string& path, WaveformViewer& viewer, int index)
    : SmartComponent(path),
      mViewer(viewer),
      mIndex(index),
      mThumbnail(kSamplesPerThumbSample, viewer.GetFormats(), viewer.GetThumbnailCache())
{
    setInterceptsMouseClicks(true, false);
}

Waveform::~Waveform() = default;

bool Waveform::SetFile(const std::string& path)
{
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    setName(juce::String::fromUTF8(path.c_str()));
    mPicture = juce::Image();
    // Taken before the source is opened, so the time spent on the header counts against the limit.
    // A negative limit acts as 0.
    mDeadline = juce::Time::getMillisecondCounter() +
                static_cast<juce::uint32>(std::max(0, mViewer.GetLoadTimeLimit()));
    mState = State::kLoading;
    // The thumbnail takes ownership of the source. The flag puts the file's modification time into
    // the cache key, so an edited file does not get its old thumbnail.
    if (!mThumbnail.setSource(new juce::FileInputSource(file, true)))
    {
        mThumbnail.clear();
        mState = State::kFailed;
        LogError("Waveform: can't read the audio file " + path);
    }
    repaint();
    return mState != State::kFailed;
}

bool Waveform::CheckLoaded()
{
    if (mState != State::kLoading)
        return true;
    // Tested before the deadline, so a thumbnail that is whole by now is accepted even when the
    // check comes late.
    if (mThumbnail.isFullyLoaded())
    {
        mState = State::kLoaded;
        RenderThumbnail();
        return true;
    }
    // The signed difference survives the wrap of the 32-bit millisecond counter: with a deadline
    // of 5 and a clock of 0xFFFFFFFE it is -7, still in time, where a plain comparison would
    // report a timeout.
    if (static_cast<juce::int32>(juce::Time::getMillisecondCounter() - mDeadline) <= 0)
        return false;
    // Clearing the source stops the cache's thread reading it.
    mThumbnail.clear();
    mState = State::kFailed;
    LogError("Waveform: " + GetComponentName() + " was not read in time");
    RenderThumbnail();
    return true;
}

double Waveform::GetSeconds() const
{
    // A file still loading already counts with the length from its header, so its place is
    // reserved before its picture exists.
    return mState == State::kFailed ? 0.0 : mThumbnail.getTotalLength();
}

void Waveform::SetWaveformMirror(bool mirror)
{
    mMirror = mirror;
    RenderThumbnail();
}

void Waveform::RenderThumbnail()
{
    const int width = getWidth();
    const int height = getHeight();
    // Dropping the picture here keeps a stale one from being painted after a failure or at a size
    // of zero.
    if (mState != State::kLoaded || mThumbnail.getTotalLength() <= 0.0 || width <= 0 || height <= 0)
    {
        mPicture = juce::Image();
        repaint();
        return;
    }
    mPicture = juce::Image(juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g(mPicture);
        // Mirrored: drawn through x -> width - x, which keeps the picture inside the image.
        if (mMirror)
            g.addTransform(juce::AffineTransform::scale(-1.0f, 1.0f)
                               .translated(static_cast<float>(width), 0.0f));
        g.setColour(juce::Colour(0, 120, 205));
        // Channel 0 is drawn over the whole height; further channels of the file are not shown.
        mThumbnail.drawChannel(g, mPicture.getBounds(), 0.0, mThumbnail.getTotalLength(), 0, 1.0f);
    }
    repaint();
}

void Waveform::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    // The picture is made at the component's pixel size, so it is rendered anew here instead of
    // being stretched.
    RenderThumbnail();
}

void Waveform::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    if (mPicture.isValid())
        g.drawImageAt(mPicture, 0, 0);
}

void Waveform::mouseDoubleClick(const juce::MouseEvent&)
{
    if (mIndex < mViewer.GetNbWaveforms())
        mViewer.SelectWaveform(mIndex, true);
}

// ---------------------------------------------------------------------------------------------
// WaveformViewer

WaveformViewer::WaveformViewer(const std::string& name) : SmartComponent(name)
{
    mFormats.registerBasicFormats();
    RegisterSlot<void(const std::string&)>(kFileChanged, DeclarativeUI::e_void_string,
                                           [this](const std::string& path) { FileChanged(path); });
    RegisterSignal(kSelectWaveform, DeclarativeUI::e_void_int, &mSelectWaveform);
}

WaveformViewer::~WaveformViewer()
{
    stopTimer();
    // The children belong to mWaveforms, so they are detached from the component before being
    // deleted.
    removeAllChildren();
    // The thumbnails leave the cache's thread before the cache goes.
    mWaveforms.clear();
    DisconnectIncomingConnections();
}

WaveformViewer* WaveformViewer::Create(XmlNode*, const std::string& name, DeclarativeUI::UIBuilder&)
{
    return new WaveformViewer(name);
}

void WaveformViewer::FileChanged(const std::string& path)
{
    // The same path again is ignored, even if the files behind it have changed; another path has
    // to come in between to force a reload.
    if (path == mPath)
        return;
    mPath = path;
    stopTimer();
    mPending = 0;
    removeAllChildren();
    mWaveforms.clear();
    mSelected = -1;
    repaint();
    if (path.empty())
        return;
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    if (file.isDirectory())
    {
        // Subfolders are not searched. Every file is listed, and AddWaveform drops those whose
        // extension no format knows.
        juce::Array<juce::File> entries =
            file.findChildFiles(juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
        if (!file.hasReadAccess())
            LogError("an error occured while trying to iter through the path: " + path);
        // The comparison is case-sensitive and by character, so "B.wav" comes before "a.wav" and
        // "10.wav" before "2.wav". This order fixes the indices that selection reports.
        std::sort(entries.begin(), entries.end(), [](const juce::File& a, const juce::File& b) {
            return a.getFileName().compare(b.getFileName()) < 0;
        });
        for (const juce::File& entry : entries)
            AddWaveform(entry.getFullPathName().toStdString());
    }
    else
        AddWaveform(path);
    if (!mWaveforms.empty())
        ResizeChildren();
}

bool WaveformViewer::AddWaveform(const std::string& path)
{
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    // Just the extension decides here. A file that passes but cannot be read still gets a child
    // and an index, with no width in the layout.
    if (mFormats.findFormatForFileExtension(file.getFileExtension()) == nullptr)
        return false;
    // The count before the push is the child's future position in mWaveforms, which selection and
    // mirroring rely on.
    auto waveform = std::make_unique<Waveform>(path, *this, GetNbWaveforms());
    addAndMakeVisible(waveform.get());
    // Checked at once because a thumbnail found in the cache may be whole already and then needs
    // no timer. Its picture appears once the caller's layout gives the child a size.
    if (waveform->SetFile(path) && !waveform->CheckLoaded())
    {
        ++mPending;
        if (!isTimerRunning())
            startTimer(kCheckIntervalMs);
    }
    mWaveforms.push_back(std::move(waveform));
    return true;
}

void WaveformViewer::timerCallback()
{
    CheckLoading();
}

void WaveformViewer::CheckLoading()
{
    // Counted afresh on each pass, so mPending cannot drift from the children's states.
    int pending = 0;
    bool ended = false;
    for (const auto& waveform : mWaveforms)
    {
        if (waveform->GetState() != Waveform::State::kLoading)
            continue;
        if (waveform->CheckLoaded())
            ended = true;
        else
            ++pending;
    }
    mPending = pending;
    if (pending == 0)
        stopTimer();
    // A file given up has just lost its length, so the others must share its width.
    if (ended)
        ResizeChildren();
}

void WaveformViewer::SelectWaveform(int index, bool notify)
{
    // An index out of range leaves the selection as it is, so this cannot clear it; FileChanged
    // does that.
    if (index < 0 || index >= GetNbWaveforms())
        return;
    // Stored before the signal goes out, so a receiver that asks for the selection gets the new
    // index.
    mSelected = index;
    repaint();
    if (notify)
        mSelectWaveform(index);
}

void WaveformViewer::SetWaveformMirror(int index, bool mirror)
{
    if (index >= 0 && index < GetNbWaveforms())
        GetWaveform(index).SetWaveformMirror(mirror);
}

void WaveformViewer::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    double total = 0.0;
    for (const auto& waveform : mWaveforms)
        total += waveform->GetSeconds();
    // With no files, or when all have failed, there is nothing to share out, and the division
    // below would be by zero.
    if (total <= 0.0)
        return;
    int x = 0;
    for (const auto& waveform : mWaveforms)
    {
        // Files of 1, 2 and 3 seconds in 600 pixels get 100, 200 and 300. Widths are truncated, so
        // they never overrun the viewer; three equal files in 100 pixels get 33 each and leave one
        // column free.
        const int width = static_cast<int>(getWidth() * waveform->GetSeconds() / total);
        if (width > 0)
        {
            waveform->setBounds(x, 0, width, getHeight());
            x += width;
        }
        else
            waveform->setBounds(x, 0, 0, getHeight());
    }
}

void WaveformViewer::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    int x = 0;
    for (std::size_t i = 0; i < mWaveforms.size(); ++i)
    {
        // Positions are rebuilt by adding up the widths, which matches ResizeChildren because it
        // places the children without gaps.
        const int width = mWaveforms[i]->getWidth();
        if (static_cast<int>(i) == mSelected)
        {
            g.setColour(juce::Colours::grey.withAlpha(0.3f));
            g.fillRect(x, 0, width, getHeight());
        }
        g.setColour(juce::Colours::grey);
        x += width;
        // Drawn after the advance, so the line marks the right edge of the file; one of zero width
        // repeats the line before it.
        g.drawVerticalLine(x, 0.0f, static_cast<float>(getHeight()));
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
