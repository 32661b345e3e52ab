#pragma once
// The action that makes components flash, built for "component-flasher" among the actions:
//
//   <component-flasher title="SaveFlash" refresh-rate="20" fade-in="0" fade-out="1000"
//                      flash-color="FFFFFFFF">
//     <smartcomponent title="SaveButton" flash-type="bg-color" flash-color="80FF4040"/>
//   </component-flasher>
//
// Its slot "FlashComponents" tints the background ("bg-color"), foreground ("fg-color") or text
// ("text-color") colour of every listed component towards its flash colour, rising over the
// fade-in and falling back over the fade-out, one step per tick of refresh-rate ticks a second.
// A flash colour's alpha is its strength: the largest share of the flash colour in the mix. A
// component whose colour someone else changes during a flash keeps that colour and is left
// alone; a new flash puts the saved colours back first.
//
// Message thread only (slot calls and the timer).

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "basictools/xml/XmlTools.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class SmartComponent;
class UIBuilder;
}  // namespace DeclarativeUI

struct ComponentFlasherAttributes
{
    // Ticks from the rate (ticks a second) and the times in milliseconds; at least one fade-out
    // tick.
    ComponentFlasherAttributes(unsigned int refreshRate, unsigned int fadeInMs,
                               unsigned int fadeOutMs);

    juce::Colour mFlashColour{0xFFFFFFFFu};
    float mStrength = 1.0f;
    unsigned int mFadeInTicks;
    unsigned int mFadeOutTicks;
    unsigned int mRefreshRate;
};

class ComponentFlasher : public DeclarativeUI::ISmartComponentListener,
                         public DeclarativeUI::Slots,
                         public juce::Timer,
                         public ComponentFlasherAttributes
{
public:
    enum Type
    {
        kBackground = 0,
        kForeground = 1,
        kText = 2,
    };
    // The colour that stands for "the flasher's own colour and strength".
    static constexpr juce::uint32 kDefaultColour = 0x00FFFFFFu;

    ComponentFlasher(const std::string& name, const ComponentFlasherAttributes& attributes);
    ~ComponentFlasher() override;

    // The factory. Throws "Attribute (title) required not defined", "[ComponentFlasher] Unknown
    // component <title>", "Attribute (flash-type) required not defined", "Unknown flash-type in
    // component-flasher <name>: <text>" and, for a refresh-rate of 0 or below, "component-flasher
    // <name>: refresh-rate must be above 0".
    static ComponentFlasher* Create(XmlNode* node, const std::string& name,
                                    DeclarativeUI::UIBuilder& builder);

    // Adds (or replaces) a flashed component; kDefaultColour takes the flasher's colour.
    void AddComponent(DeclarativeUI::SmartComponent* component, int type, juce::Colour colour);
    // The flash colour of a component already flashed: its strength becomes the colour's
    // alpha, its flash colour the colour made opaque (from the next frame on). Nothing for a
    // component the flasher does not flash.
    void SetFlashColour(DeclarativeUI::SmartComponent* component, juce::Colour colour);
    void FlashComponents();
    void RestoreColours();
    static juce::Colour GetComponentColour(int type, DeclarativeUI::SmartComponent* component);
    static void SetComponentColour(int type, DeclarativeUI::SmartComponent* component,
                                   juce::Colour colour);
    int GetNbComponents() const { return static_cast<int>(mEntries.size()); }
    bool IsActive(DeclarativeUI::SmartComponent* component) const;

    void timerCallback() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    struct Entry
    {
        int mType = kBackground;
        juce::Colour mFlashColour;
        float mStrength = 1.0f;
        juce::Colour mSavedColour;
        juce::Colour mCurrentColour;
        bool mActive = false;
    };
    void Apply(DeclarativeUI::SmartComponent* component, Entry& entry, float share);

    std::map<DeclarativeUI::SmartComponent*, Entry> mEntries;
    int mTick = 0;
    bool mFadingIn = true;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
