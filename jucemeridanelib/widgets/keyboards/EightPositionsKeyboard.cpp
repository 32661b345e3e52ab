/*
 * Shows a piano keyboard made of pictures and plays it with the mouse. The constructor only reads
 * folder and file names into mKeys; InitAsynchronouslyAtTheEnd then creates the key components,
 * loads their pictures and stacks them inside mTransformed, which scales them to the widget's
 * width. A press or drag goes through GetVelocity to NoteOnMouse, which sets the key's velocity. A
 * toggle arrives in onSmartComponentToggled and changes the pictures of that key and of the next
 * white key above. Between mouse events, mCurrentKey holds the sounding note and mLastSwitchPoint
 * the place where it began.
 */
#include "jucemeridanelib/widgets/keyboards/EightPositionsKeyboard.h"

#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/keyboards/KeyPictureFolders.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <cstdlib>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kClassName = "EightPositionsKeyboard";
constexpr float kOneOver127 = 1.0f / 127.0f;

MeridaneImageManager& Images()
{
    return *CSingleton<MeridaneImageManager>::GetInstance();
}

std::string ReplaceSize(std::string path)
{
    const std::string size = Images().GetImageSizeName();
    // The search resumes behind the inserted text, so a size name is not scanned again and the
    // loop ends whatever it contains. 8 is the length of the token.
    for (std::size_t at = path.find("__SIZE__"); at != std::string::npos;
         at = path.find("__SIZE__", at + size.size()))
        path.replace(at, 8, size);
    return path;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EightPositionsKeyboardKey

EightPositionsKeyboardKey::EightPositionsKeyboardKey(
    const std::string& name, int midiNote, DeclarativeUI::IParameterControllerGenerator* generator,
    ParamId paramId)
    : PlayedKey(name, midiNote, generator, paramId, "EightPositionsKeyboard",
                "Meridane::JuceMeridaneLib::EightPositionsKeyboardKey::EightPositionsKeyboardKey")
{
}

EightPositionsKeyboardKey::~EightPositionsKeyboardKey()
{
    mCurrentImage = {};
    mPositionPaths.clear();
}

void EightPositionsKeyboardKey::UpdatePosition()
{
    // The three states form a binary number from 0 to 7: 1 for the key itself, 2 for the black key
    // on its left, 4 for the white key on its left. D held together with C gives 1 + 4 = 5, which
    // shows the picture whose file is numbered 6, as files count from 1.
    mPosition = (GetToggleState() ? 1 : 0) + (mLeftBlackDown ? 2 : 0) + (mLeftWhiteDown ? 4 : 0);
    mCurrentImage = GetKeyImage(mPosition);
    repaint();
}

std::string EightPositionsKeyboardKey::GetKeyPositionImagePath(int position) const
{
    // mPositionPaths holds only the positions that LoadKeysImages added, so a key with fewer
    // pictures can be asked for one it lacks. The empty result becomes a null image in
    // GetKeyImage.
    if (position < 0 || position >= static_cast<int>(mPositionPaths.size()))
    {
        DUI_LOG_LOCATED(kLogInternal, CLog::kError,
                        "[EightPositionsKeyboard] Trying to access an element at an invalid "
                        "position, mPositionPaths size : ",
                        mPositionPaths.size());
        return "";
    }
    const std::string& path = mPositionPaths[static_cast<std::size_t>(position)];
    if (path.empty())
        DUI_LOG_LOCATED(kLogInternal, CLog::kError,
                        "[EightPositionsKeyboard] Position path is an empty string");
    return ReplaceSize(path);
}

juce::Image EightPositionsKeyboardKey::GetKeyImage(int position) const
{
    const std::string path = GetKeyPositionImagePath(position);
    return path.empty() ? juce::Image() : Images().GetImageFromPath(path);
}

bool EightPositionsKeyboardKey::hitTest(int x, int y)
{
    // Without a picture the background decides for the whole rectangle, and an empty size must not
    // reach the divisions below.
    if (!mCurrentImage.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return GetBackgroundColour().getAlpha() != 0;
    // The point is scaled to the picture's own pixels: x = 10 in a key 20 wide with a picture 40
    // wide reads column 20. A pixel under the alpha threshold is no hit, so the click goes to the
    // key behind, which overlapping rectangles depend on.
    const int px = x * mCurrentImage.getWidth() / getWidth();
    const int py = y * mCurrentImage.getHeight() / getHeight();
    return mCurrentImage.getPixelAt(px, py).getFloatAlpha() >= kDefaultAlphaHitTestThreshold;
}

void EightPositionsKeyboardKey::PaintComponent(juce::Graphics& g)
{
    if (mCurrentImage.isValid())
        g.drawImage(mCurrentImage, 0, 0, getWidth(), getHeight(), 0, 0, mCurrentImage.getWidth(),
                    mCurrentImage.getHeight());
}

// ---------------------------------------------------------------------------------------------
// EightPositionsKeyboard

bool EightPositionsKeyboard::IsWhiteKey(int note)
{
    const int pitchClass = note % 12;
    return pitchClass == 0 || pitchClass == 2 || pitchClass == 4 || pitchClass == 5 ||
           pitchClass == 7 || pitchClass == 9 || pitchClass == 11;
}

EightPositionsKeyboard::EightPositionsKeyboard(
    const std::string& name, const std::string& imagePath, ParamId firstParam, int firstMidiNote,
    int nbKeys, DeclarativeUI::IParameterControllerGenerator* generator, float scaleX, bool,
    bool transparency)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mGenerator(generator),
      mFirstParam(firstParam),
      mFirstMidiNote(firstMidiNote),
      mTransparency(transparency),
      mScaleX(scaleX),
      mTransformed(std::make_unique<SmartComponent>(name + "_Transformed"))
{
    const std::string folder = ReplaceSize(imagePath);
    const std::string keysFolder = FindKeyFolder(folder, "keyboard " + name, kClassName);
    // No component exists yet after this; mKeys holds only paths and x positions. Empty paths stay
    // empty below, because LoadKeysImages takes an empty one as the end of a key's positions.
    FillMapKeysInfos(keysFolder, nbKeys, firstMidiNote);
    // The pictures are loaded through the image manager from the description's folder.
    for (auto& [note, info] : mKeys)
        for (auto* paths : {&info.mLowerPaths, &info.mUpperPaths})
            for (std::string& path : *paths)
                if (!path.empty())
                    path = folder + "/" + path;
    CheckKeyTable(static_cast<int>(mKeys.size()), mKeys.empty() ? 0 : mKeys.begin()->first, nbKeys,
                  firstMidiNote, kClassName);
}

EightPositionsKeyboard::~EightPositionsKeyboard()
{
    // mKeys only borrows the keys that mOwnedKeys owns, so the listener is removed while those
    // pointers are still valid.
    for (auto& [note, info] : mKeys)
        for (EightPositionsKeyboardKey* key : {info.mUpper, info.mLower})
            if (key != nullptr)
                key->RemoveListener(this);
    mOwnedKeys.clear();
    mTransformed.reset();
    mKeys.clear();
}

EightPositionsKeyboard* EightPositionsKeyboard::Create(XmlNode* node, const std::string& name,
                                                       DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const std::string path = RequiredAttribute(node, "img-path", kClassName);
    const int first = IntOrZero(RequiredAttribute(node, "midi-first", kClassName));
    const int count = IntOrZero(RequiredAttribute(node, "nb-keys", kClassName));
    const bool fit = IntOrZero(OptionalAttribute(node, "fit", "0")) >= 1;
    const bool transparency = IntOrZero(OptionalAttribute(node, "transparency", "0")) >= 1;
    const float scaleX = static_cast<float>(
        std::strtod(OptionalAttribute(node, "scale-keys-pos-x", "1").c_str(), nullptr));
    auto* keyboard =
        new EightPositionsKeyboard(name, path, params.mId, first, count,
                                   context.mParamControllerGenerator, scaleX, fit, transparency);
    // NewKey passes mMidiManager to each key it creates, so the manager has to be set before
    // InitAsynchronouslyAtTheEnd runs.
    keyboard->SetMidiAssignmentManager(builder.GetMidiAssignmentManager());
    return keyboard;
}

void EightPositionsKeyboard::FillMapKeysInfos(const std::string& folder, int nbKeys,
                                              int firstMidiNote)
{
    mKeys.clear();
    for (const std::string& subFolder : ListFolder(folder, true, kClassName))
    {
        const std::vector<std::string> name = NameFields(subFolder + ".");
        int note = 0;
        if (name[0] != "key" || name.size() < 2 || !ParseIntField(name[1], note))
        {
            // A folder that is not a key ends the scan, not just its own turn. The keys found so
            // far stay in mKeys, and the constructor passes their count to CheckKeyTable.
            DUI_LOG_LOCATED(kLogGui, CLog::kError,
                            "Folder found in EightPositionsKeyboard path is not a key : ",
                            subFolder);
            return;
        }
        // With first note 36 and 61 keys, notes 36 to 96 are kept; folders of other notes are
        // skipped without a message.
        if (note < firstMidiNote || note >= firstMidiNote + nbKeys)
            continue;
        KeyInfo& info = mKeys[note];
        for (const std::string& file : ListFolder(folder + "/" + subFolder, false, kClassName))
        {
            const std::vector<std::string> fields = NameFields(file);
            int position = 0;
            int x = 0;
            bool lower = false;
            bool valid = false;
            // Two forms are accepted: a part name in front, as in "lower_pos_3_x_120", or none, as
            // in "pos_3_x_120". Any part name other than "lower" counts as upper. Both examples
            // mean position 3, stored in slot 2, with the left edge at 120.
            if (fields.size() >= 5 && fields[1] == "pos" && fields[3] == "x" &&
                ParseIntField(fields[2], position) && ParseIntField(fields[4], x))
            {
                lower = fields[0] == "lower";
                valid = true;
            }
            else if (fields.size() >= 4 && fields[0] == "pos" && fields[2] == "x" &&
                     ParseIntField(fields[1], position) && ParseIntField(fields[3], x))
                valid = true;
            // The range test must precede the slot computation, as the position indexes fixed
            // arrays.
            if (!valid || position < 1 || position > kPositions)
            {
                mKeys.clear();
                WIDGET_THROW(kClassName,
                             "EightPositionsKeyboard bitmap name not well formed : "
                             "key_up_MIDI_bounds_POSXSTART_POSXEND " +
                                 folder + "/" + subFolder + "/" + file);
            }
            const std::size_t slot = static_cast<std::size_t>(position - 1);
            (lower ? info.mLowerPaths : info.mUpperPaths)[slot] = subFolder + "/" + file;
            // Both parts of a key share one x per position; if their file names differ, the file
            // listed last decides.
            info.mX[slot] = x;
        }
    }
}

EightPositionsKeyboardKey* EightPositionsKeyboard::NewKey(const std::string& name, int note,
                                                          ParamId id)
{
    // The returned pointer stays valid when mOwnedKeys grows, since only the unique_ptrs move and
    // not the keys.
    mOwnedKeys.push_back(std::make_unique<EightPositionsKeyboardKey>(name, note, mGenerator, id));
    mOwnedKeys.back()->InitMidiAssignables(mMidiManager, mOwnedKeys.back().get());
    return mOwnedKeys.back().get();
}

void EightPositionsKeyboard::LoadKeysImages()
{
    mContentWidth = 0;
    // Parameters are given out in ascending note order, one for each note in the map, and both
    // parts of a key get the same one.
    ParamId id = mFirstParam;
    for (auto& [note, info] : mKeys)
    {
        const std::string prefix = GetComponentName() + "_" + std::to_string(note) + "_";
        // A lower part needs a white key and a lower picture for the first position. Otherwise
        // mLower stays null and the upper part alone is the key.
        if (IsWhiteKey(note) && !info.mLowerPaths[0].empty())
            info.mLower = NewKey(prefix + "Lower", note, id);
        info.mUpper = NewKey(prefix + "Upper", note, id);
        ++id;
        for (std::size_t i = 0; i < kPositions; ++i)
        {
            // Paths are appended, so their index is the position only while there is no gap;
            // loading stops at the first missing one.
            if (info.mUpperPaths[i].empty())
                break;
            info.mUpper->AddPositionPath(info.mUpperPaths[i]);
            const juce::Image upper = info.mUpper->GetKeyImage(static_cast<int>(i));
            if (upper.isValid())
            {
                info.mWidth[i] = upper.getWidth();
                info.mUpperHeight[i] = upper.getHeight();
                mContentWidth = std::max(mContentWidth, info.mX[i] + info.mWidth[i]);
            }
            if (info.mLower != nullptr && !info.mLowerPaths[i].empty())
            {
                info.mLower->AddPositionPath(info.mLowerPaths[i]);
                const juce::Image lower = info.mLower->GetKeyImage(static_cast<int>(i));
                if (lower.isValid())
                {
                    // The lower picture's width replaces the upper's, and PlaceKey uses it for
                    // both parts. mContentWidth is measured from the upper pictures only: x = 480
                    // with width 24 makes it at least 504.
                    info.mWidth[i] = lower.getWidth();
                    info.mLowerHeight[i] = lower.getHeight();
                }
            }
        }
    }
}

void EightPositionsKeyboard::InitAsynchronouslyAtTheEnd()
{
    ClearChildrenEntries();
    LoadKeysImages();
    addAndMakeVisible(mTransformed.get());
    const int half = static_cast<int>(mKeys.size()) / 2;
    int i = 0;
    for (auto& [note, info] : mKeys)
    {
        for (EightPositionsKeyboardKey* key : {info.mUpper, info.mLower})
        {
            if (key == nullptr)
                continue;
            key->AddListener(this);
            // In JUCE -1 adds a child in front of the others and 0 behind them. With transparency
            // the first half therefore rises towards the middle and the second half falls away
            // from it: four keys end up, back to front, as 3, 2, 0, 1. The loop further down then
            // raises parts on top of this order.
            mTransformed->addAndMakeVisible(key, mTransparency && i < half ? -1 : 0);
        }
        for (EightPositionsKeyboardKey* key : {info.mUpper, info.mLower})
            if (key != nullptr)
                key->UpdateViewFromModel(0);
        PlaceKey(note);
        ++i;
    }
    // The container is as wide as the unscaled pictures; ResizeChildren turns that width into a
    // scale, so mContentWidth must be known first.
    mTransformed->setBounds(0, 0, std::max(mContentWidth, 1), getHeight());
    ResizeChildren();

    // Keys towards the middle of the keyboard in front of those towards both ends.
    const int n = static_cast<int>(mKeys.size());
    const int first = mFirstMidiNote;
    const int last = first + n - 1;
    auto front = [this](int note, bool lower) {
        const auto found = mKeys.find(note);
        if (found == mKeys.end())
            return;
        if (EightPositionsKeyboardKey* key = lower ? found->second.mLower : found->second.mUpper)
            key->toFront(true);
    };
    // Each call puts its part above everything raised before, so the order of calls is the
    // stacking order, worked from both ends inwards. The neighbour's upper part comes first, then
    // this key's lower part covers it. Between two adjacent white keys such as E and F no black
    // key lies in between, and the inner one's upper part is raised once more. Notes without a
    // key, or without that part, are skipped.
    for (int j = 0; j < n / 2; ++j)
    {
        front(first + j + 1, false);
        front(last - j - 1, false);
        front(first + j, true);
        front(last - j, true);
        if (IsWhiteKey(first + j) && IsWhiteKey(first + j + 1))
            front(first + j + 1, false);
        if (IsWhiteKey(last - j) && IsWhiteKey(last - j - 1))
            front(last - j - 1, false);
    }
    // The middle key is raised last when it is white: 49 keys from note 36 give 36 + 24 = 60, a C.
    if (IsWhiteKey(first + n / 2))
        front(first + n / 2, true);
}

void EightPositionsKeyboard::PlaceKey(int note)
{
    const auto found = mKeys.find(note);
    if (found == mKeys.end())
        return;
    KeyInfo& info = found->second;
    if (info.mUpper != nullptr)
    {
        // Left edge, width and height all depend on the position, so a key must be placed again
        // whenever its position changes. Bounds are in unscaled picture pixels inside
        // mTransformed.
        const std::size_t p = static_cast<std::size_t>(info.mUpper->GetPosition());
        info.mUpper->setBounds(info.mX[p], 0, info.mWidth[p], info.mUpperHeight[p]);
    }
    if (info.mLower != nullptr)
    {
        // The lower part hangs below the upper part of its position.
        const std::size_t p = static_cast<std::size_t>(info.mLower->GetPosition());
        info.mLower->setBounds(info.mX[p], info.mUpperHeight[p], info.mWidth[p],
                               info.mLowerHeight[p]);
    }
}

void EightPositionsKeyboard::ResizeChildren()
{
    for (auto& [note, info] : mKeys)
    {
        PlaceKey(note);
        for (EightPositionsKeyboardKey* key : {info.mUpper, info.mLower})
            if (key != nullptr)
            {
                key->SetCurrentImage(key->GetKeyImage(key->GetPosition()));
                key->repaint();
            }
    }
    // One factor scales both axes, so the height follows the width: a widget 1008 wide over 504
    // pixels of content gives 2. Before any picture is loaded the width is 0 and the scale stays
    // 1.
    mFitScale = mContentWidth > 0
                    ? static_cast<float>(getWidth()) / static_cast<float>(mContentWidth)
                    : 1.0f;
    mTransformed->setTransform(juce::AffineTransform::scale(mFitScale * mScaleX));
    mTransformed->repaint();
    repaint();
}

int EightPositionsKeyboard::GetVelocity(EightPositionsKeyboardKey* key, int y) const
{
    const float height = static_cast<float>(std::max(key->getHeight(), 1));
    const float u = std::clamp(static_cast<float>(y) / height, kOneOver127, 1.0f);
    // Used when the key has a single part: velocity grows from top to bottom, and half height
    // gives 63.
    const int simple = static_cast<int>(u * 127.0f);
    const auto found = mKeys.find(key->GetMidiNote());
    if (found == mKeys.end() || found->second.mLower == nullptr || found->second.mUpper == nullptr)
        return std::max(simple, 1);
    const float upper = static_cast<float>(found->second.mUpper->getHeight());
    const float lower = static_cast<float>(found->second.mLower->getHeight());
    // t is the upper part's share of the key, so velocity runs on without a jump from one part to
    // the other. With heights 90 and 30, t is 0.75: halfway down the upper part gives 47, and
    // halfway down the lower part gives 15.9 + 95.25, cut to 111.
    const float t = upper / std::max(upper + lower, 1.0f);
    const int velocity = key == found->second.mLower
                             ? static_cast<int>(u * 127.0f * (1.0f - t) + t * 127.0f)
                             : static_cast<int>(u * 127.0f * t);
    // A press at the very top still plays.
    return std::clamp(velocity, 1, 127);
}

void EightPositionsKeyboard::NoteOnMouse(int note, int velocity)
{
    const auto found = mKeys.find(note);
    if (found == mKeys.end())
    {
        DUI_LOG_LOCATED(kLogMidi, CLog::kError,
                        "Midi Note sent not enabled on EightPositionsKeyboard",
                        "\n[LOG] ## inKeyNum = ", note, "\n[LOG] ## mCurrentKey = ", mCurrentKey);
        return;
    }
    // Set only for a note that has a key; NoteOffMouse releases whatever is stored here.
    mCurrentKey = note;
    SendVelocity(found->second, velocity);
}

void EightPositionsKeyboard::SendVelocity(const KeyInfo& info, int velocity)
{
    // Both parts of a key share its parameter: one edit gesture writes it.
    EightPositionsKeyboardKey* key = info.mUpper != nullptr ? info.mUpper : info.mLower;
    if (key != nullptr)
        key->SetVelocity(velocity);
}

void EightPositionsKeyboard::NoteOffMouse()
{
    // After a release mCurrentKey is -1, which finds no key, so a second release writes nothing
    // and only logs.
    const auto found = mKeys.find(mCurrentKey);
    if (found == mKeys.end())
    {
        DUI_LOG_LOCATED(kLogMidi, CLog::kError,
                        "Midi Note sent not enabled on EightPositionsKeyboard",
                        "\n[LOG] ## mCurrentKey = ", mCurrentKey);
        return;
    }
    SendVelocity(found->second, 0);
    mCurrentKey = -1;
}

void EightPositionsKeyboard::onSmartComponentClicked(SmartComponent* component,
                                                     const juce::MouseEvent& event)
{
    if (auto* key = dynamic_cast<EightPositionsKeyboardKey*>(component))
    {
        // The y inside the key gives the velocity, while the stored point is in mTransformed's
        // coordinates, so that later drag points over other keys can be compared with it.
        const juce::Point<int> at = event.getEventRelativeTo(key).getPosition();
        mLastSwitchPoint = at + key->getPosition();
        NoteOnMouse(key->GetMidiNote(), GetVelocity(key, at.y));
    }
}

void EightPositionsKeyboard::onSmartComponentMouseUp(SmartComponent* component,
                                                     const juce::MouseEvent&)
{
    // JUCE sends the mouse-up to the component that was pressed, even after a drag to another key,
    // so the note to release comes from mCurrentKey and not from this component.
    if (dynamic_cast<EightPositionsKeyboardKey*>(component) != nullptr)
        NoteOffMouse();
}

void EightPositionsKeyboard::onSmartComponentMouseDrag(SmartComponent* component,
                                                       const juce::MouseEvent& event)
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(component);
    if (key == nullptr)
        return;
    const juce::Point<int> at = event.getEventRelativeTo(key).getPosition() + key->getPosition();
    // Drag events keep coming from the key pressed first, so the key under the pointer is looked
    // up here. The lookup uses hitTest, so see-through pixels do not count. Off the keys the cast
    // gives null and the current note keeps sounding.
    auto* target = dynamic_cast<EightPositionsKeyboardKey*>(mTransformed->getComponentAt(at));
    if (target == nullptr)
        return;
    const int from = mCurrentKey;
    const int to = target->GetMidiNote();
    const int yInTarget = at.y - target->getY();
    if (!IsGlissandoSwitch(from, to, at, yInTarget, mLastSwitchPoint))
        return;
    // Moved only on a switch, so small movements in between are measured from where the current
    // note began.
    mLastSwitchPoint = at;
    CSingleton<CLog>::GetInstance()->Log(kLogGuiEvent, CLog::kNotice, "Drag kbd - release note ",
                                         from);
    // The old note must be released before NoteOnMouse overwrites mCurrentKey, or it would never
    // get its zero velocity.
    NoteOffMouse();
    const int velocity = GetVelocity(target, yInTarget);
    CSingleton<CLog>::GetInstance()->Log(kLogGuiEvent, CLog::kNotice, "Drag event from ", from,
                                         " to ", to, "(velo:", velocity, ")");
    NoteOnMouse(to, velocity);
}

// Moving from note 60 to 62 with the last switch at x = 100 is accepted at x = 110 and refused at
// x = 95. The last two rules let a vertical move pass between a black and a white key when x alone
// does not qualify. Equal notes meet none of the rules, so dragging within a key does not play it
// again.
bool EightPositionsKeyboard::IsGlissandoSwitch(int from, int to, juce::Point<int> at, int yInTarget,
                                               juce::Point<int> last)
{
    // The direction rules keep the note from flickering at the border of two keys.
    return (to > from && at.x > last.x) || (to < from && at.x < last.x) ||
           (!IsWhiteKey(from) && IsWhiteKey(to) && yInTarget > last.y) ||
           (IsWhiteKey(from) && !IsWhiteKey(to) && yInTarget < last.y);
}

void EightPositionsKeyboard::onSmartComponentToggled(SmartComponent* component)
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(component);
    if (key == nullptr)
        return;
    const int note = key->GetMidiNote();
    const bool on = key->GetToggleState();
    key->UpdatePosition();
    // The next white key above shows this key's state.
    int above = note + 1;
    // At most one black key lies between two white ones, so this stops by note + 2: C (60) leads
    // to D (62), E (64) directly to F (65).
    while (!IsWhiteKey(above) && above < note + 3)
        ++above;
    const auto found = mKeys.find(above);
    if (found != mKeys.end())
        for (EightPositionsKeyboardKey* part : {found->second.mUpper, found->second.mLower})
        {
            if (part == nullptr)
                continue;
            // C sets the left-white state of D, and C sharp its left-black state. As only white
            // keys are targets here, a black key's picture depends on its own state alone.
            if (IsWhiteKey(note))
                part->SetLeftWhiteDown(on);
            else
                part->SetLeftBlackDown(on);
            part->UpdatePosition();
        }
    // Placing comes after UpdatePosition because PlaceKey reads the new positions. Above the top
    // key there is no entry, and PlaceKey returns at once.
    PlaceKey(note);
    PlaceKey(above);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
