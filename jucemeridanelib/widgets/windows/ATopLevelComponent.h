#pragma once
// The in-editor pop-up panel, built for the element "toplevel":
//
//   <toplevel title="About" w="400" h="300" close-on-click="1" close-on-escape="1"
//             darkening-parent="1"> ... </toplevel>
//
// A panel opens centred over its parent SmartComponent, above a backdrop (named panel name +
// "_TransparentPanel") that covers the whole parent while the panel is open. The backdrop is a
// sibling of the panel inside the parent, never its child; it is black at alpha 0.5 (ARGB
// 7F000000) when darkening, else transparent white, and either way it takes the clicks so that
// the editor behind cannot be used. A click on the backdrop (reported already at the press) is
// logged and closes the panel when close-on-click is set; the Escape key closes it when
// close-on-escape is set and the panel (or a child) holds the keyboard focus, which opening
// gives it. Closing hides the backdrop, then the panel (signal "IsNotVisible").
//
// The panel finds its parent once its children are built (UpdateAfterChildrenLoading); a parent
// that is no SmartComponent throws CException "The parent component of toplevel " + name +
// " should be a smartcomponent". The panel holds the backdrop by value and removes it from the
// parent when it goes.
//
// Other panels derive from it: AWindow (a title bar and a close button) and the message window
// of MessageManager. Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/xml/XmlTools.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class ATopLevelComponent : public DeclarativeUI::SmartComponent,
                           public DeclarativeUI::ISmartComponentListener
{
public:
    // The backdrop's colour while darkening: black at alpha int(0.5 x 255.996) = 127.
    static constexpr juce::uint32 kDarkeningColour = 0x7F000000u;
    // The backdrop's colour otherwise: transparent white.
    static constexpr juce::uint32 kTransparentColour = 0x00FFFFFFu;

    ATopLevelComponent(const std::string& name, bool closeOnClick, bool closeOnEscape);
    ~ATopLevelComponent() override;

    // The factory of "toplevel": "close-on-click", "close-on-escape" and "darkening-parent",
    // each "0" or "1" (default 0; another text throws GetBoolAttribute's CException).
    static ATopLevelComponent* Create(XmlNode* node, const std::string& name);

    // The backdrop black at alpha 0.5, or transparent white.
    void SetDarkening(bool darken);
    bool GetCloseOnClick() const { return mCloseOnClick; }
    bool GetCloseOnEscape() const { return mCloseOnEscape; }
    DeclarativeUI::SmartComponent& GetBackdrop() { return mTransparentPanel; }
    // The parent found once the children were built; null before.
    DeclarativeUI::SmartComponent* GetParentSmartComponent() const { return mParentComponent; }

    // ---- SmartComponent and JUCE operations -----------------------------------------------
    // Finds the parent (or throws, see above) and adds the backdrop to it, hidden, on top.
    void UpdateAfterChildrenLoading() override;
    // Backdrop over the whole parent and shown; the panel centred (integer halves), opened
    // ("IsVisible"), above the backdrop, with the keyboard focus. Nothing before a parent is
    // known but the base opening.
    void OpenComponent(const std::string& text) override;
    // Hides the backdrop, then the base closing.
    void CloseComponent(const std::string& text) override;
    // Escape closes the panel and is consumed when close-on-escape is set; any other key, or
    // Escape without the flag, is not consumed.
    bool keyPressed(const juce::KeyPress& key) override;
    // Only the backdrop's click counts: logged ("gui", info, "Click on transparent panel " +
    // backdrop name), closing the panel with close-on-click.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;

private:
    DeclarativeUI::SmartComponent mTransparentPanel;
    DeclarativeUI::SmartComponent* mParentComponent = nullptr;
    bool mCloseOnClick;
    bool mCloseOnEscape;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
