#pragma once
// A busy indicator, built for "spinner": its drawable (typically one icon-font glyph) turns
// around its centre, one turn per "period" seconds at a 20 ms tick, while it is spinning and
// visible. The slot "SetSpinning" (int) starts it (non-zero) and stops it (0, which also puts
// the glyph upright).
//
//   <spinner title="Busy" period="1" spinning="0" text="&#xE900;" x="0" y="0" w="20" h="20"/>
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/xml/XmlTools.h"

#include <juce_events/juce_events.h>

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class Spinner : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    static constexpr int kTickMs = 20;

    // `period` in seconds, above 0.
    Spinner(const std::string& name, float period);
    ~Spinner() override;

    // The factory: "period" is required ("Attribute (period) required not defined") and must be
    // above 0; "spinning" (0/1, default 1).
    static Spinner* Create(XmlNode* node, const std::string& name,
                           DeclarativeUI::UIBuilder& builder);

    void SetSpinning(bool spinning);
    bool IsSpinning() const { return mSpinning; }
    // Radians per tick.
    float GetStep() const { return mStep; }

    void timerCallback() override;
    void visibilityChanged() override;

private:
    bool mSpinning = true;
    float mStep;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
