#pragma once
// A musical keyboard that draws every key itself from four stretched pictures, built for
// "soft-keyboard":
//
//   <soft-keyboard title="Keys" param="KeyboardNote37" nb-keys="61" first-midi-note="36"
//                  white-released="__SKIN__/key_white.png" white-pressed="__SKIN__/key_white_on.png"
//                  black-released="__SKIN__/key_black.png" black-pressed="__SKIN__/key_black_on.png"
//                  white-margin="1" x="0" y="0" w="1280" h="96"/>
//
// Key i plays note "first-midi-note" + i through parameter first id + i: a press writes the
// velocity of its height (1 at the top edge, 127 at the bottom) as velocity / 127 within one
// gesture, a release or a move to another key writes 0. A key is drawn pressed while its
// parameter is above 0, whoever set it, so notes played elsewhere light their keys. Keys below
// "first-active-midi-note" are dimmed and ignore the mouse. A press is offered to MIDI learn
// first (the right button selects the key's parameter); a key whose parameter is in a learn
// state is not played.
//
// Where a black key overlaps a white key, the black key wins within the black key height.
//
// In the help line a hovered key is named by its note ("Key C3", middle C being C3); the
// keyboard's own tooltip name serves between the keys.
//
// Each picture is stretched once per size it is drawn at (in the display's pixels) and kept:
// a paint copies the kept pictures, which draws the same pixels (within rounding at their
// edges) as stretching them again at every lit key, for a third less of the keys' frame.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

class SoftKeyboard : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kWhitePressed = "WhitePressed";
    static constexpr const char* kWhiteReleased = "WhiteReleased";
    static constexpr const char* kBlackPressed = "BlackPressed";
    static constexpr const char* kBlackReleased = "BlackReleased";

    struct KeySpan
    {
        int mStart = 0;
        int mEnd = 0;
    };

    // Throws "Can't find image " + path + " for soft-keyboard " + name for a picture the image
    // manager does not find, and the binding's errors.
    SoftKeyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<ParamId>& params, const std::string& whitePressed,
                 const std::string& whiteReleased, const std::string& blackPressed,
                 const std::string& blackReleased, int firstMidiNote, int firstActiveMidiNote,
                 int nbKeys, int whiteMargin);
    ~SoftKeyboard() override;

    // The factory of "soft-keyboard". Throws "Attribute (" + name + ") required not defined",
    // "invalid stoi argument" / "stoi argument out of range", the picture and binding errors.
    static SoftKeyboard* Create(XmlNode* node, const std::string& name,
                                DeclarativeUI::UIBuilder& builder);

    static bool IsBlackNote(int note);

    // The key under a point of the component; -1 for none.
    int GetKeyAt(int x, int y) const;
    // Velocity 1..127 of a press at height y.
    int VelocityAt(float y) const;
    bool IsKeyActive(int index) const;
    bool IsPressed(int index) const { return mPressed[static_cast<std::size_t>(index)]; }
    // "Key " and the note's name of key `index` ("Key C#3").
    std::string KeyName(int index) const;
    const std::vector<KeySpan>& GetKeySpans() const { return mKeySpans; }
    int GetBlackKeyHeight() const { return mBlackKeyHeight; }
    int GetWhiteKeyCount() const { return mWhiteKeyCount; }
    int GetBlackKeyCount() const { return mBlackKeyCount; }
    int GetHeldKey() const { return mHeldKey; }

    // ---- SmartComponent, IViewControlled and JUCE ----------------------------------------------
    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void PaintComponent(juce::Graphics& g) override;
    void UpdateViewFromModel(ParamId id) override;
    std::string GetParamTooltip(ParamId id) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    // A key picture stretched to the size it is drawn at.
    struct StretchedPicture
    {
        juce::ImagePixelData::Ptr mSource;
        juce::Image mImage;
    };

    // `source` stretched to width x height display pixels, from the kept ones when it was made
    // before.
    juce::Image Stretched(const juce::Image& source, int width, int height);
    bool IsKeyLearning(int key);
    void Press(int key, float y);
    void ReleaseHeld();
    void WriteKey(int key, float value);

    float mWidthFactor = 1.0f;
    std::vector<ParamId> mParams;
    int mFirstMidiNote;
    int mFirstActiveMidiNote;
    int mWhiteMargin;
    int mWhiteKeyCount = 0;
    int mBlackKeyCount = 0;
    std::vector<bool> mPressed;
    std::vector<KeySpan> mKeySpans;
    int mBlackKeyHeight = 0;
    int mHeldKey = -1;
    std::vector<StretchedPicture> mStretched;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
