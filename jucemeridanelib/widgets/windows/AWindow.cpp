/*
 * Adds a painted title bar and a close button to the pop-up panel. The constructor builds the
 * button; UpdateAfterChildrenLoading later places it, hands over its ownership and fixes the ratio
 * from which PaintComponent works out the bar height at each paint. The base is built with both of
 * its close flags off, so neither a backdrop click nor Escape closes this window; the button's
 * click does.
 */
#include "jucemeridanelib/widgets/windows/AWindow.h"

#include "jucemeridanelib/widgets/controls/Button.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AFont.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;

namespace {

// PaintComponent looks its colours up at every paint, while those the constructor hands to the
// button and background are looked up once.
juce::Colour Named(const char* name)
{
    return CSingleton<AColour>::GetInstance()->GetColour(name);
}

}  // namespace

// The raw mCloseButton is initialised from mOwnedCloseButton, so the owner has to stay declared
// before it in the class.
AWindow::AWindow(const std::string& name, const std::string& title, int titleHeight,
                 bool closeButtonVisible)
    : ATopLevelComponent(name, false, false),
      mTitle(title),
      mTitleHeight(titleHeight),
      mCloseButtonVisible(closeButtonVisible),
      mOwnedCloseButton(std::make_unique<Button>(name + "_Close", false)),
      mCloseButton(mOwnedCloseButton.get())
{
    mCloseButton->setSize(kCloseButtonSize, kCloseButtonSize);
    mCloseButton->SetFont(CSingleton<AFont>::GetInstance()->GetFont(kCloseGlyphFont));
    mCloseButton->SetText(kCloseGlyph);
    mCloseButton->SetTextColour(Named("window-title-text"));
    mCloseButton->SetBackgroundColour(Named("window-title-bg"));
    mCloseButton->setVisible(closeButtonVisible);
    addChildComponent(*mCloseButton);
    mCloseButton->AddListener(this);
    SetBackgroundColour(Named("window-bg"));
}

AWindow::~AWindow()
{
    // Both the members and the base parts are torn down after this body, so the button is still
    // alive whichever of them owns it by now.
    mCloseButton->RemoveListener(this);
}

AWindow* AWindow::Create(XmlNode* node, const std::string& name,
                         const DeclarativeUI::UIBuilderContext& context)
{
    const XmlAttribute* title = node->first_attribute("window-title");
    // The dereference of title in the return statement relies on this check throwing when the
    // attribute is missing.
    CheckRequiredAttribute(title, "jucemeridanelib/widgets/AWindow", __LINE__, "window-title");
    int titleHeight = kDefaultTitleHeight;
    if (const XmlAttribute* height = node->first_attribute("title-height"))
        titleHeight = DeclarativeUI::UIBuilderUtils::EvaluateInt(AttributeValue(*height), context);
    return new AWindow(name, AttributeValue(*title), titleHeight, true);
}

void AWindow::UpdateAfterChildrenLoading()
{
    // The base goes first: if it throws over an unsuitable parent, the button still belongs to the
    // unique_ptr and is freed with the window.
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mCloseButton->setVisible(mCloseButtonVisible);
    mCloseButton->toFront(false);
    // Equal margins above and to the right, inside the window even when the title bar is lower
    // than the button.
    const int margin = std::max(0, (mTitleHeight - mCloseButton->getHeight()) / 2);
    // In a window 480 wide, a title height of 60 gives margin 10 and x = 480 - 40 - 10 = 430; the
    // default 26 gives -7, raised to 0, and x = 440.
    mCloseButton->setTopLeftPosition(getWidth() - mCloseButton->getWidth() - margin, margin);
    // Its colours become its resting ones, as for a button of the description.
    mCloseButton->UpdateAfterChildrenLoading();
    // release() leaves a single owner, and the null it leaves behind stops a second call from
    // registering the button twice. mCloseButton goes on pointing to it.
    if (mOwnedCloseButton != nullptr)
        AddChildComponentEntry(mOwnedCloseButton.release());
    // Title height 40 in a window 320 high gives 0.125, so the bar grows to 80 when the window
    // reaches 640. A window without height gets 0 instead of a division by zero.
    mTitleHeightRatio =
        getHeight() > 0 ? static_cast<float>(mTitleHeight) / static_cast<float>(getHeight()) : 0.0f;
}

void AWindow::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    const int w = getWidth();
    const float titleBar = static_cast<float>(getHeight()) * mTitleHeightRatio;
    // The fill and the text use whole pixels while the separator keeps the fraction: a bar of 37.5
    // is filled to 37 and its line starts at 37.5.
    const int barHeight = static_cast<int>(titleBar);
    g.setColour(Named("window-title-bg"));
    g.fillRect(0, 0, w, barHeight);
    g.setColour(Named("window-title-text-inactive"));
    g.fillRect(juce::Rectangle<float>(static_cast<float>(kSeparatorInset), titleBar,
                                      static_cast<float>(w - 2 * kSeparatorInset), 1.0f));
    g.setColour(Named("window-title-text"));
    g.setFont(GetFont());
    g.drawText(Utf8ToJuceString(mTitle), 0, 0, w, barHeight, juce::Justification::centred, false);
}

void AWindow::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == mCloseButton)
        CloseComponent("");
    else
        ATopLevelComponent::onSmartComponentClicked(component, event);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
