#pragma once
// A pop-up panel with a title bar and a close button, built for the element "window":
//
//   <window title="Settings" window-title="MIDI settings" title-height="HDR + 8" w="480"
//           h="320"> ... </window>
//
// "window-title" is required ("Attribute (window-title) required not defined"); "title-height"
// is an expression over the description's constants (default 26). The window paints its
// background ("window-bg"), then a title bar as high as the window's height times the ratio
// fixed when its children were built (title height / window height, so the bar follows
// resizes) in "window-title-bg", a one-pixel separator under it 16 pixels in from each side in
// "window-title-text-inactive", and the title centred in the bar in "window-title-text" with the
// drawable's font. All colours are the skin's named colours.
//
// The close button (a Button named window name + "_Close", 40 x 40) shows the glyph U+E905 of
// the icon font "Meridane.ttf"; it sits at the right end of the title bar with equal top and
// right margins of (title height - 40) / 2, never less than 0, so it never reaches outside the
// window. A click on it closes the window. The window owns the button: it deletes it itself
// until the button joins the relative layout (after the children are built), then the layout
// does.
//
// Message thread only.

#include "jucemeridanelib/widgets/windows/ATopLevelComponent.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"

#include <memory>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class Button;

class AWindow : public ATopLevelComponent
{
public:
    static constexpr int kDefaultTitleHeight = 26;
    static constexpr int kCloseButtonSize = 40;
    // The separator's inset from each side.
    static constexpr int kSeparatorInset = 16;
    static constexpr const char* kCloseGlyphFont = "Meridane.ttf";
    // U+E905 of the icon font, in UTF-8.
    static constexpr const char* kCloseGlyph = "\xEE\xA4\x85";

    AWindow(const std::string& name, const std::string& title, int titleHeight,
            bool closeButtonVisible);
    ~AWindow() override;

    // The factory of "window" (see above). Throws CException "Attribute (window-title) required
    // not defined" and the expression errors of "title-height".
    static AWindow* Create(XmlNode* node, const std::string& name,
                           const DeclarativeUI::UIBuilderContext& context);

    const std::string& GetTitle() const { return mTitle; }
    int GetTitleHeight() const { return mTitleHeight; }
    float GetTitleHeightRatio() const { return mTitleHeightRatio; }
    Button& GetCloseButton() { return *mCloseButton; }

    // The parent, then the close button: visibility, on top, placed, registered in the relative
    // layout; the title height ratio.
    void UpdateAfterChildrenLoading() override;
    void PaintComponent(juce::Graphics& g) override;
    // The close button closes the window; anything else as a panel.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;

private:
    std::string mTitle;
    int mTitleHeight;
    float mTitleHeightRatio = 0.0f;
    bool mCloseButtonVisible;
    // Owned here until the relative layout takes it.
    std::unique_ptr<Button> mOwnedCloseButton;
    Button* mCloseButton;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
