/*
 * Moves one loaded child out of the viewer's child entries and into a viewport, then keeps its
 * size in step with its content. UpdateAfterChildrenLoading takes ownership of the instrument and
 * listens to its children. Their resize and visibility callbacks lead to FitToContent, which sizes
 * the instrument, and the viewport scrolls whatever exceeds the viewer. Without an instrument the
 * callbacks have no effect.
 */
#include "jucemeridanelib/widgets/patching/InstrumentViewer.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::InstrumentViewer;

}  // namespace

InstrumentViewer::InstrumentViewer(const std::string& name, std::string attachedName, bool fit)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mAttachedName(std::move(attachedName)),
      mFit(fit)
{
    setBufferedToImage(false);
}

InstrumentViewer::~InstrumentViewer()
{
    // The children must drop this listener while both sides still exist.
    if (mInstrument != nullptr)
        for (int i = 0; i < mInstrument->GetNbChildren(); ++i)
            if (DeclarativeUI::SmartComponent* child = mInstrument->GetChild(i))
                child->RemoveListener(this);
    // The viewport lets go of the instrument before it is deleted. The false here and at loading
    // keeps deletion with mInstrument alone.
    mViewport.setViewedComponent(nullptr, false);
    mInstrument.reset();
}

InstrumentViewer* InstrumentViewer::Create(XmlNode* node, const std::string& name,
                                           DeclarativeUI::UIBuilder&)
{
    std::string attached;
    if (const XmlAttribute* found = node->first_attribute(Names::kAttachedComp))
        attached = AttributeValue(*found);
    bool fit = true;
    if (const XmlAttribute* found = node->first_attribute(Names::kFitInstrument))
        fit = GetBoolAttribute(found, EditorNames::Elements::kInstrumentViewer);
    return new InstrumentViewer(name, attached, fit);
}

void InstrumentViewer::UpdateAfterChildrenLoading()
{
    // A direct child only, and no log line when there is none (depth 1).
    if (mAttachedName.empty() || FindChildComponent(mAttachedName, false, 1) == nullptr)
        return;
    mInstrument = RemoveChildEntry(mAttachedName);
    if (mInstrument == nullptr)
        return;
    // Covers only the children present now; one added later would not trigger a fit.
    for (int i = 0; i < mInstrument->GetNbChildren(); ++i)
        if (DeclarativeUI::SmartComponent* child = mInstrument->GetChild(i))
            child->AddListener(this);
    mViewport.setViewedComponent(mInstrument.get(), false);
    addAndMakeVisible(mViewport);
    mViewport.setAlwaysOnTop(true);
    // Among always-on-top siblings the viewport goes to the back, yet it stays above the ordinary
    // ones.
    mViewport.toBack();
    mViewport.setBounds(getLocalBounds());
}

void InstrumentViewer::ResizeChildren()
{
    mViewport.setBounds(0, 0, getWidth(), getHeight());
    SmartComponent::ResizeChildren();
}

void InstrumentViewer::FitToContent(juce::Component* shown)
{
    if (mInstrument == nullptr || !mFit)
        return;
    // Measured from the instrument's origin. A visible child reaching 300 by 200 and a hidden one
    // reaching 500 by 100 give 300 by 200, or 500 by 200 when the hidden one is `shown`.
    int right = 0;
    int bottom = 0;
    for (juce::Component* child : mInstrument->getChildren())
        if (child->isVisible() || child == shown)
        {
            right = std::max(right, child->getRight());
            bottom = std::max(bottom, child->getBottom());
        }
    if (right > 0 && bottom > 0)
        mInstrument->setSize(right, bottom);
}

void InstrumentViewer::onSmartComponentResized(DeclarativeUI::SmartComponent*)
{
    FitToContent(nullptr);
}

bool InstrumentViewer::onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component,
                                                          bool requested)
{
    FitToContent(requested ? component : nullptr);
    return true;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
