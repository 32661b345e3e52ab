#pragma once
// A combo box whose pop-up is a panel of the skin instead of a menu; built for
// "combobox-custom". The panel ("custom-comp", built before the combo box) holds one Button per
// item, named panel name + "_Item" + 1, 2, ...; its optional close button is panel name +
// "_Close". A press opens the panel just above the combo box, or at "custom-comp-x"/"-y" of the
// panel's parent, or offset by "custom-comp-x-rel"/"-y-rel" from the combo box; the place is
// kept as a fraction of the parent's size. A click on an item writes the parameter and closes
// the panel 300 ms later; a click on the panel or its close button closes it at once.
//
// When the parameter's item count has changed since the buttons were bound, a press binds them
// again; a panel that lacks a button for the new count keeps the old buttons (error line).
//
// Unlike "combobox" it reads none of the combo box's own attributes, shows no parameter help and
// has no MIDI-learn face (no controller label, no learn state); a press is still offered to the
// controller's MIDI learn selection, as every combo box's is.
//
// Message thread only.

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/Combobox.h"

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"

namespace Meridane {
namespace JuceMeridaneLib {

class ComboboxCustom : public Combobox,
                       public DeclarativeUI::ISmartComponentListener,
                       public juce::Timer
{
public:
    static constexpr int kCloseDelayMs = 300;

    // Throws CException when `panel` is null or an item button is missing.
    ComboboxCustom(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   ParamId paramId, DeclarativeUI::SmartComponent* panel, int x, int y,
                   bool relative);
    ~ComboboxCustom() override;

    static ComboboxCustom* Create(XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder);

    // Binds the panel's item buttons for the parameter's item count; throws CException (and
    // keeps the buttons bound before) when one is missing.
    void BindItemButtons();
    std::size_t GetItemButtonCount() const { return mItems.size(); }
    bool IsPanelOpen() const { return mPanelOpen; }
    DeclarativeUI::SmartComponent* GetPanel() const { return mPanel; }
    // The panel's place as fractions of its parent's size.
    juce::Point<float> GetPlace() const { return {mX, mY}; }

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;

private:
    void UnbindItems();

    DeclarativeUI::SmartComponent* mPanel;
    Button* mCloseButton = nullptr;
    float mX;
    float mY;
    bool mRelative;
    bool mPanelOpen = false;
    std::vector<Button*> mItems;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
