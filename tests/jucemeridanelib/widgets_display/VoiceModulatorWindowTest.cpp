// The voice activity indicator in a real window (it follows its parameters only while it is
// showing): a voice reaching 1 lights its child for 300 ms, in list and in single-parameter
// modes; a second voice restarts the timer and the first goes dark when its value leaves 1.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/displays/VoiceModulator.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::VoiceModulator;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

const juce::Colour kIdle(0xFF202020);
const juce::Colour kActive(0xFF40FF40);

class VoiceModulatorWindowTest : public WidgetBuilderTest
{
protected:
    VoiceModulator& BuildShown(const std::string& params, const std::string& list = "",
                               const std::string& active = R"(active-color="FF40FF40")")
    {
        std::string children = list;
        for (int i = 0; i < 4; ++i)
            children += R"(<smartcomponent title="V)" + std::to_string(i) + R"(" x=")" +
                        std::to_string(10 * i) + R"(" y="0" w="8" h="8" fg-color="FF202020"/>)";
        BuildOrFail(R"(<voicemodulator title="Voices" )" + params + " " + active +
                    R"( x="0" y="0" w="40" h="10">)" + children + "</voicemodulator>");
        mRoot->setSize(40, 10);
        mRoot->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        mRoot->setVisible(true);
        VoiceModulator* modulator = Get<VoiceModulator>("Voices");
        EXPECT_NE(modulator, nullptr);
        return *modulator;
    }
    juce::Colour Child(VoiceModulator& modulator, int i)
    {
        return modulator.GetChild(i)->GetForegroundColour();
    }
};

TEST_F(VoiceModulatorWindowTest, OneParameterPerVoice)
{
    for (ParamId i = 0; i < 4; ++i)
        mModel.AddContinuous(50 + i, "Voice" + std::to_string(i));
    VoiceModulator& voices =
        BuildShown("", R"(<multiple_params param="50"/><multiple_params param="51"/>
                   <multiple_params param="52"/><multiple_params param="53"/>)");
    ASSERT_EQ(voices.GetNbChildren(), 4);
    mModel.SetFromHost(52, 0.5f);
    EXPECT_EQ(Child(voices, 2), kIdle);
    mModel.SetFromHost(52, 1.0f);
    EXPECT_EQ(Child(voices, 2), kActive);
    EXPECT_TRUE(voices.isTimerRunning());
    EXPECT_EQ(voices.getTimerInterval(), VoiceModulator::kLitMs);
    // A second voice within the 300 ms: the timer restarts and puts only that one back.
    mModel.SetFromHost(51, 1.0f);
    EXPECT_EQ(Child(voices, 1), kActive);
    voices.timerCallback();
    EXPECT_FALSE(voices.isTimerRunning());
    EXPECT_EQ(Child(voices, 1), kIdle);
    EXPECT_EQ(Child(voices, 2), kActive);
    mModel.SetFromHost(52, 0.2f);
    EXPECT_EQ(Child(voices, 2), kIdle);
    // A voice that was never lit keeps its own colour when its value falls.
    mModel.SetFromHost(50, 0.3f);
    EXPECT_EQ(Child(voices, 0), kIdle);
    // A voice struck again while lit keeps the colour it had before the first strike: each
    // child's own colour is kept until it is put back, so none stays lit.
    mModel.SetFromHost(53, 1.0f);
    mModel.SetFromHost(53, 0.0f);
    mModel.SetFromHost(53, 1.0f);
    mModel.SetFromHost(50, 1.0f);
    mModel.SetFromHost(53, 1.0f);
    voices.timerCallback();
    EXPECT_EQ(Child(voices, 3), kIdle);
    mModel.SetFromHost(50, 0.0f);
    EXPECT_EQ(Child(voices, 0), kIdle);
}

TEST_F(VoiceModulatorWindowTest, WithoutAnActiveColourALitVoiceIsTransparentBlack)
{
    mModel.AddContinuous(60, "Voices");
    VoiceModulator& voices = BuildShown(R"(param="60")", "", "");
    mModel.SetFromHost(60, 1.0f);
    EXPECT_EQ(Child(voices, 3), juce::Colours::transparentBlack);
    voices.timerCallback();
    EXPECT_EQ(Child(voices, 3), kIdle);
}

TEST_F(VoiceModulatorWindowTest, OneParameterForAllVoicesAndHidden)
{
    mModel.AddContinuous(60, "Voices");
    VoiceModulator& voices = BuildShown(R"(param="60")");
    mModel.SetFromHost(60, 1.0f);
    EXPECT_EQ(voices.GetLitIndex(), 3);
    EXPECT_EQ(Child(voices, 3), kActive);
    voices.timerCallback();
    EXPECT_EQ(Child(voices, 3), kIdle);
    // Not showing: nothing is lit.
    voices.setVisible(false);
    mModel.SetFromHost(60, 0.0f);
    mModel.SetFromHost(60, 1.0f);
    EXPECT_EQ(Child(voices, 3), kIdle);
    EXPECT_FALSE(voices.isTimerRunning());
}

}  // namespace
