#pragma once
// Tabbed groups: actions of the UI description ("tabbed_group", "resizable_tabbed_group",
// "sliding_tabbed_group") that show one page (a component) at a time out of several, switched
// by toggle buttons, by a discrete parameter, or both. Each "controller" child adds a page: its
// "control" button and its "component"; a group of one page is a single toggle, whose
// "component_off" is shown while the button is off. A "default" child gives the parameter
// ("param" and the parameter attributes) and the first page ("component" or "idx").
//
//   TabbedGroup                      pages switched by their buttons;
//   TabbedGroupControlled            the page follows the parameter, choices write it;
//   ResizableTabbedGroup(Controlled) a base component ("base-component", "base-w", "base-h",
//                                    "resize-flags": 1 width, 2 height) fits the page shown;
//   SlidingTabbedGroupControlled     pages slide in sideways: 12 ticks of 50 ms, eased.
//
// Signals: "SwitchVisible" (page index), "ChangeFinished" (single toggle),
// "ChangeFinishedForComponent" (page index). Slots: "AllVisible", "SetActive" (index), and per
// page n "HidePage_n" and "SetActivePage_n"; the controlled groups add "ActivateParameter"
// (index) and "ResetParameter". A group owns none of its buttons or pages. A group bound to a
// parameter takes no part in MIDI learn: its tabs carry no controller label and switch pages
// whatever learn mode is on.
//
// Message thread only.

#include "jucemeridanelib/widgets/controls/Button.h"

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

class TabbedGroup : public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::Signals,
                    public DeclarativeUI::Slots
{
public:
    struct Page
    {
        Button* mButton = nullptr;
        DeclarativeUI::SmartComponent* mComponent = nullptr;
    };

    TabbedGroup(const std::string& title, bool selectOnMouseEntry);
    ~TabbedGroup() override;

    // The factory of the three action elements.
    static TabbedGroup* Create(XmlNode* node, const std::string& title,
                               DeclarativeUI::UIBuilder& builder);

    // Throws CException when the group already has an off component.
    void AddPage(Button* button, DeclarativeUI::SmartComponent* component,
                 DeclarativeUI::SmartComponent* offComponent);
    void SetActiveOnShow(bool on) { mSetActiveOnShow = on; }
    void SetDefaultComponent(DeclarativeUI::SmartComponent* component);
    // Closes page n's button and component; a bad index is only logged.
    void HidePage(int index);
    void ShowAllPages();

    virtual void CheckParameter() {}
    // Shows page `index` and closes the others (a single toggle: on when index > 0). Throws
    // CException for an index outside the pages.
    virtual void SetActivePage(int index);
    virtual void OnButtonToggled(DeclarativeUI::SmartComponent* component);
    virtual void SetToggleOn(bool on);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    const std::vector<Page>& GetPages() const { return mPages; }
    DeclarativeUI::SmartComponent* GetOffComponent() const { return mOffComponent; }
    bool IsSingleToggle() const { return mPages.size() == 1; }
    const std::string& GetTitle() const { return mTitle; }

protected:
    // The plain group's page switch, which the controlled groups call past their overrides.
    void ShowPage(int index);
    void Forget();

    std::string mTitle;
    std::vector<Page> mPages;
    DeclarativeUI::SmartComponent* mOffComponent = nullptr;
    bool mSelectOnMouseEntry;
    bool mSetActiveOnShow = true;
    DeclarativeUI::SignalVoidInt mSwitchVisible;
    DeclarativeUI::SignalVoidVoid mChangeFinished;
    DeclarativeUI::SignalVoidInt mChangeFinishedForComponent;
};

class TabbedGroupControlled : public TabbedGroup, public DeclarativeUI::IViewControlled
{
public:
    TabbedGroupControlled(const std::string& title, bool selectOnMouseEntry,
                          DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId);
    ~TabbedGroupControlled() override;

    // Throws CException when the parameter's item count does not match the pages (2 for a
    // single toggle).
    void CheckParameter() override;
    // Follows the parameter whatever the index.
    void SetActivePage(int index) override;
    void OnButtonToggled(DeclarativeUI::SmartComponent* component) override;
    void UpdateViewFromModel(ParamId id) override;
    void InitAfterAllGUILoaded() override;

    int GetParamIndex();

protected:
    void WriteValue(float value);
};

// The base component that follows the page shown.
class ResizableTabbedGroupBase
{
public:
    virtual ~ResizableTabbedGroupBase() = default;
    // Reads "base-component", "base-w", "base-h" and "resize-flags" from the action element; an
    // absent one keeps its start value (none, 0, 0, 2), so a base without "base-h" is as high as
    // the page shown. The group does not listen to the base then.
    void AddBaseComponent(XmlNode* node, DeclarativeUI::UIBuilder& builder);
    // Takes the base and listens to it; a size of 0 or less is the base's own.
    virtual void SetBaseComponent(DeclarativeUI::SmartComponent* component, int width,
                                  int height) = 0;
    void ResizeBase(DeclarativeUI::SmartComponent* page);
    DeclarativeUI::SmartComponent* GetBaseComponent() const { return mBase.getComponent(); }

protected:
    void StoreBase(DeclarativeUI::SmartComponent* component, int width, int height);
    // Refits the base when the page shown is the one resized.
    void FitShownPage(const TabbedGroup& group, DeclarativeUI::SmartComponent* resized);
    // Forgets the base when it is the component deleted; false otherwise.
    bool ForgetBase(DeclarativeUI::SmartComponent* component,
                    DeclarativeUI::ISmartComponentListener* listener);
    // The page shown now (the off component when visible, else the first visible page).
    static DeclarativeUI::SmartComponent* ShownPage(const TabbedGroup& group);

    // Forgotten by itself when the base goes before the group.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mBase;
    int mBaseWidth = 0;
    int mBaseHeight = 0;
    int mResizeFlags = 2;
    DeclarativeUI::SmartComponent* mShownPage = nullptr;
};

class ResizableTabbedGroup : public TabbedGroup, public ResizableTabbedGroupBase
{
public:
    using TabbedGroup::TabbedGroup;
    ~ResizableTabbedGroup() override;
    void SetBaseComponent(DeclarativeUI::SmartComponent* component, int width, int height) override;
    void SetActivePage(int index) override;
    void SetToggleOn(bool on) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
};

class ResizableTabbedGroupControlled : public TabbedGroupControlled, public ResizableTabbedGroupBase
{
public:
    using TabbedGroupControlled::TabbedGroupControlled;
    ~ResizableTabbedGroupControlled() override;
    void SetBaseComponent(DeclarativeUI::SmartComponent* component, int width, int height) override;
    void UpdateViewFromModel(ParamId id) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
};

class SlidingTabbedGroupControlled : public TabbedGroupControlled, public juce::Timer
{
public:
    static constexpr int kSteps = 12;
    static constexpr int kTickMs = 50;

    using TabbedGroupControlled::TabbedGroupControlled;
    ~SlidingTabbedGroupControlled() override;
    void SetActivePage(int index) override;
    void UpdateViewFromModel(ParamId id) override;
    void timerCallback() override;
    int GetStep() const { return mStep; }
    bool GoesBackwards() const { return mBackwards; }

private:
    DeclarativeUI::SmartComponent* PageAt(int index) const;

    int mFrom = 0;
    int mTo = 0;
    int mStep = 0;
    bool mBackwards = false;
    bool mInitialised = false;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
