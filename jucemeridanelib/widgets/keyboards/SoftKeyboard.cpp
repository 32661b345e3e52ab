/*
 * Plays a row of parameters, one per key, from a single component that does its own layout, hit
 * testing and drawing. The key index ties everything together: it selects the parameter in
 * mParams, the lit state in mPressed and the horizontal range in mKeySpans. ResizeChildren fills
 * the ranges, which GetKeyAt and PaintComponent then read, so they must be recomputed after a size
 * change. The mouse methods only write parameters, through Press and ReleaseHeld, with mHeldKey
 * naming the key to let go. Keys light up through UpdateViewFromModel, whoever changed the value.
 */
#include "jucemeridanelib/widgets/keyboards/SoftKeyboard.h"

#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kClassName = "SoftKeyboard";
constexpr float kOneOver127 = 1.0f / 127.0f;

// Offset of the black key below a white key, in black key widths, by the white key's pitch
// class: C sharp and F sharp sit 60 % left of D and G, D sharp and A sharp 40 % left of E and B,
// G sharp half way left of A.
float BlackOffset(int whitePitchClass)
{
    // C and F have no black key directly on their left and fall to the default; ResizeChildren
    // reads 0 as "no black key to place".
    switch (whitePitchClass)
    {
    case 2:
    case 7:
        return -0.6f;
    case 4:
    case 11:
        return -0.4f;
    case 9:
        return -0.5f;
    default:
        return 0.0f;
    }
}

}  // namespace

bool SoftKeyboard::IsBlackNote(int note)
{
    // The second modulo brings negative notes into 0..11: -1 gives 11, where a plain % would give
    // -1.
    const int pitchClass = ((note % 12) + 12) % 12;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 ||
           pitchClass == 10;
}

SoftKeyboard::SoftKeyboard(const std::string& name,
                           DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<ParamId>& params, const std::string& whitePressed,
                           const std::string& whiteReleased, const std::string& blackPressed,
                           const std::string& blackReleased, int firstMidiNote,
                           int firstActiveMidiNote, int nbKeys, int whiteMargin)
    : SmartComponent(name),
      IViewControlled(generator, params, this),
      mParams(params),
      mFirstMidiNote(firstMidiNote),
      mFirstActiveMidiNote(std::max(firstMidiNote, firstActiveMidiNote)),
      mWhiteMargin(whiteMargin)
{
    const std::pair<const char*, const std::string*> images[] = {{kWhitePressed, &whitePressed},
                                                                 {kWhiteReleased, &whiteReleased},
                                                                 {kBlackPressed, &blackPressed},
                                                                 {kBlackReleased, &blackReleased}};
    for (const auto& [imageName, path] : images)
        if (!SetImage(imageName, *path, true))
            WIDGET_THROW(kClassName, "Can't find image " + *path + " for soft-keyboard " + name);
    // A negative count is treated as no keys. mPressed and mKeySpans get the same length, which
    // lets the other methods index both with one key number.
    const int keys = std::max(nbKeys, 0);
    // Both counts start from the first note, so the split depends on where the keyboard begins: 12
    // keys from a C give 7 white and 5 black.
    for (int i = 0; i < keys; ++i)
        (IsBlackNote(firstMidiNote + i) ? mBlackKeyCount : mWhiteKeyCount) += 1;
    mPressed.assign(static_cast<std::size_t>(keys), false);
    mKeySpans.assign(static_cast<std::size_t>(keys), {});
}

SoftKeyboard::~SoftKeyboard()
{
    DisconnectIncomingConnections();
}

SoftKeyboard* SoftKeyboard::Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes record =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const int nbKeys = StoiOrThrow(RequiredAttribute(node, "nb-keys", kClassName), kClassName);
    std::vector<ParamId> params;
    // Key i takes the parameter i places after the first one, so the parameters of a keyboard must
    // have consecutive ids in note order.
    for (int i = 0; i < nbKeys; ++i)
        params.push_back(record.mId + static_cast<ParamId>(i));
    // With no keys the binding still gets the element's own parameter. It has no entry in
    // mPressed, and UpdateViewFromModel drops its changes for that reason.
    if (params.empty())
        params.push_back(record.mId);
    const int firstNote =
        StoiOrThrow(RequiredAttribute(node, "first-midi-note", kClassName), kClassName);
    int firstActive = firstNote;
    if (node->first_attribute("first-active-midi-note") != nullptr)
        firstActive = StoiOrThrow(OptionalAttribute(node, "first-active-midi-note"), kClassName);
    auto picture = [&](const char* attribute) {
        return DeclarativeUI::ReplaceStringConstants(RequiredAttribute(node, attribute, kClassName),
                                                     context.mStringConstants);
    };
    const std::string blackReleased = picture("black-released");
    const std::string blackPressed = picture("black-pressed");
    const std::string whiteReleased = picture("white-released");
    const std::string whitePressed = picture("white-pressed");
    const int margin = StoiOrThrow(RequiredAttribute(node, "white-margin", kClassName), kClassName);
    // Held by a unique_ptr until the end, so an error thrown by one of the steps below frees the
    // keyboard; the caller receives ownership from release().
    auto keyboard =
        std::make_unique<SoftKeyboard>(name, context.mParamControllerGenerator, params,
                                       whitePressed, whiteReleased, blackPressed, blackReleased,
                                       firstNote, firstActive, nbKeys, margin);
    ApplyTooltipName(node, context, *keyboard);
    RecordParameterTooltip(context, record, *keyboard, *keyboard);
    keyboard->InitMidiAssignables(builder.GetMidiAssignmentManager(), keyboard.get());
    // Reads the current values once, so keys whose parameters are already above 0 start out lit.
    for (ParamId id : params)
        keyboard->UpdateViewFromModel(id);
    return keyboard.release();
}

