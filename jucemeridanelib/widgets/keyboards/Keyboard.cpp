/*
 * Builds a row of picture keys from a folder of bitmaps and plays them with the mouse.
 * Construction only scans file names into mKeys, ordered by MIDI note, and checks the table; the
 * key components are made later, in InitAsynchronouslyAtTheEnd. Presses, drags and releases reach
 * the listener methods, which turn the height on a key into a velocity and pass through
 * NoteOnMouse and NoteOffMouse. Those two share mCurrentKey, the note the mouse is holding, or -1
 * after a release. A toggle of a key resizes it to fit the picture of its new state.
 */
#include "jucemeridanelib/widgets/keyboards/Keyboard.h"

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
#include <cmath>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kClassName = "Keyboard";
constexpr float kOneOver127 = 1.0f / 127.0f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// KeyboardKey

KeyboardKey::KeyboardKey(const std::string& name, int midiNote,
                         DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId)
    : PlayedKey(name, midiNote, generator, paramId, "Keyboard",
                "Meridane::JuceMeridaneLib::KeyboardKey::KeyboardKey")
{
}

// ---------------------------------------------------------------------------------------------
// Keyboard

Keyboard::Keyboard(const std::string& name, const std::string& imageFolder, ParamId firstParam,
                   int firstMidiNote, int nbKeys, float scaleX,
                   DeclarativeUI::IParameterControllerGenerator* generator, bool transparency)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mGenerator(generator),
      mFirstParam(firstParam),
      mTransparency(transparency),
      mScaleX(scaleX)
{
    // The folder found on disk serves only the scan; the image names stored below start from
    // imageFolder instead.
    const std::string folder = FindKeyFolder(imageFolder, "keyboard " + name, kClassName);
    ScanKeyBitmaps(folder, nbKeys, firstMidiNote);
    // The pictures are loaded through the image manager from the description's folder.
    for (auto& [note, info] : mKeys)
    {
        // A missing picture keeps its empty name rather than becoming a path to the folder alone.
        if (!info.mUpImage.empty())
            info.mUpImage = imageFolder + "/" + info.mUpImage;
        if (!info.mDownImage.empty())
            info.mDownImage = imageFolder + "/" + info.mDownImage;
    }
    CheckKeyTable(static_cast<int>(mKeys.size()), mKeys.empty() ? 0 : mKeys.begin()->first, nbKeys,
                  firstMidiNote, kClassName);
}

Keyboard::~Keyboard()
{
    // The keys are not deleted here, because LoadKeysImages gave them to the component tree.
    // Detaching the listener keeps a key that lives on past this point from calling an object that
    // is gone.
    for (auto& [note, info] : mKeys)
        if (info.mKey != nullptr)
            info.mKey->RemoveListener(this);
    mKeys.clear();
}

Keyboard* Keyboard::Create(XmlNode* node, const std::string& name,
                           DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const std::string path = RequiredAttribute(node, "img-path", kClassName);
    const std::string first = RequiredAttribute(node, "midi-first", kClassName);
    const std::string count = RequiredAttribute(node, "nb-keys", kClassName);
    float scaleX = 1.0f;
    if (node->first_attribute("scale-keys-pos-x") != nullptr)
        scaleX = static_cast<float>(
            std::strtod(OptionalAttribute(node, "scale-keys-pos-x").c_str(), nullptr));
    const bool transparency = IntOrZero(OptionalAttribute(node, "transparency", "0")) >= 1;
    std::string folder = DeclarativeUI::ReplaceStringConstants(path, context.mStringConstants);
    const std::string sizeName =
        CSingleton<MeridaneImageManager>::GetInstance()->GetImageSizeName();
    // The search resumes after the inserted text, so a size name that itself held the marker could
    // not loop forever. The 8 is the length of "__SIZE__".
    for (std::size_t at = folder.find("__SIZE__"); at != std::string::npos;
         at = folder.find("__SIZE__", at + sizeName.size()))
        folder.replace(at, 8, sizeName);
    auto* keyboard = new Keyboard(name, folder, params.mId, IntOrZero(first), IntOrZero(count),
                                  scaleX, context.mParamControllerGenerator, transparency);
    // This has to happen before InitAsynchronouslyAtTheEnd, where LoadKeysImages hands the manager
    // to each new key.
    keyboard->SetMidiAssignmentManager(builder.GetMidiAssignmentManager());
    return keyboard;
}

