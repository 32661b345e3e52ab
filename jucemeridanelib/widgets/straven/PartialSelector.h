#pragma once
// PartialSelector (element "partialselector"): the row of twelve partial buttons of the
// additive-synthesis page, an SCList whose items (title + "_Item_" + n, n = 1 ... 12) are the
// partials. Bound parameters: the current partial (discrete: item i is current at index i + 1,
// 0 for none), the selected flags of the twelve partials, then optionally twelve second and
// twelve third flags (13 or 37 ids; any other count is refused).
//
// Each item shows one of five looks, as an image (folder "partial-img-path", the item's number
// and a suffix: "partial-default-img" required, "partial-selected-img", "partial-disabled-img",
// "partial-active-img" falling back to it) or as a background colour ("partial-default-color",
// "partial-hover-color", "partial-selected-color", "partial-active-color"):
// current -> active (code 3), else selected flag -> selected (1), else third flag set, or no
// third flag set anywhere and no second flag -> default (0) or hover (2) under the pointer,
// else disabled (0). "PartialSelect_ItemStatus" (item, code) reports each look.
//
// The slot "PartialSelect_LastActive" (list name ignored, item), connected to the list's own
// "SCList_LastActive", writes the current-partial parameter and the twelve selected flags from
// the list's selection and emits "PartialSelect_LastActiveSignal" (item). "PartialSelect_Blink"
// (item 0 ... 11) blinks a partial for 800 ms on a 200 ms timer (image mode: disabled and active
// pictures in turn); other items are ignored. Fewer than twelve items fail the build.
//
// A click on a partial is offered to MIDI learn first (the right button selects the current-
// partial parameter); while any bound parameter is in a learn state, clicks and keys leave the
// selection, and so the parameters, as they are.
//
// Message thread only.
#include "jucemeridanelib/widgets/controls/SCList.h"

#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include <array>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class PartialSelector : public SCList, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr int kNbPartials = 12;
    static constexpr int kBlinkMs = 800;
    static constexpr int kBlinkPeriodMs = 200;
    enum Look
    {
        kDefaultLook = 0,
        kSelectedLook = 1,
        kHoverLook = 2,
        kActiveLook = 3
    };

    struct Looks
    {
        bool mUseImages = false;
        std::string mFolder;
        std::string mDefault;
        std::string mSelected;
        std::string mDisabled;
        std::string mActive;
        juce::Colour mDefaultColour{0x00000000u};
        juce::Colour mHoverColour{0x00000000u};
        juce::Colour mSelectedColour{0x00000000u};
        juce::Colour mActiveColour{0x00000000u};
    };

    PartialSelector(const std::string& name, const Looks& looks,
                    DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<ParamId>& ids);
    ~PartialSelector() override;
    // Throws "Partial Editor - Missing default image suffix" and a wrong parameter count.
    static PartialSelector* Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder);

    // Throws when the list holds fewer than twelve items.
    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& event) override;
    void UpdateViewFromModel(ParamId id) override;
    void timerCallback() override;

    void SetLastActive(int item);
    void UpdateItem(int item);
    void Blink(int item);
    // The look code an item shows now.
    int GetLookCode(int item) const { return mLookCodes[static_cast<std::size_t>(item)]; }
    int GetBlinkCountdown(int item) const
    {
        return mBlinkCountdown[static_cast<std::size_t>(item)];
    }

private:
    int IndexOf(const DeclarativeUI::SmartComponent* component) const;
    float Value(int listIndex);
    std::string ImagePath(int item, const std::string& suffix) const;

    std::vector<ParamId> mParamIds;
    std::array<int, kNbPartials> mBlinkCountdown{};
    std::array<int, kNbPartials> mLookCodes{};
    int mSecondFlagsIndex = 13;
    int mThirdFlagsIndex = 25;
    DeclarativeUI::SignalVoidIntInt mItemStatus;
    DeclarativeUI::SignalVoidInt mLastActiveSignal;
    bool mAnyThirdFlagSet = false;
    Looks mLooks;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
