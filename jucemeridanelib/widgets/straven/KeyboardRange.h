#pragma once
// The key-zone widgets of the additive-synthesis page; both show the 128 MIDI keys across their
// width (key k covers [k w / 128, (k + 1) w / 128)).
//
// KeyboardRangeSelector (element "kbdrangeselector"): one key zone with fades drawn as a
// trapezoid over four note parameters (discrete, 128 keys: outer low, inner low, inner high,
// outer high), whose corners are hover-only draggable points. A drag snaps its corner to a key
// and keeps the four keys in order: the outer corners carry their inner neighbour with them and
// push the other inner one, the inner corners push each other and stop at the outer ones. Each
// drag is one edit bracket per parameter it writes, between "kbdrange_beginedit" and
// "kbdrange_endedit" (the pressed point's parameter id). The slot "kbdrange_updateparam" (id,
// value) moves a corner as a drag would. A press is offered to MIDI learn first (the right
// button selects the point's parameter); while a zone parameter is in a learn state a drag
// moves nothing.
//
// KeyboardRuler (element "kbdruler", "style" keyboard or "velocity", "keyboard_height"): a strip
// that takes no clicks, drawing a keyboard (or a velocity scale) whose keys glow where their
// per-key parameters (the first 128 ids) are non-zero, the edited key highlighted, and edge
// markers where a zone-edge parameter (the ids from 128 on, four groups of twelve) meets
// another's key during an edit ("kbdruler_beginEdit" id, "kbdruler_endEdit",
// "kbdruler_endEditAll").
//
// Message thread only.
#include "jucemeridanelib/widgets/EditGesture.h"
#include "jucemeridanelib/widgets/editors/DraggablePoint.h"

#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class KeyboardRangeSelector : public DeclarativeUI::SmartComponent,
                              public DeclarativeUI::IViewControlled,
                              public DraggablePoint::Owner
{
public:
    static constexpr int kNbKeys = 128;
    static constexpr int kPointSize = 26;
    static constexpr int kNoPoint = 4;
    // Whether one of the four zone parameters is in a learn state.
    bool IsLearning();

    KeyboardRangeSelector(const std::string& name,
                          DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<ParamId>& ids);
    ~KeyboardRangeSelector() override;
    // Throws when fewer than four parameters are bound.
    static KeyboardRangeSelector* Create(XmlNode* node, const std::string& name,
                                         DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void PaintComponent(juce::Graphics& g) override;
    void ResizeChildren() override;
    void UpdateViewFromModel(ParamId id) override;
    void OnPointDragged(DraggablePoint& point, int index, juce::Point<int> centre) override;
    void OnPointReleased(DraggablePoint& point, int index, juce::Point<int> centre) override;
    void OnPointPressed(DraggablePoint& point, int index, juce::Point<int> centre,
                        const juce::MouseEvent& event) override;

    void SetPointValue(float value, int point);
    bool SetClampedParam(float value, float low, float high, ParamId id, bool emit);
    // The key value (key / 127) a point's proposed centre x snaps to.
    float KeyValueFromX(int x, int point) const;
    float PointX(int point);
    DraggablePoint& GetPoint(int i) const { return *mPoints[static_cast<std::size_t>(i)]; }

private:
    float RangeValue(int point);
    void WriteNeighbour(int point, float value);

    std::array<ParamId, 4> mRangeParamIds{};
    std::array<std::unique_ptr<DraggablePoint>, 4> mPoints;
    int mPressedPoint = kNoPoint;
    DeclarativeUI::SignalVoidInt mBeginEdit;
    DeclarativeUI::SignalVoidInt mEndEdit;
    EditGesture mGesture{*this};
};

class KeyboardRuler : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kNbKeys = 128;
    enum Style
    {
        kKeyboardStyle = 0,
        kVelocityStyle = 1
    };

    KeyboardRuler(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<ParamId>& ids, int style, float keyboardHeightRatio);
    ~KeyboardRuler() override;
    // The first 128 ids are the key parameters, the rest the zone edges.
    static KeyboardRuler* Create(XmlNode* node, const std::string& name,
                                 DeclarativeUI::UIBuilder& builder);

    bool hitTest(int, int) override { return false; }
    void PaintComponent(juce::Graphics& g) override;
    void UpdateViewFromModel(ParamId id) override;
    void BeginEdit(ParamId id);
    void EndEdit();

    int GetEditedKey() const { return mEditedKey; }
    const std::map<ParamId, int>& GetEdgeMarkers() const { return mEdgeMarkers; }
    float GetKeyValue(int key) const { return mKeyValues[static_cast<std::size_t>(key)]; }

private:
    int ZonePosition(ParamId id) const;
    void Glow(juce::Graphics& g, int centre, float keyWidth);

    std::vector<ParamId> mZoneParamIds;
    std::vector<ParamId> mKeyParamIds;
    std::map<ParamId, int> mLastIndices;
    std::map<ParamId, int> mEdgeMarkers;
    float mKeyboardHeightRatio;
    int mEditedKey = -1;
    ParamId mEditedParamId = 0;
    int mStyle;
    std::array<float, kNbKeys> mKeyValues{};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
