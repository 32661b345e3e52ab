#pragma once
// A voice activity indicator, built for "voicemodulator": one child component per voice, in
// the order of the element's children. When a voice's parameter reaches exactly 1 its child
// takes "active-color" (transparent black when absent) as its foreground colour for 300 ms; a
// value below 1 puts a lit child's own colour back at once. Each lit child's own colour is kept
// apart until it is put back, so a voice struck again while lit, or two voices of different
// colours, always return to their own colours.
//
//   <voicemodulator title="Voices" multi-param="VOICE_ACTIVITY_{1..8}" active-color="FF40FF40">
//     <button title="V1" .../> ...
//   </voicemodulator>
//
// With one parameter per voice the parameter's place in the list names the voice; with a
// single parameter its value picks the child round((children - 1) * value).
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/widgets/ParameterReaders.h"

#include "basictools/xml/XmlTools.h"

#include <juce_events/juce_events.h>

#include <map>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class VoiceModulator : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::IViewControlled,
                       public juce::Timer
{
public:
    static constexpr int kLitMs = 300;

    VoiceModulator(const std::string& name, juce::Colour activeColour,
                   DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<ParamId>& ids);
    ~VoiceModulator() override;

    // The factory: the parameter attributes (their errors) and "active-color".
    static VoiceModulator* Create(XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder);

    // Lights or restores the child of the parameter `id` (the child index with one parameter).
    void ShowVoice(ParamId id);
    // Puts the lit child's own colour back without touching the timer.
    void RestoreLit();
    int GetLitIndex() const { return mLitIndex; }

    void UpdateViewFromModel(ParamId id) override;
    void timerCallback() override;

private:
    void Restore(int index);

    juce::Colour mActiveColour;
    ParameterReaders mReaders;
    // The own colours of the children lit now, by child index.
    std::map<int, juce::Colour> mSavedColours;
    ParamId mFirstParamId = 0;
    int mLitIndex = -1;
    bool mMultiParam = false;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