void Keyboard::ScanKeyBitmaps(const std::string& folder, int nbKeys, int firstMidiNote)
{
    mKeys.clear();
    for (const std::string& file : ListFolder(folder, false, kClassName))
    {
        const std::vector<std::string> fields = NameFields(file);
        if (fields.front() == "info")
            continue;
        int note = 0;
        int start = 0;
        // "key_down_60_bounds_120_150.png" gives note 60 and left edge 120. The field after the
        // left edge is not read, so five fields are enough. The size test comes first because the
        // others index into the vector.
        if (fields.size() < 5 || fields[0] != "key" || (fields[1] != "up" && fields[1] != "down") ||
            fields[3] != "bounds" || !ParseIntField(fields[2], note) ||
            !ParseIntField(fields[4], start))
        {
            mKeys.clear();
            WIDGET_THROW(kClassName,
                         "Keyboard bitmap name not well formed : "
                         "key_up_MIDI_bounds_POSXSTART_POSXEND " +
                             folder + "/" + file);
        }
        // A folder may hold more keys than are wanted: with first note 60 and 12 keys, notes 60 to
        // 71 are kept. Since nothing outside the range enters the table, a count equal to nbKeys
        // also means that it has no gaps.
        if (note < firstMidiNote || note >= firstMidiNote + nbKeys)
            continue;
        // The up and down pictures of a note share one entry, so the table's size counts notes,
        // not files.
        KeyInfo& info = mKeys[note];
        // Only the position is scaled, not the picture's width, and the fraction is dropped: 37 at
        // scale 1.5 gives 55.
        const int x = static_cast<int>(static_cast<float>(start) * mScaleX);
        if (fields[1] == "down")
        {
            info.mDownImage = file;
            info.mDownX = x;
        }
        else
        {
            info.mUpImage = file;
            info.mUpX = x;
        }
    }
}

KeyboardKey* Keyboard::GetKey(int note) const
{
    const auto found = mKeys.find(note);
    return found == mKeys.end() ? nullptr : found->second.mKey;
}

void Keyboard::LoadKeysImages()
{
    // Parameter ids follow the note order of the map: the lowest key takes mFirstParam, the next
    // key the id after it, and so on.
    ParamId id = mFirstParam;
    for (auto& [note, info] : mKeys)
    {
        auto key = std::make_unique<KeyboardKey>(GetComponentName() + "_" + std::to_string(note),
                                                 note, mGenerator, id++);
        // The on and off pictures are required and throw when they can't be set; the hover results
        // are ignored. Until release() below, the unique_ptr frees a key whose pictures fail.
        if (!key->SetImage(Button::kImageOn, info.mDownImage, true))
            WIDGET_THROW(kClassName, "Can't find image " + info.mDownImage + " for keyboard " +
                                         GetComponentName());
        key->SetImage(Button::kImageHoverOn, info.mDownImage, false);
        if (!key->SetImage(Button::kImageOff, info.mUpImage, true))
            WIDGET_THROW(kClassName, "Can't find image " + info.mUpImage + " for keyboard " +
                                         GetComponentName());
        key->SetImage(Button::kImageHoverOff, info.mUpImage, false);
        key->InitMidiAssignables(mMidiManager, key.get());
        info.mKey = key.release();
        // Held by the component tree from here on (InitAsynchronouslyAtTheEnd registers it).
        addChildComponent(info.mKey);
    }
}

void Keyboard::InitAsynchronouslyAtTheEnd()
{
    ClearChildrenEntries();
    if (mKeys.empty())
        return;
    LoadKeysImages();
    const KeyInfo& first = mKeys.begin()->second;
    // The leftmost edge of the lowest key becomes x = 0. With down at 118 and up at 120 the offset
    // is 118, leaving them at 0 and 2.
    mFirstKeyOffset = std::min(first.mDownX, first.mUpX);
    // With transparency and 12 keys, the first six each go to the front and the rest each to the
    // back, so from front to back the order is 5, 4, 3, 2, 1, 0, 6, 7 up to 11. Without it, each
    // key lies behind the one before.
    const int half = static_cast<int>(mKeys.size()) / 2;
    int i = 0;
    for (auto& [note, info] : mKeys)
    {
        // The shift must run once per key, as it subtracts from the stored positions, and before
        // PlaceKey, which reads them.
        ShiftKeyPosition(note);
        info.mKey->AddListener(this);
        // In front of the keys so far, or behind all of them.
        if (mTransparency && i < half)
            info.mKey->toFront(false);
        else
            info.mKey->toBack();
        // addChildComponent leaves a key hidden, so it is shown only once its depth is set.
        info.mKey->setVisible(true);
        PlaceKey(note);
        AddChildComponentEntry(info.mKey);
        info.mKey->UpdateViewFromModel(0);
        ++i;
    }
}

void Keyboard::ShiftKeyPosition(int note)
{
    KeyInfo& info = mKeys.at(note);
    info.mDownX -= mFirstKeyOffset;
    info.mUpX -= mFirstKeyOffset;
}

void Keyboard::PlaceKey(int note)
{
    KeyInfo& info = mKeys.at(note);
    int w = 0;
    int h = 0;
    info.mKey->GetImageSize(Button::kImageOff, w, h);
    info.mKey->setBounds(info.mUpX, 0, w, h);
}

void Keyboard::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    for (auto& [note, info] : mKeys)
        if (info.mKey != nullptr && info.mKey->getWidth() > 0)
        {
            // The positions are read back after the base class has run, so that ShowKeyState works
            // from the current layout and not from bitmap pixels. Both states then share the same
            // x.
            info.mUpX = info.mKey->getX();
            info.mDownX = info.mKey->getX();
        }
}

