/*
 * Tints chosen colours of components towards a flash colour and back, driven by a timer.
 * FlashComponents saves each component's present colour and starts the timer; timerCallback then
 * moves the shared mTick up through the fade-in and down through the fade-out, and Apply mixes the
 * saved and flash colours by the resulting share. Each entry remembers the colour last set, and a
 * difference from the component's real colour shows that other code has changed it. RestoreColours
 * must run before colours are saved again, or a tint would be taken for the original.
 */
#include "jucemeridanelib/widgets/layout/ComponentFlasher.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
constexpr const char kClassName[] = "ComponentFlasher";
}

using DeclarativeUI::SmartComponent;

// Integer division drops part ticks: at 20 ticks a second, 1000 ms gives 20 ticks and 40 ms gives
// 0. A fade-in of 0 ticks is skipped, but the fade-out count is always used as a divisor and is
// kept at 1 or more.
ComponentFlasherAttributes::ComponentFlasherAttributes(unsigned int refreshRate,
                                                       unsigned int fadeInMs,
                                                       unsigned int fadeOutMs)
    : mFadeInTicks(refreshRate * fadeInMs / 1000u),
      mFadeOutTicks(std::max(1u, refreshRate * fadeOutMs / 1000u)),
      mRefreshRate(refreshRate)
{
}

ComponentFlasher::ComponentFlasher(const std::string& name,
                                   const ComponentFlasherAttributes& attributes)
    : ISmartComponentListener(name), ComponentFlasherAttributes(attributes)
{
    RegisterSlot<void()>(EditorNames::ComponentFlasher::kFlashComponents,
                         DeclarativeUI::e_void_void, [this] { FlashComponents(); });
}

ComponentFlasher::~ComponentFlasher()
{
    stopTimer();
    for (auto& [component, entry] : mEntries)
        component->RemoveListener(this);
}

// Description errors throw while the flasher is still held by a unique_ptr, so it is freed and
// unregistered from the components added so far.
ComponentFlasher* ComponentFlasher::Create(XmlNode* node, const std::string& name,
                                           DeclarativeUI::UIBuilder& builder)
{
    namespace Names = EditorNames::ComponentFlasher;
    namespace Utils = DeclarativeUI::UIBuilderUtils;
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const auto number = [&](const char* attribute, int fallback) {
        const XmlAttribute* found = node->first_attribute(attribute);
        return found == nullptr ? fallback : Utils::EvaluateInt(AttributeValue(*found), context);
    };
    const int rate = number(Names::kRefreshRate, 20);
    // Checked before the cast to unsigned, and needed because FlashComponents divides by the rate
    // to get the timer interval.
    if (rate <= 0)
        WIDGET_THROW(kClassName, std::string(EditorNames::Elements::kComponentFlasherAction) + " " +
                                     name + ": " + Names::kRefreshRate + " must be above 0");
    ComponentFlasherAttributes attributes(
        static_cast<unsigned int>(rate),
        static_cast<unsigned int>(std::max(0, number(Names::kFadeIn, 0))),
        static_cast<unsigned int>(std::max(0, number(Names::kFadeOut, 1000))));
    if (const XmlAttribute* colour = node->first_attribute(Names::kFlashColor))
    {
        const juce::Colour read = AColour::GetColourFromAttribute(colour, context.mStringConstants);
        attributes.mStrength = read.getFloatAlpha();
        attributes.mFlashColour = read.withAlpha(1.0f);
    }
    auto flasher = std::make_unique<ComponentFlasher>(name, attributes);
    for (XmlNode* child = node->first_node("smartcomponent"); child != nullptr;
         child = child->next_sibling("smartcomponent"))
    {
        const XmlAttribute* title = child->first_attribute("title");
        if (title == nullptr)
            WIDGET_THROW(kClassName, "Attribute (title) required not defined");
        const std::string target =
            DeclarativeUI::ReplaceStringConstants(AttributeValue(*title), context.mStringConstants);
        SmartComponent* root = builder.GetRootComponent();
        SmartComponent* component =
            root == nullptr ? nullptr : root->FindChildComponent(target, true, 1);
        if (component == nullptr)
            WIDGET_THROW(kClassName, "[ComponentFlasher] Unknown component " + target);
        const XmlAttribute* type = child->first_attribute(Names::kFlashType);
        if (type == nullptr)
            WIDGET_THROW(kClassName,
                         std::string("Attribute (") + Names::kFlashType + ") required not defined");
        const std::string text = AttributeValue(*type);
        // The index found here is stored as the entry's type, so the order must match the enum
        // Type.
        const char* const types[] = {"bg-color", "fg-color", "text-color"};
        int kind = -1;
        for (int i = 0; i < 3; ++i)
            if (text == types[i])
                kind = i;
        if (kind < 0)
            WIDGET_THROW(kClassName, std::string("Unknown ") + Names::kFlashType + " in " +
                                         EditorNames::Elements::kComponentFlasherAction + " " +
                                         name + ": " + text);
        const XmlAttribute* colour = child->first_attribute(Names::kFlashColor);
        flasher->AddComponent(component, kind,
                              colour == nullptr
                                  ? juce::Colour(kDefaultColour)
                                  : AColour::GetColourFromAttribute(colour,
                                                                    context.mStringConstants));
    }
    return flasher.release();
}

// An unknown type reads as kDefaultColour, and SetComponentColour ignores it without a repaint.
juce::Colour ComponentFlasher::GetComponentColour(int type, SmartComponent* component)
{
    switch (type)
    {
    case kBackground:
        return component->GetBackgroundColour();
    case kForeground:
        return component->GetForegroundColour();
    case kText:
        return component->GetTextColour();
    default:
        return juce::Colour(kDefaultColour);
    }
}

