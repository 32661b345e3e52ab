/*
 * Turns a result row dropped on the zone into a load request, and tints the zone to show where a
 * drag can go. The drag callbacks find the list the drag came from, AcceptedRow picks the row, and
 * DropRow emits its file path with the slot. Flash and hover share one overlay colour and one
 * timer, so the drag callbacks stop the timer before they set the colour. The resting colour has
 * to be captured before the first drag, since every tint ends by restoring it.
 */
#include "jucemeridanelib/PresetBrowser/Panels/DropPresetComponent.h"

#include "jucemeridanelib/PresetBrowser/Panels/PanelSupport.h"

#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/Widgets/PresetBrowserResultList.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

#include "basictools/log/LogCategories.h"

#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr int kFirstFlashMs = 10;
constexpr int kFlashStepMs = 100;
// The preset player's own row of the instrument table.
constexpr int kPresetPlayerRow = 1;

}  // namespace

DropPresetComponent::DropPresetComponent(const std::string& name,
                                         PresetBrowserController& controller, int slot)
    : SmartComponent(name), mController(controller), mSlot(slot)
{
    RegisterSignal("SlotToLoad", DeclarativeUI::e_void_string_int, &mSlotToLoad);
    RegisterSlot<void(int)>("StartDraggingPreset", DeclarativeUI::e_void_int,
                            [this](int value) { StartDraggingPreset(value); });
}

DropPresetComponent::~DropPresetComponent()
{
    // No tick may reach a zone whose members are being destroyed.
    stopTimer();
}

DropPresetComponent* DropPresetComponent::Create(XmlNode* node, const std::string& name,
                                                 DeclarativeUI::UIBuilder& builder)
{
    int slot = 0;
    if (const XmlAttribute* attribute = node->first_attribute("slot"))
        slot = DeclarativeUI::UIBuilderUtils::EvaluateInt(AttributeValue(*attribute),
                                                          builder.GetContext());
    // Read before the zone is allocated, so a missing colour constant throws with nothing to free.
    const juce::Colour dragColour = ReadDragColour(node, builder.GetContext());
    auto* zone = new DropPresetComponent(name, RequireBrowserController(builder), slot);
    zone->SetDragColour(dragColour);
    return zone;
}

juce::Colour DropPresetComponent::ReadDragColour(const XmlNode* node,
                                                 const DeclarativeUI::UIBuilderContext& context)
{
    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                          context.mPredefinedStyles);
    const XmlAttribute* colour =
        DeclarativeUI::UIBuilderUtils::GetAttribute("fg_drag_color", node, style);
    if (colour == nullptr)
        return juce::Colour(kNoDragColour);
    const std::string value = AttributeValue(*colour);
    // The attribute holds the name of a constant, not a colour: a literal colour value that is no
    // constant's name throws too. The constant's text is parsed as hexadecimal ARGB, so "80ff0000"
    // gives a half-transparent red.
    const auto found = context.mStringConstants.find(value);
    if (found == context.mStringConstants.end())
        throw std::runtime_error("Color constant is missing : " + value);
    return juce::Colour::fromString(juce::String(found->second));
}

void DropPresetComponent::UpdateAfterChildrenLoading()
{
    mRestColour = mOverlay;
}

const PresetBrowserResultList* DropPresetComponent::SourceList(const SourceDetails& details)
{
    // The drag's source may be a component nested inside the list, so its parents are searched as
    // well. A source deleted meanwhile gives null and no list.
    for (const juce::Component* c = details.sourceComponent.get(); c != nullptr;
         c = c->getParentComponent())
        if (const auto* list = dynamic_cast<const PresetBrowserResultList*>(c))
            return list;
    return nullptr;
}

int DropPresetComponent::AcceptedRow(const PresetBrowserResultList& list) const
{
    // The rows being dragged win over the selection, which counts only when no dragged rows are
    // recorded.
    const std::vector<int>& rows =
        list.GetDraggedRows().empty() ? list.GetSelection() : list.GetDraggedRows();
    if (rows.size() != 1)
        return -1;
    const int row = rows.front();
    const auto& results = mController.GetResults();
    // The list's row is checked against the controller's current results before it is used as an
    // index.
    if (row < 0 || row >= static_cast<int>(results.size()))
        return -1;
    if (mSlot != 0 && results[static_cast<size_t>(row)].id.instrument == kPresetPlayerRow)
        return -1;
    return row;
}

bool DropPresetComponent::isInterestedInDragSource(const SourceDetails& details)
{
    if (details.description.toString() != juce::String(kRowPresetDrag))
        return false;
    // The same row test decides here and at the drop, so a drag of two rows, for instance, is
    // refused before it can tint the zone.
    const PresetBrowserResultList* list = SourceList(details);
    return list != nullptr && AcceptedRow(*list) >= 0;
}

void DropPresetComponent::itemDragEnter(const SourceDetails&)
{
    // Ends a running flash, whose next tick would replace the steady hover tint with a faded one.
    stopTimer();
    SetOverlay(mDragColour);
}

void DropPresetComponent::itemDragExit(const SourceDetails&)
{
    stopTimer();
    SetOverlay(mRestColour);
}

void DropPresetComponent::itemDropped(const SourceDetails& details)
{
    stopTimer();
    SetOverlay(mRestColour);
    // A refused row arrives as -1, which DropRow rejects without emitting.
    if (const PresetBrowserResultList* list = SourceList(details))
        DropRow(AcceptedRow(*list));
}

bool DropPresetComponent::DropRow(int row)
{
    const auto& results = mController.GetResults();
    if (row < 0 || row >= static_cast<int>(results.size()))
        return false;
    const PresetDataId& id = results[static_cast<size_t>(row)].id;
    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kNotice, "drop on slot ", mSlot, " preset ",
                                         id.ToString());
    mSlotToLoad(mController.GetPresetFilePath(id), mSlot);
    return true;
}

void DropPresetComponent::StartDraggingPreset(int value)
{
    if (mSlot != 0 && value == 1)
        return;
    // A new call during a flash starts the fade again from full strength.
    mFlashCount = kFlashSteps;
    stopTimer();
    startTimer(kFirstFlashMs);
}

void DropPresetComponent::timerCallback()
{
    stopTimer();
    if (mFlashCount <= 0)
    {
        // The flash is over: the zone shows as at rest, also when the drag never reached it.
        SetOverlay(mRestColour);
        return;
    }
    // The count runs from 10 down to 1, scaling the drag colour's own alpha: with an alpha of 0.5
    // the first tick shows 0.5, the sixth 0.25 and the tenth 0.05. The eleventh tick finds 0 and
    // restores the resting colour.
    SetOverlay(mDragColour.withAlpha(static_cast<float>(mFlashCount) * 0.1f *
                                     mDragColour.getFloatAlpha()));
    --mFlashCount;
    startTimer(kFlashStepMs);
}

void DropPresetComponent::SetOverlay(juce::Colour colour)
{
    mOverlay = colour;
    repaint();
}

void DropPresetComponent::PaintComponentOverChildren(juce::Graphics& g)
{
    if (!mOverlay.isTransparent())
        g.fillAll(mOverlay);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
