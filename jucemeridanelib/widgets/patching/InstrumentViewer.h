#pragma once
// InstrumentViewer ("instrument-viewer"): shows one of its own XML children, the instrument
// ("attached_comp"), inside a scrolling viewport that covers the whole viewer. With
// "fit-instrument" (1 by default) the instrument's size follows its visible children: a child
// resized, or about to be shown or hidden, fits it again (a child about to be shown counts
// already; one about to be hidden still counts until the next fit). A name that matches no
// direct child leaves the viewer empty. The viewer keeps the instrument for its lifetime.
//
// Message thread only.
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include <memory>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class InstrumentViewer : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener
{
public:
    InstrumentViewer(const std::string& name, std::string attachedName, bool fit);
    ~InstrumentViewer() override;
    static InstrumentViewer* Create(XmlNode* node, const std::string& name,
                                    DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    // Sizes the instrument to the right and bottom edges of its children that are visible or
    // are `shown`; nothing without an instrument, without fitting, or for an empty extent.
    void FitToContent(juce::Component* shown);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component,
                                            bool requested) override;

    DeclarativeUI::SmartComponent* GetInstrument() const { return mInstrument.get(); }
    juce::Viewport& GetViewport() { return mViewport; }

private:
    std::string mAttachedName;
    bool mFit;
    juce::Viewport mViewport{"Viewport"};
    std::unique_ptr<DeclarativeUI::SmartComponent> mInstrument;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