void ComponentFlasher::SetComponentColour(int type, SmartComponent* component, juce::Colour colour)
{
    switch (type)
    {
    case kBackground:
        component->SetBackgroundColour(colour);
        break;
    case kForeground:
        component->SetForegroundColour(colour);
        break;
    case kText:
        component->SetTextColour(colour);
        break;
    default:
        return;
    }
    component->repaint();
}

// Entries are keyed by component, so a component has one flashed colour; adding it again with
// another type replaces the first.
void ComponentFlasher::AddComponent(SmartComponent* component, int type, juce::Colour colour)
{
    if (component == nullptr)
        return;
    Entry entry;
    entry.mType = type;
    // The comparison is by value, so a colour given explicitly as 0x00FFFFFF also selects the
    // flasher's own colour and strength.
    if (colour == juce::Colour(kDefaultColour))
    {
        entry.mFlashColour = mFlashColour;
        entry.mStrength = mStrength;
    }
    else
    {
        // 0x80FF4040 splits into the opaque colour 0xFFFF4040 and a strength of 128 / 255, about
        // 0.5.
        entry.mFlashColour = colour.withAlpha(1.0f);
        entry.mStrength = colour.getFloatAlpha();
    }
    // The entry starts inactive, so the timer and RestoreColours pass over it until the next
    // FlashComponents.
    entry.mSavedColour = entry.mCurrentColour = GetComponentColour(type, component);
    mEntries[component] = entry;
    component->AddListener(this);
}

// kDefaultColour has no special meaning here: its alpha of 0 gives strength 0, and the flash then
// shows no tint.
void ComponentFlasher::SetFlashColour(SmartComponent* component, juce::Colour colour)
{
    const auto found = mEntries.find(component);
    if (found == mEntries.end())
        return;
    found->second.mFlashColour = colour.withAlpha(1.0f);
    found->second.mStrength = colour.getFloatAlpha();
}

bool ComponentFlasher::IsActive(SmartComponent* component) const
{
    const auto found = mEntries.find(component);
    return found != mEntries.end() && found->second.mActive;
}

// Mixes from the saved colour and not from the last frame, so rounding does not build up and a
// share of 0 gives the saved colour back.
void ComponentFlasher::Apply(SmartComponent* component, Entry& entry, float share)
{
    entry.mCurrentColour = entry.mSavedColour.interpolatedWith(entry.mFlashColour, share);
    SetComponentColour(entry.mType, component, entry.mCurrentColour);
}

// Ends a flash at once. Entries that have finished or were dropped are inactive and keep the
// colour they have.
void ComponentFlasher::RestoreColours()
{
    stopTimer();
    mTick = 0;
    for (auto& [component, entry] : mEntries)
        if (entry.mActive)
        {
            entry.mActive = false;
            // A colour someone else set meanwhile stays.
            if (GetComponentColour(entry.mType, component) == entry.mCurrentColour)
                SetComponentColour(entry.mType, component, entry.mSavedColour);
        }
}

void ComponentFlasher::FlashComponents()
{
    RestoreColours();
    // Without a fade-in the flash starts at full strength, with mTick at the top of the fade-out.
    // Either way `total` is not 0. For 20 fade-out ticks and strength 0.5 the first share is 20 x
    // 0.5 / 20 = 0.5.
    mFadingIn = mFadeInTicks != 0;
    mTick = mFadingIn ? 0 : static_cast<int>(mFadeOutTicks);
    const float total = static_cast<float>(mFadingIn ? mFadeInTicks : mFadeOutTicks);
    for (auto& [component, entry] : mEntries)
    {
        entry.mSavedColour = GetComponentColour(entry.mType, component);
        entry.mActive = true;
        Apply(component, entry, static_cast<float>(mTick) * entry.mStrength / total);
    }
    // 20 ticks a second give an interval of 50 ms.
    startTimer(static_cast<int>(1000.0 / static_cast<double>(mRefreshRate)));
}

// With 2 fade-in ticks, 4 fade-out ticks and strength 1, FlashComponents draws share 0 and the
// callbacks draw 0.5, 1, 0.75, 0.5, 0.25 and 0; the one after that stops the timer.
void ComponentFlasher::timerCallback()
{
    // The switch happens at the start of a callback, which then takes the first fade-out step too,
    // so the peak lasts one tick.
    if (mFadingIn && mTick >= static_cast<int>(mFadeInTicks))
    {
        mFadingIn = false;
        mTick = static_cast<int>(mFadeOutTicks);
    }
    float total = 0.0f;
    if (mFadingIn)
    {
        ++mTick;
        total = static_cast<float>(mFadeInTicks);
    }
    else
    {
        if (mTick == 0)
        {
            stopTimer();
            return;
        }
        --mTick;
        total = static_cast<float>(mFadeOutTicks);
    }
    for (auto& [component, entry] : mEntries)
    {
        if (!entry.mActive)
            continue;
        // The colour is no longer the one Apply set, so the entry drops out and the new colour
        // stays. The timer goes on for the others.
        if (GetComponentColour(entry.mType, component) != entry.mCurrentColour)
        {
            entry.mActive = false;
            continue;
        }
        Apply(component, entry, static_cast<float>(mTick) * entry.mStrength / total);
        // The share of 0 just applied has put the saved colour back, so nothing remains for
        // RestoreColours to undo.
        if (!mFadingIn && mTick == 0)
            entry.mActive = false;
    }
}

// Erasing the entry keeps the timer and the destructor from using the deleted component; a running
// flash goes on for the rest.
void ComponentFlasher::onSmartComponentDeleted(SmartComponent* component)
{
    mEntries.erase(component);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