// Velocity grows from the top of the key to the bottom: on a key 80 high, y = 40 gives 63 and y =
// 80 gives 127. Points above the key give 1, points below it 127, and a key without height gives
// 127.
int Keyboard::VelocityAt(float y, float height)
{
    float ratio = height > 0.0f ? y / height : 1.0f;
    if (ratio < kOneOver127)
        ratio = kOneOver127;
    else if (ratio > 1.0f)
        ratio = 1.0f;
    // Rounding could leave the smallest ratio just under 1 and truncate it to 0, the value
    // NoteOffMouse uses for a release.
    return std::max(1, static_cast<int>(ratio * 127.0f));
}

void Keyboard::NoteOnMouse(int note, int velocity)
{
    const auto found = mKeys.find(note);
    if (found == mKeys.end() || found->second.mKey == nullptr)
    {
        DUI_LOG_LOCATED(kLogMidi, CLog::kError, "Midi Note sent not enabled on Keyboard",
                        "\n[LOG] ## inKeyNum = ", note, "\n[LOG] ## mCurrentKey = ", mCurrentKey);
        return;
    }
    // Set only for a note that has a key, so a rejected note leaves the held one on record for its
    // release.
    mCurrentKey = note;
    found->second.mKey->SetVelocity(velocity);
}

void Keyboard::NoteOffMouse()
{
    // The release goes to the held note, not to the component that sent the event. After a drag
    // the two differ, since JUCE keeps sending mouse events to the key where the press began.
    const auto found = mKeys.find(mCurrentKey);
    if (found == mKeys.end() || found->second.mKey == nullptr)
    {
        DUI_LOG_LOCATED(kLogMidi, CLog::kError, "Midi Note sent not enabled on Keyboard",
                        "\n[LOG] ## mCurrentKey = ", mCurrentKey);
        return;
    }
    found->second.mKey->SetVelocity(0);
    mCurrentKey = -1;
}

void Keyboard::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* key = dynamic_cast<KeyboardKey*>(component);
    if (key == nullptr)
        return;
    const juce::MouseEvent local = event.getEventRelativeTo(key);
    NoteOnMouse(key->GetMidiNote(),
                VelocityAt(local.position.y, static_cast<float>(key->getHeight())));
}

void Keyboard::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent&)
{
    if (dynamic_cast<KeyboardKey*>(component) != nullptr)
        NoteOffMouse();
}

void Keyboard::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* key = dynamic_cast<KeyboardKey*>(component);
    if (key == nullptr)
        return;
    const juce::MouseEvent local = event.getEventRelativeTo(key);
    // Adding the key's position turns its local point into keyboard coordinates, as getComponentAt
    // needs: local x 65 on a key at x 40 becomes 105.
    const juce::Point<int> at = local.getPosition() + key->getPosition();
    auto* target = dynamic_cast<KeyboardKey*>(getComponentAt(at));
    // Off the keys the held note goes on sounding, and moving within the held key does not change
    // its velocity.
    if (target == nullptr || target->GetMidiNote() == mCurrentKey)
        return;
    CSingleton<CLog>::GetInstance()->Log(kLogGuiEvent, CLog::kNotice, "Drag kbd - release note ",
                                         mCurrentKey);
    // The old note must be released first, because NoteOnMouse overwrites mCurrentKey, the only
    // record of which note to stop.
    NoteOffMouse();
    const int velocity = VelocityAt(static_cast<float>(at.y - target->getY()),
                                    static_cast<float>(target->getHeight()));
    CSingleton<CLog>::GetInstance()->Log(kLogGuiEvent, CLog::kNotice, "Drag event from ",
                                         key->GetMidiNote(), " to ", target->GetMidiNote(),
                                         "(velo:", velocity, ")");
    NoteOnMouse(target->GetMidiNote(), velocity);
}

void Keyboard::onSmartComponentToggled(SmartComponent* component)
{
    if (auto* key = dynamic_cast<KeyboardKey*>(component))
        ShowKeyState(key->GetMidiNote(), key->GetToggleState());
}

void Keyboard::ShowKeyState(int note, bool on)
{
    const auto found = mKeys.find(note);
    if (found == mKeys.end() || found->second.mKey == nullptr)
        return;
    KeyInfo& info = found->second;
    int w = 0;
    int h = 0;
    if (!info.mKey->GetImageSize(on ? Button::kImageOn : Button::kImageOff, w, h) || h < 1)
        return;
    // The picture is scaled to the keyboard's height with its proportions kept: a 24 by 160
    // picture on a keyboard 80 high becomes 12 by 80. The check above keeps h from being zero in
    // this division.
    const float scale = static_cast<float>(getHeight()) / static_cast<float>(h);
    info.mKey->setBounds(on ? info.mDownX : info.mUpX, 0,
                         static_cast<int>(static_cast<float>(w) * scale),
                         static_cast<int>(static_cast<float>(h) * scale));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
