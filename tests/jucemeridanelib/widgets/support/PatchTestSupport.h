#pragma once
// The fixture of the patch panel and slot container tests: the gallery skin
// (gallery/PatchGallery.xml) built over its test parameters, with a scripted mouse and menu
// runner, and drags between sockets as a person makes them (press on one component, drags,
// the pointer over the drop target at the release).

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMouse.h"

#include <fstream>
#include <sstream>

namespace TarnixTest {

// The items of the patch inputs' parameters: "Patch0" (not connected) .. "Patch3".
constexpr int kPatchGalleryItems = 4;

// Every parameter of the gallery; the patch inputs at the given items.
inline void AddPatchGalleryParameters(FakeParameterModel& model, int item1 = 0, int item2 = 0,
                                      int item3 = 0)
{
    model.AddDiscrete(501, "Patch", kPatchGalleryItems, item1);
    model.AddDiscrete(502, "Patch", kPatchGalleryItems, item2);
    model.AddDiscrete(503, "Patch", kPatchGalleryItems, item3);
    model.AddDiscrete(601, "Routing", 2, 1);
    model.AddDiscrete(602, "Pedal", 2, 1);
    const int effects[] = {1, 0, 3, 0};
    for (int s = 0; s < 4; ++s)
        model.AddDiscrete(static_cast<ParamId>(603 + s), "Effect", 5, effects[s]);
    for (int s = 0; s < 3; ++s)
        model.AddDiscrete(static_cast<ParamId>(701 + s), "Stomp", 3, s);
    const int modules[] = {0, 1, 3};
    for (int s = 0; s < 3; ++s)
        model.AddDiscrete(static_cast<ParamId>(801 + s), "Module", 4, modules[s]);
}

// The pedal board's cable pictures in `folder`/gallery: bars of one colour per kind, 40 x 12.
inline void WritePatchGalleryPictures(const std::string& folder)
{
    const std::pair<const char*, juce::uint32> kinds[] = {{"cable_in", 0xFFE0E0E0u},
                                                          {"cable_out", 0xFFE08040u},
                                                          {"cable_direct", 0xFF40E080u},
                                                          {"cable_link", 0xFF8080FFu},
                                                          {"cable_nostomp", 0xFFFF4040u},
                                                          {"cable_nostomp_direct", 0xFF40FFFFu}};
    for (const auto& [kind, colour] : kinds)
    {
        const bool numbered =
            std::string(kind) != "cable_nostomp" && std::string(kind) != "cable_nostomp_direct";
        for (int i = numbered ? 1 : 0; i <= (numbered ? 5 : 0); ++i)
        {
            juce::Image image(juce::Image::ARGB, 40, 12, true);
            juce::Graphics(image).fillAll(juce::Colour(colour));
            const std::string name = folder + "/gallery/" + kind +
                                     (numbered ? std::to_string(i) : std::string()) + ".png";
            ASSERT_TRUE(WritePng(name, image)) << name;
        }
    }
}

inline std::string PatchGallerySkin()
{
    std::ifstream in(std::string(TARNIX_SOURCE_DIR) +
                     "/tests/jucemeridanelib/widgets/gallery/PatchGallery.xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PatchGalleryTest : public WidgetBuilderTest
{
protected:
    static constexpr int kPatchItems = kPatchGalleryItems;

    void AddPatchParameters(int item1 = 0, int item2 = 0, int item3 = 0)
    {
        AddPatchGalleryParameters(mModel, item1, item2, item3);
    }
    static std::string GallerySkin() { return PatchGallerySkin(); }
    void BuildGallery()
    {
        WritePatchGalleryPictures(mFolder.Path());
        ASSERT_TRUE(Build(GallerySkin())) << LogText();
    }

    static juce::Point<float> Middle(const juce::Component& component)
    {
        return component.getLocalBounds().toFloat().getCentre();
    }
    // Presses at the middle of `from`, drags to the middle of `over` and releases there.
    void DragBetween(juce::Component& from, juce::Component& over)
    {
        const juce::Point<float> start = Middle(from);
        const juce::Point<float> end =
            over.getScreenPosition().toFloat() - from.getScreenPosition().toFloat() + Middle(over);
        mMouse.MoveOver(from, start.x, start.y);
        mMouse.mState.mLeft = true;
        from.mouseDown(MouseEventAt(from, start, kLeftButton));
        from.mouseDrag(MouseEventAt(from, (start + end) / 2.0f, kLeftButton, start));
        from.mouseDrag(MouseEventAt(from, end, kLeftButton, start));
        mMouse.MoveOver(over, Middle(over).x, Middle(over).y);
        mMouse.mState.mLeft = false;
        from.mouseUp(MouseEventAt(from, end, {}, start));
    }
    // A right click: press and release with the right button.
    static void RightClick(juce::Component& component)
    {
        const juce::Point<float> at = Middle(component);
        component.mouseDown(MouseEventAt(component, at, kRightButton));
        component.mouseUp(MouseEventAt(component, at, kRightButton));
    }
    float Value(ParamId id) { return mModel.mParams[id].mValue; }

    ScriptedMouse mMouse;
    ScriptedMenuRunner mMenus;
};

}  // namespace TarnixTest