void SoftKeyboard::UpdateAfterChildrenLoading()
{
    // Remembers the width the skin gave as the reference for the white margin. A margin of 2 at
    // width 512 becomes 4 when the keyboard is resized to 1024.
    mWidthFactor = getWidth() > 0 ? 1.0f / static_cast<float>(getWidth()) : 1.0f;
    ResizeChildren();
}

void SoftKeyboard::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    // Pictures stretched for the old key sizes are of no use after a resize.
    mStretched.clear();
    const int W = getWidth();
    const int H = getHeight();
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    // Without white keys or usable picture sizes there is nothing to divide by, so the ranges keep
    // their previous contents.
    if (mWhiteKeyCount < 1 || !GetImageSize(kWhiteReleased, w1, h1) ||
        !GetImageSize(kBlackReleased, w2, h2) || w1 < 1 || h1 < 1)
        return;
    // White keys share the width equally. u stays a float and each edge is computed from k, so
    // rounding errors do not add up along the keyboard.
    const float u = static_cast<float>(W) / static_cast<float>(mWhiteKeyCount);
    const int margin =
        static_cast<int>(static_cast<float>(mWhiteMargin) * mWidthFactor * static_cast<float>(W));
    const int blackWidth = static_cast<int>(static_cast<float>(w2) * u / static_cast<float>(w1));
    mBlackKeyHeight =
        static_cast<int>(static_cast<float>(h2) * static_cast<float>(H) / static_cast<float>(h1));
    int k = 0;
    for (std::size_t i = 0; i < mKeySpans.size(); ++i)
    {
        const int note = mFirstMidiNote + static_cast<int>(i);
        if (IsBlackNote(note))
            continue;
        const int left = static_cast<int>(static_cast<float>(k) * u);
        mKeySpans[i] = {left,
                        std::min(W, static_cast<int>(static_cast<float>(k + 1) * u) - margin)};
        const float offset = BlackOffset(((note % 12) + 12) % 12);
        // A black key is placed when the white key above it is reached. With u = 60 and pictures
        // 30 and 18 wide, blackWidth is 36; for D at left = 60, C sharp starts at 60 - 21 = 39 and
        // ends at 75. The test on i covers a keyboard that starts on a white key, whose lower
        // black neighbour is not in the table.
        if (i > 0 && offset != 0.0f)
        {
            const int start = static_cast<int>(offset * static_cast<float>(blackWidth)) + left;
            mKeySpans[i - 1] = {start, start + blackWidth};
        }
        ++k;
    }
}

int SoftKeyboard::GetKeyAt(int x, int y) const
{
    if (x < 0 || x > getWidth() || y < 0 || y > getHeight() || mKeySpans.empty())
        return -1;
    // Both ends count as inside, so neighbouring white keys without a margin share a pixel and the
    // lower key wins it: with ranges 0..60 and 60..120, x = 60 gives the first. A range that is
    // still empty matches nothing. In the gap left by a margin the result is -1.
    auto inside = [x](const KeySpan& span) {
        return span.mEnd > span.mStart && span.mStart <= x && x <= span.mEnd;
    };
    // The black keys lie over the white ones: they are tried first, within their height.
    if (y <= mBlackKeyHeight)
        for (std::size_t i = 0; i < mKeySpans.size(); ++i)
            if (IsBlackNote(mFirstMidiNote + static_cast<int>(i)) && inside(mKeySpans[i]))
                return static_cast<int>(i);
    for (std::size_t i = 0; i < mKeySpans.size(); ++i)
        if (!IsBlackNote(mFirstMidiNote + static_cast<int>(i)) && inside(mKeySpans[i]))
            return static_cast<int>(i);
    return -1;
}

