/*
 * Moves a set of linked parameters when one parameter of the same family, the master, changes.
 * Create builds the family from numbered names, SetMemberStatus decides which members are linked
 * and which is the master, and OnMasterValueChanged passes the master's changes on. A master has
 * to be chosen through SetMemberStatus before changes have an effect; that call also records its
 * value in mLastMasterValue, from which relative steps are taken. New values are either written or
 * only emitted, depending on the update mode.
 */
#include "jucemeridanelib/actions/LinkedComponentParamDispatcher.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include <algorithm>
#include <cstdlib>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kClass = "LinkedComponentParamDispatcher.cpp";

std::string Required(const XmlNode* node, const char* attribute)
{
    const XmlAttribute* found = node->first_attribute(attribute);
    if (found == nullptr)
        WIDGET_THROW(kClass, std::string("[LINKED COMPONENT PARAM DISPATCHER] Missing attribute ") +
                                 attribute);
    return AttributeValue(*found);
}

}  // namespace

LinkedComponentParamDispatcher* LinkedComponentParamDispatcher::Create(
    XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
{
    const int mode =
        OptionalAttribute(node, "update-mode", "") == "signal" ? kUpdateSignal : kUpdateParams;
    const std::string prefix = Required(node, "param_prefix");
    // atoi gives 0 for text that does not start with a number, which leaves the family empty.
    const int count = std::atoi(Required(node, "params_count").c_str());
    const bool absolute = IntOrZero(OptionalAttribute(node, "absolute_link", "0")) == 1;
    const DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    std::vector<ParamId> ids;
    // Names count from 1 and member indexes from 0: with the prefix Level, Level1 is member 0.
    for (int i = 1; i <= count; ++i)
    {
        bool internal = false;
        ids.push_back(context.mParamIdFromName("", prefix + std::to_string(i), internal));
    }
    return new LinkedComponentParamDispatcher(name, context.mParamControllerGenerator, ids, mode,
                                              absolute);
}

LinkedComponentParamDispatcher::LinkedComponentParamDispatcher(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<ParamId>& paramIds, int updateMode, bool absoluteLink)
    : ISmartComponentListener(name),
      IViewControlled(generator, paramIds, nullptr),
      mUpdateMode(updateMode),
      mAbsoluteLink(absoluteLink)
{
    using namespace DeclarativeUI;
    RegisterSignal("lcpd_updateparam", e_void_int_float, &mUpdateParamSignal);
    RegisterSlot<void(int, int)>("LinkedComponentParamDispatcherStatus", e_void_int_int,
                                 [this](int index, int status) { SetMemberStatus(index, status); });
    RegisterSlot<void(int, float)>("lcpdParamChanged", e_void_int_float,
                                   [this](int paramId, float value) {
                                       OnMasterValueChanged(paramId, value);
                                   });
}

void LinkedComponentParamDispatcher::SetMemberStatus(int index, int status)
{
    if (status != 0 && status != 1 && status != 3)
        return;
    // An index outside the family names no member: nothing to link or to follow.
    if (index < 0 || index >= GetNbParams())
        return;
    const ParamId id = GetParamIdFromIdx(index);
    if (id == kNoParamId)
        return;
    if (status == 0)
        mLinkedParamIds.erase(id);
    else if (status == 1)
        mLinkedParamIds.insert(id);
    else
    {
        // The new master replaces the old one, which does not become linked again by itself. Its
        // present value is the base for the next relative step; -1 marks that it could not be
        // read. It leaves the linked set so that it does not drag itself.
        mHasMaster = true;
        mMasterParamId = id;
        IParameterController* controller = GetParameterController(id);
        mLastMasterValue = controller == nullptr ? -1.0f : controller->GetValue();
        mLinkedParamIds.erase(id);
    }
}

void LinkedComponentParamDispatcher::OnMasterValueChanged(int paramId, float value)
{
    if (!mHasMaster || static_cast<ParamId>(paramId) != mMasterParamId)
        return;
    // When the master goes from 0.25 to 0.5 the step is 0.25: a member at 0.5 moves to 0.75, and
    // one at 0.875 is held at 1. With no known last value the step is 0, so in relative mode this
    // change just sets the base.
    const float delta = mLastMasterValue == -1.0f ? 0.0f : value - mLastMasterValue;
    // Stored before the members are updated, so a nested call with the same master value would
    // find a step of 0.
    mLastMasterValue = value;
    for (const ParamId id : mLinkedParamIds)
    {
        IParameterController* controller = GetParameterController(id);
        if (controller == nullptr)
            continue;
        const float current = controller->GetValue();
        const float target = std::clamp(mAbsoluteLink ? value : current + delta, 0.0f, 1.0f);
        if (target == current)
            continue;
        if (mUpdateMode == kUpdateSignal)
            mUpdateParamSignal(static_cast<int>(id), target);
        else
            SetParamValue(id, target, true);
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
