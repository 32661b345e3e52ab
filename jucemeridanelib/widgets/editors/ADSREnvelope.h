#pragma once
// ADSREnvelope: an envelope of up to five stages (delay, attack, decay, sustain, release) drawn
// between five square DraggablePoints (element "adsrenvelope"):
//
//   <adsrenvelope title="Env1" x="0" y="0" w="400" h="200" index="1" fg-color="FF40C0FF">
//     <multiple_params param="ENV1_ATTACK" title="attack"/> ... "peak", "decay", "sustain",
//     "release", and optionally "delay", "initial_peak", "feedback_current_phase",
//     "feedback_phase_position"
//   </adsrenvelope>
//
// Each parameter takes the role its title names (exact, case-sensitive). A time stage spans
// T(v) / (4 T(1)) of the width, T being the attack parameter's mapping, so the four stages fit;
// a level is v (H - point size / 2) above the bottom edge. The points follow the parameters
// only: a drag writes the parameters of the point (one edit bracket per parameter, from the
// press to the release; nothing while MIDI learn is on) and their change notifications move the
// points, a stage moving every later point.
//
// Several envelopes may lie on top of each other: the slot "adsrenvelope_status" (envelope,
// status) sets the status of the one whose "index" is envelope + 1. Status 0 sends it to the
// back, 1 and 2 draw it lighter or in blue in front, 3 makes it editable in front with glowing
// lines, always-visible points in the "fg-color" and a live marker that follows
// "feedback_current_phase" / "feedback_phase_position". Below status 3 every click goes
// through to what lies behind; in status 3 only clicks on a point are taken.
//
// Message thread only.
#include "jucemeridanelib/widgets/EditGesture.h"
#include "jucemeridanelib/widgets/editors/DraggablePoint.h"

#include "basictools/mapping/Mapping.h"
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class ADSREnvelope : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IViewControlled,
                     public DraggablePoint::Owner
{
public:
    enum Role
    {
        kAttack,
        kPeak,
        kDecay,
        kSustain,
        kRelease,
        kDelay,
        kInitialPeak,
        kCurrentPhase,
        kPhasePosition,
        kNbRoles
    };
    static constexpr int kNbPoints = 5;
    static constexpr int kPointSize = 26;

    // Throws "ADSR Envelope : unable to find mandatory parameter(s) : attack, peak, decay,
    // sustain, release" when a mandatory role has no parameter.
    ADSREnvelope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<ParamId>& ids, const std::vector<std::string>& titles);
    ~ADSREnvelope() override;
    static ADSREnvelope* Create(XmlNode* node, const std::string& name,
                                DeclarativeUI::UIBuilder& builder);

    void SetStatus(int status);
    int GetStatus() const { return mStatus; }
    void SetIndex(int index) { mIndex = index; }
    int GetIndex() const { return mIndex; }
    // The parameter bound to a role, -1 for none.
    int GetRoleParamId(Role role) const { return mParamIds[static_cast<std::size_t>(role)]; }
    float GetRoleValue(Role role) const { return mRoleValues[static_cast<std::size_t>(role)]; }
    DraggablePoint& GetPoint(int index) { return *mPoints[static_cast<std::size_t>(index)]; }

    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void UpdateViewFromModel(ParamId id) override;
    bool hitTest(int x, int y) override;
    void PaintComponent(juce::Graphics& g) override;

    void OnPointPressed(DraggablePoint& point, int index, juce::Point<int> centre,
                        const juce::MouseEvent& event) override;
    void OnPointDragged(DraggablePoint& point, int index, juce::Point<int> centre) override;
    void OnPointReleased(DraggablePoint& point, int index, juce::Point<int> centre) override;

    // The live marker's centre and diameter; false when none is drawn.
    bool GetLiveMarker(juce::Point<int>& centre, int& diameter) const;

private:
    // The roles a point writes, in writing order.
    std::vector<Role> PointRoles(int index) const;
    bool IsBound(Role role) const { return GetRoleParamId(role) >= 0; }
    // Whether MIDI learn holds one of the point's parameters.
    bool IsLearning(int index);
    float Scale() const;

    int mStatus = 0;
    int mIndex = -1;
    int mInitialHeight = 0;
    std::array<int, kNbRoles> mParamIds;
    std::array<float, kNbRoles> mRoleValues{};
    std::array<std::unique_ptr<DraggablePoint>, kNbPoints> mPoints;
    MappingTools::Mapping mTimeMapping;
    EditGesture mGesture{*this};
    bool mDragging = false;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