int SoftKeyboard::VelocityAt(float y) const
{
    const float height = static_cast<float>(std::max(getHeight(), 1));
    // Linear from 1 at the top edge to 127 at the bottom: in a keyboard 120 high, y = 60 gives 63
    // + 1 = 64. The whole component's height is used, for black keys too.
    return std::clamp(static_cast<int>(y * 126.0f / height + 1.0f), 1, 127);
}

bool SoftKeyboard::IsKeyActive(int index) const
{
    // Also rejects the -1 of GetKeyAt, which the mouse methods pass on without testing it.
    if (index < 0 || index >= static_cast<int>(mParams.size()))
        return false;
    // The constructor never lets the first active note fall below the first note, so equal notes
    // mean that no key is disabled. With first note 36 and first active note 48, index 11 is
    // inactive and 12 is active.
    return mFirstActiveMidiNote <= mFirstMidiNote || mFirstMidiNote + index >= mFirstActiveMidiNote;
}

void SoftKeyboard::UpdateViewFromModel(ParamId id)
{
    const auto found = std::find(mParams.begin(), mParams.end(), id);
    if (found == mParams.end())
        return;
    const std::size_t key = static_cast<std::size_t>(found - mParams.begin());
    if (key >= mPressed.size())
        return;
    const bool pressed = std::clamp(GetParamNormalizedValue(id), 0.0f, 1.0f) > 0.0f;
    // Only crossing zero changes the picture: a move from 0.3 to 0.8 costs no repaint.
    if (pressed == mPressed[key])
        return;
    mPressed[key] = pressed;
    // Only the key's own area: a lit key must not cost the whole keyboard's painting.
    const KeySpan& span = mKeySpans[key];
    if (span.mEnd > span.mStart)
        repaint(span.mStart, 0, span.mEnd - span.mStart,
                IsBlackNote(mFirstMidiNote + static_cast<int>(key)) ? mBlackKeyHeight
                                                                    : getHeight());
    else
        repaint();
}

void SoftKeyboard::PaintComponent(juce::Graphics& g)
{
    PaintBackground(g, false, juce::Colours::transparentBlack);
    const int H = getHeight();
    juce::Image* whiteOn = GetImageByName(kWhitePressed);
    juce::Image* whiteOff = GetImageByName(kWhiteReleased);
    juce::Image* blackOn = GetImageByName(kBlackPressed);
    juce::Image* blackOff = GetImageByName(kBlackReleased);
    // A lit key repaints its own area: the keys outside the clip are not drawn at all.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Stretches to physical pixels and scales back when drawing. At a display scale of 2, a key of
    // 60 by 120 uses a picture of 120 by 240 drawn at half size, which keeps it sharp and lets the
    // stretched copy be reused.
    auto draw = [&](juce::Image* image, const KeySpan& span, int height) {
        const int width = span.mEnd - span.mStart;
        if (image == nullptr || !image->isValid() || width <= 0 || height <= 0 ||
            !g.clipRegionIntersects({span.mStart, 0, width, height}))
            return;
        const int shownWidth = juce::roundToInt(static_cast<float>(width) * scale);
        const int shownHeight = juce::roundToInt(static_cast<float>(height) * scale);
        if (shownWidth <= 0 || shownHeight <= 0)
            return;
        g.drawImageTransformed(Stretched(*image, shownWidth, shownHeight),
                               juce::AffineTransform::scale(
                                   static_cast<float>(width) / static_cast<float>(shownWidth),
                                   static_cast<float>(height) / static_cast<float>(shownHeight))
                                   .translated(static_cast<float>(span.mStart), 0.0f));
    };
    const bool dimmed = mFirstActiveMidiNote > mFirstMidiNote;
    int dimmedRight = 0;
    // White keys come first because black ones overlap them. The loop also finds the right edge of
    // the last inactive white key, where the shading ends.
    for (std::size_t i = 0; i < mKeySpans.size(); ++i)
    {
        const int note = mFirstMidiNote + static_cast<int>(i);
        if (IsBlackNote(note))
            continue;
        draw(mPressed[i] ? whiteOn : whiteOff, mKeySpans[i], H);
        if (dimmed && note < mFirstActiveMidiNote)
            dimmedRight = mKeySpans[i].mEnd;
    }
    if (dimmed && !mKeySpans.empty())
    {
        juce::Graphics::ScopedSaveState state(g);
        g.setColour(juce::Colours::black.withAlpha(0.5f));
        g.fillRect(mKeySpans.front().mStart, 0, dimmedRight - mKeySpans.front().mStart, H);
    }
    // Drawn last, over the white keys and the shading. This also restores the parts of black keys
    // covered when a single white key is repainted.
    for (std::size_t i = 0; i < mKeySpans.size(); ++i)
        if (IsBlackNote(mFirstMidiNote + static_cast<int>(i)))
            draw(mPressed[i] ? blackOn : blackOff, mKeySpans[i], mBlackKeyHeight);
}

