/*
 * Turns parameter updates into short colour flashes on child components. An update reaches
 * UpdateViewFromModel, which settles on an id and hands it to ShowVoice; that reads the
 * parameter's value and either recolours the child and starts the timer or calls Restore. The
 * timer ends in Restore too, through RestoreLit. The map of saved colours is the shared state: a
 * child has an entry there only while it shows the active colour.
 */
#include "jucemeridanelib/widgets/displays/VoiceModulator.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

VoiceModulator::VoiceModulator(const std::string& name, juce::Colour activeColour,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<ParamId>& ids)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mActiveColour(activeColour),
      mReaders(generator, ids),
      mFirstParamId(ids.size() > 1 ? ids.front() : 0),
      mMultiParam(ids.size() > 1)
{
}

VoiceModulator::~VoiceModulator()
{
    stopTimer();
    DisconnectIncomingConnections();
}

VoiceModulator* VoiceModulator::Create(XmlNode* node, const std::string& name,
                                       DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const EditorAttributes read(node, EditorNames::Elements::kVoiceModulator, builder);
    const juce::Colour active =
        read.Colour(EditorNames::VoiceModulator::kActiveColor, juce::Colours::transparentBlack);
    // Held by a unique_ptr so that a throw while the parameter attributes are applied frees the
    // modulator; release() then hands it to the caller.
    auto modulator =
        std::make_unique<VoiceModulator>(name, active, context.mParamControllerGenerator,
                                         DeclarativeUI::BoundIds(params));
    DeclarativeUI::ApplyParameterAttributes(node, name, context, params, *modulator);
    return modulator.release();
}

void VoiceModulator::UpdateViewFromModel(ParamId id)
{
    if (!isShowing() || GetNbChildren() == 0)
        return;
    if (!mMultiParam)
    {
        const float value = mReaders.Value(0);
        id = static_cast<ParamId>(
            std::lround(static_cast<float>(GetNbChildren() - 1) * std::clamp(value, 0.0f, 1.0f)));
    }
    ShowVoice(id);
}

void VoiceModulator::ShowVoice(ParamId id)
{
    const int count = GetNbChildren();
    if (count == 0)
        return;
    const float x = mReaders.Value(mMultiParam ? GetParamIdxFromId(id) : 0);
    const long long offset = static_cast<long long>(id) - static_cast<long long>(mFirstParamId);
    // The double modulo keeps the index in 0..count - 1 on both sides of the first id: with 8
    // children an offset of 9 gives 1, and -3 gives (-3 + 8) % 8 = 5.
    const int index = static_cast<int>(((offset % count) + count) % count);
    SmartComponent* child = GetChild(index);
    if (child == nullptr)
        return;
    if (x != 1.0f)
    {
        Restore(index);
        return;
    }
    // Saved on the first lighting only, since a child that is already lit would report the active
    // colour here.
    if (mSavedColours.find(index) == mSavedColours.end())
        mSavedColours[index] = child->GetForegroundColour();
    child->SetForegroundColour(mActiveColour);
    child->repaint();
    repaint();
    mLitIndex = index;
    startTimer(kLitMs);
}

void VoiceModulator::Restore(int index)
{
    const auto saved = mSavedColours.find(index);
    SmartComponent* child = GetChild(index);
    // No entry means the child is not lit, so a timer that runs out after the value has already
    // dropped changes nothing.
    if (saved == mSavedColours.end() || child == nullptr)
        return;
    child->SetForegroundColour(saved->second);
    child->repaint();
    mSavedColours.erase(saved);
}

void VoiceModulator::RestoreLit()
{
    if (mLitIndex >= 0)
        Restore(mLitIndex);
}

void VoiceModulator::timerCallback()
{
    // A JUCE timer repeats until it is stopped.
    stopTimer();
    RestoreLit();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
