/*
 * Shows one child per slot, picked by that slot's parameter, and swaps values between slots so
 * that no two hold the same one. UpdateAfterChildrenLoading sorts the children into mViews,
 * records the starting values in mLastValues and only then sets mLoaded. After that a parameter
 * change runs through UpdateViewFromModel, which needs the recorded values to know what the
 * changed slot held before. StompCable just carries its two slot numbers.
 */
#include "jucemeridanelib/widgets/patching/Stomps.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kClassName = "Stomps";

}  // namespace

Stomps::Stomps(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<ParamId>& ids, int nbEffects)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mParamIds(ids),
      mViews(static_cast<std::size_t>(std::max(nbEffects, 0)))
{
}

Stomps::~Stomps()
{
    DisconnectIncomingConnections();
}

Stomps* Stomps::Create(XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const int nbEffects = RequiredLeadingInt(node, EditorNames::Stomps::kNbEffects, kClassName);
    auto stomps =
        std::make_unique<Stomps>(name, context.mParamControllerGenerator, params.mIds, nbEffects);
    stomps->InitMidiAssignables(builder.GetMidiAssignmentManager(), stomps.get());
    return stomps.release();
}

void Stomps::UpdateAfterChildrenLoading()
{
    for (int i = 0; i < GetNbChildren(); ++i)
    {
        SmartComponent* child = GetChild(i);
        if (child == nullptr)
            continue;
        const std::string name = child->GetComponentName();
        // The prefix test also rules out an empty name, for which back() would be undefined.
        if (name.rfind("Effect", 0) != 0)
            continue;
        const char last = name.back();
        // Only the last character counts, so "Effect12" goes to slot 2. Anything but a digit gives
        // 0, which the range check below drops.
        const int slot = last >= '0' && last <= '9' ? last - '0' : 0;
        if (slot < 1 || static_cast<std::size_t>(slot) > mViews.size())
            continue;
        mViews[static_cast<std::size_t>(slot - 1)].push_back(child);
        child->setVisible(false);
        child->setAlwaysOnTop(true);
    }
    // The first swap hands over the value recorded here, so this has to be filled before mLoaded
    // lets updates through.
    for (ParamId id : mParamIds)
        mLastValues[id] = GetParameterController(id)->GetValue();
    mLoaded = true;
    UpdateViewFromModel(0);
}

void Stomps::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    if (!mViews.empty())
        UpdateViewFromModel(0);
}

void Stomps::UpdateViewFromModel(ParamId id)
{
    if (!mLoaded)
        return;
    // An id without a recorded value skips the swap and only refreshes which children are visible.
    if (mLastValues.count(id) != 0)
    {
        const float value = GetParameterController(id)->GetValue();
        const float previous = mLastValues[id];
        for (ParamId other : mParamIds)
            if (other != id && mLastValues[other] == value)
            {
                // If the slots hold 0, 0.5 and 1 and the first is set to 1, the third gets 0,
                // which leaves 1, 0.5 and 0.
                mLastValues[other] = previous;
                SetParamValue(other, previous, false);
            }
        mLastValues[id] = value;
    }
    // Hiding every view first means that no slot has to remember which child it showed before.
    for (const auto& views : mViews)
        for (SmartComponent* view : views)
            view->setVisible(false);
    // A slot without a list, or an item beyond its list, shows nothing.
    for (std::size_t i = 0; i < mParamIds.size() && i < mViews.size(); ++i)
    {
        const int item = GetParameterController(mParamIds[i])->GetDiscreteIndex();
        if (item >= 0 && static_cast<std::size_t>(item) < mViews[i].size())
            mViews[i][static_cast<std::size_t>(item)]->setVisible(true);
    }
    repaint();
}

StompCable* StompCable::Create(XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder&)
{
    const int from = RequiredLeadingInt(node, EditorNames::StompCable::kFromSlot, kClassName);
    const int to = RequiredLeadingInt(node, EditorNames::StompCable::kToSlot, kClassName);
    return new StompCable(name, from, to);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
