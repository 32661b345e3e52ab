#pragma once
// The picture keyboard, built for "keyboard": one KeyboardKey child per note, drawn from a
// key-up and a key-down picture found in an image folder.
//
//   <keyboard title="Keys" param="KeyboardNote61" img-path="__SIZE__/keys" midi-first="60"
//             nb-keys="12" scale-keys-pos-x="1" transparency="0" x="0" y="0" w="420" h="120"/>
//
// The folder holds "info.txt" and, per note, key_up_MIDI_bounds_XSTART_XEND.png and
// key_down_MIDI_bounds_XSTART_XEND.png: MIDI is the note, XSTART the picture's left edge in
// picture pixels (XEND is not used). Files are read in name order; notes outside
// ["midi-first", "midi-first" + "nb-keys") are ignored. Key i (in note order) is bound to the
// first parameter + i. A press on a key writes the velocity of its height (1/127 at the top,
// 127/127 at the bottom) within one gesture, a release writes 0, a drag onto another key releases
// the held one first. A key shows its down picture while its parameter is above 0, whoever set
// it. With "transparency" the lower half of the keys lies in front of the upper half.
//
// Message thread only.

#include "jucemeridanelib/widgets/keyboards/PlayedKey.h"

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"

#include <map>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class IMidiAssignmentManager;

// A key of the picture keyboard.
class KeyboardKey : public PlayedKey
{
public:
    // Throws "Do not use a discrete parameter for Keyboard keys - ..." for a discrete parameter.
    KeyboardKey(const std::string& name, int midiNote,
                DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId);
};

class Keyboard : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct KeyInfo
    {
        std::string mDownImage;
        int mDownX = 0;
        std::string mUpImage;
        int mUpX = 0;
        KeyboardKey* mKey = nullptr;
    };

    // Throws the folder errors (a missing "info.txt" names it), "Keyboard bitmap name not well
    // formed : ..." with the file, and "Nb keys in xml (" ... ") is different of nb resources
    // files (" ... ")".
    Keyboard(const std::string& name, const std::string& imageFolder, ParamId firstParam,
             int firstMidiNote, int nbKeys, float scaleX,
             DeclarativeUI::IParameterControllerGenerator* generator, bool transparency);
    ~Keyboard() override;

    // The factory of "keyboard": "img-path", "midi-first" and "nb-keys" are required.
    static Keyboard* Create(XmlNode* node, const std::string& name,
                            DeclarativeUI::UIBuilder& builder);

    // Fills the key table from the folder's files, in name order.
    void ScanKeyBitmaps(const std::string& folder, int nbKeys, int firstMidiNote);

    void NoteOnMouse(int note, int velocity);
    void NoteOffMouse();
    // The velocity of a press at height y of a key `height` pixels high: 1..127.
    static int VelocityAt(float y, float height);

    const std::map<int, KeyInfo>& GetKeys() const { return mKeys; }
    int GetCurrentKey() const { return mCurrentKey; }
    KeyboardKey* GetKey(int note) const;

    // ---- SmartComponent and listener ----------------------------------------------------------
    void InitAsynchronouslyAtTheEnd() override;
    void ResizeChildren() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& event) override;
    void onSmartComponentToggled(DeclarativeUI::SmartComponent* component) override;

    // The keys it makes take part in MIDI learn through this manager (null: none).
    void SetMidiAssignmentManager(IMidiAssignmentManager* manager) { mMidiManager = manager; }

private:
    void LoadKeysImages();
    // The key's pictures measured from the first key's left edge.
    void ShiftKeyPosition(int note);
    void PlaceKey(int note);
    void ShowKeyState(int note, bool on);

    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    IMidiAssignmentManager* mMidiManager = nullptr;
    std::map<int, KeyInfo> mKeys;
    int mCurrentKey = -1;
    ParamId mFirstParam;
    int mFirstKeyOffset = 0;
    bool mTransparency;
    float mScaleX;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