juce::Image SoftKeyboard::Stretched(const juce::Image& source, int width, int height)
{
    // A stretched copy is found by its source's pixel data and exact size. Returning a juce::Image
    // shares the pixels instead of copying them.
    for (const StretchedPicture& kept : mStretched)
        if (kept.mSource.get() == source.getPixelData() && kept.mImage.getWidth() == width &&
            kept.mImage.getHeight() == height)
            return kept.mImage;
    // Four pictures at a few key widths and two scales: a longer list means sizes that no
    // longer come back.
    constexpr std::size_t kMostKept = 32;
    // Emptying the list does not harm a picture still in use, since the image returned earlier
    // holds its own reference to the pixels.
    if (mStretched.size() >= kMostKept)
        mStretched.clear();
    juce::Image stretched = source.rescaled(width, height, juce::Graphics::mediumResamplingQuality);
    mStretched.push_back({source.getPixelData(), stretched});
    return stretched;
}

void SoftKeyboard::WriteKey(int key, float value)
{
    // key must be a valid index into mParams; callers make sure of it through IsKeyActive or the
    // range test in ReleaseHeld. Press and release are thus two separate, complete gestures.
    const ParamId id = mParams[static_cast<std::size_t>(key)];
    IParameterController* controller = GetParameterController(id);
    controller->BeginEdit();
    SetParamValue(id, value, true);
    controller->EndEdit();
}

void SoftKeyboard::Press(int key, float y)
{
    // Noted so that ReleaseHeld knows which parameter to bring back to 0.
    mHeldKey = key;
    WriteKey(key, static_cast<float>(VelocityAt(y)) * kOneOver127);
}

void SoftKeyboard::ReleaseHeld()
{
    if (mHeldKey < 0 || mHeldKey >= static_cast<int>(mParams.size()))
        return;
    const int held = mHeldKey;
    // Cleared before the write, so a nested call would find no key held and a second release does
    // nothing.
    mHeldKey = -1;
    WriteKey(held, 0.0f);
}

bool SoftKeyboard::IsKeyLearning(int key)
{
    return FindMidiAssignable(mParams[static_cast<std::size_t>(key)])->IsMidiAssignable();
}

std::string SoftKeyboard::KeyName(int index) const
{
    static const char* const kNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "A#", "B"};
    const int note = mFirstMidiNote + index;
    // Middle C (MIDI note 60) is C3, as the keyboard's first C (note 36) is C1.
    const int octave = (note < 0 ? (note - 11) / 12 : note / 12) - 2;
    const int pitch = ((note % 12) + 12) % 12;
    return std::string("Key ") + kNames[pitch] + std::to_string(octave);
}

std::string SoftKeyboard::GetParamTooltip(ParamId id)
{
    // One component stands for many parameters, so the key under the pointer decides the text,
    // whichever id was asked for. Away from the keys the usual parameter text is used.
    if (isMouseOver())
    {
        const juce::Point<int> at = getMouseXYRelative();
        const int key = GetKeyAt(at.x, at.y);
        if (key >= 0)
            return KeyName(key);
    }
    return IViewControlled::GetParamTooltip(id);
}

void SoftKeyboard::mouseDown(const juce::MouseEvent& event)
{
    const juce::Point<int> at = event.getPosition();
    const int key = GetKeyAt(at.x, at.y);
    if (!IsKeyActive(key))
        return;
    // Selection comes before the learn test because it can change that state for this very press;
    // a key being learned must not sound.
    GetParameterController(mParams[static_cast<std::size_t>(key)])
        ->SelectForMidiLearn(event.mods.isRightButtonDown());
    if (IsKeyLearning(key))
        return;
    // A second button pressed while a key is held would otherwise overwrite mHeldKey and leave the
    // first key on.
    ReleaseHeld();
    Press(key, event.position.y);
}

void SoftKeyboard::mouseDrag(const juce::MouseEvent& event)
{
    const juce::Point<int> at = event.getPosition();
    const int key = GetKeyAt(at.x, at.y);
    // Covers staying on the held key, whose velocity does not follow the pointer, and moving off
    // the keys with nothing held, where both are -1.
    if (key == mHeldKey)
        return;
    // The old key is let go even when the new place is a gap, an inactive key or a key being
    // learned. Sliding back onto a playable key presses it anew, with the velocity of the new
    // height.
    ReleaseHeld();
    if (IsKeyActive(key) && !IsKeyLearning(key))
        Press(key, event.position.y);
}

void SoftKeyboard::mouseUp(const juce::MouseEvent&)
{
    // The learn state is not consulted here, so a key that was sounding gets its 0 even if
    // learning began meanwhile. After a refused press nothing is held and nothing is written.
    ReleaseHeld();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
