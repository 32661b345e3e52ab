#pragma once
// A picture keyboard drawn in perspective, built for "eight-positions-keyboard": every key has
// up to eight pictures, its positions, chosen by whether the key itself is down (1), the black
// key just below it is down (2) and the nearest white key below it is down (4); the picture file
// "pos_N" is shown at position N - 1.
//
//   <eight-positions-keyboard title="Piano" param="KeyboardNote61" img-path="__SIZE__/piano"
//                             midi-first="60" nb-keys="12" x="0" y="0" w="640" h="160"/>
//
// The folder holds "info.txt" and one sub-folder per key, "key_MIDI", read in name order (a
// sub-folder whose name does not start with "key" ends the reading). A key's files are
// [upper_|lower_]pos_N_x_X.png: N the position (1 to 8), X its left edge in picture pixels;
// "lower_" pictures make a white key's lower part, a second child bound to the same parameter,
// placed below the upper part. A press writes the velocity of its height on one scale from the
// top of the upper part (1) to the bottom of the lower part (127). All keys lie in the child
// name + "_Transformed", scaled to the keyboard's width.
//
// Message thread only.

#include "jucemeridanelib/widgets/keyboards/PlayedKey.h"

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class IMidiAssignmentManager;

class EightPositionsKeyboardKey : public PlayedKey
{
public:
    // Throws "Do not use a discrete parameter for EightPositionsKeyboard keys - ..." for a
    // discrete parameter.
    EightPositionsKeyboardKey(const std::string& name, int midiNote,
                              DeclarativeUI::IParameterControllerGenerator* generator,
                              ParamId paramId);
    ~EightPositionsKeyboardKey() override;

    int GetPosition() const { return mPosition; }
    void SetLeftWhiteDown(bool down) { mLeftWhiteDown = down; }
    void SetLeftBlackDown(bool down) { mLeftBlackDown = down; }
    // position := 1 when the key is on, + 2 with the black key below down, + 4 with the white
    // key below down; the picture follows.
    void UpdatePosition();
    void AddPositionPath(const std::string& path) { mPositionPaths.push_back(path); }
    // The picture path of a position; "" (logged) past the key's last position.
    std::string GetKeyPositionImagePath(int position) const;
    juce::Image GetKeyImage(int position) const;
    void SetCurrentImage(const juce::Image& image) { mCurrentImage = image; }
    const juce::Image& GetCurrentImage() const { return mCurrentImage; }

    bool hitTest(int x, int y) override;
    void PaintComponent(juce::Graphics& g) override;
    bool GetShouldSaveBounds() override { return false; }

private:
    int mPosition = 0;
    bool mLeftWhiteDown = false;
    bool mLeftBlackDown = false;
    std::vector<std::string> mPositionPaths;
    juce::Image mCurrentImage;
};

class EightPositionsKeyboard : public DeclarativeUI::SmartComponent,
                               public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr int kPositions = 8;

    struct KeyInfo
    {
        std::array<std::string, kPositions> mLowerPaths;
        std::array<std::string, kPositions> mUpperPaths;
        std::array<int, kPositions> mX{};
        std::array<int, kPositions> mWidth{};
        std::array<int, kPositions> mLowerHeight{};
        std::array<int, kPositions> mUpperHeight{};
        EightPositionsKeyboardKey* mLower = nullptr;
        EightPositionsKeyboardKey* mUpper = nullptr;
    };

    // Throws the folder errors, "EightPositionsKeyboard bitmap name not well formed : ..." with
    // the file, and the key-count and first-note errors.
    EightPositionsKeyboard(const std::string& name, const std::string& imagePath,
                           ParamId firstParam, int firstMidiNote, int nbKeys,
                           DeclarativeUI::IParameterControllerGenerator* generator, float scaleX,
                           bool fit, bool transparency);
    ~EightPositionsKeyboard() override;

    static EightPositionsKeyboard* Create(XmlNode* node, const std::string& name,
                                          DeclarativeUI::UIBuilder& builder);
    static bool IsWhiteKey(int note);

    void FillMapKeysInfos(const std::string& folder, int nbKeys, int firstMidiNote);
    // The velocity of a press at height y of a key part: one scale across both parts.
    int GetVelocity(EightPositionsKeyboardKey* key, int y) const;
    void NoteOnMouse(int note, int velocity);
    void NoteOffMouse();
    // Whether a drag from key `from` onto key `to` at `at` (keyboard coordinates; `yInTarget`
    // from the top of the target) switches notes, given the last switch point: moving up onto
    // a higher key, down onto a lower one, from a black key lower onto a white one or from a
    // white key higher onto a black one.
    static bool IsGlissandoSwitch(int from, int to, juce::Point<int> at, int yInTarget,
                                  juce::Point<int> last);

    const std::map<int, KeyInfo>& GetKeys() const { return mKeys; }
    int GetCurrentKey() const { return mCurrentKey; }
    int GetContentWidth() const { return mContentWidth; }
    DeclarativeUI::SmartComponent& GetTransformed() { return *mTransformed; }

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
    void PlaceKey(int note);
    static void SendVelocity(const KeyInfo& info, int velocity);
    EightPositionsKeyboardKey* NewKey(const std::string& name, int note, ParamId id);

    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    IMidiAssignmentManager* mMidiManager = nullptr;
    std::map<int, KeyInfo> mKeys;
    int mCurrentKey = -1;
    juce::Point<int> mLastSwitchPoint;
    ParamId mFirstParam;
    int mFirstMidiNote;
    bool mTransparency;
    float mScaleX;
    float mFitScale = 1.0f;
    int mContentWidth = 0;
    std::unique_ptr<DeclarativeUI::SmartComponent> mTransformed;
    std::vector<std::unique_ptr<EightPositionsKeyboardKey>> mOwnedKeys;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
