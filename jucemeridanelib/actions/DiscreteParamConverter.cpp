/*
 * Turns the current item of one discrete parameter into a configured text, colour text or integer
 * and sends it out as a signal. Create reads the converter type and the list of values from the
 * XML, and the constructor checks that list against the parameter before it registers the signals.
 * From then on UpdateViewFromModel reads the controller, works out an item index and uses it to
 * pick the entry of mValues to emit, so the order of the children is the order of the items.
 */
#include "jucemeridanelib/actions/DiscreteParamConverter.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"
#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kClass = "DiscreteParamConverter.cpp";

}  // namespace

DiscreteParamConverter* DiscreteParamConverter::Create(XmlNode* node, const std::string& name,
                                                       DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const std::string typeText = RequiredAttribute(node, "type", kClass);
    ConverterType type = kString;
    if (typeText == "string")
        type = kString;
    else if (typeText == "color")
        type = kColor;
    else if (typeText == "int")
        type = kInt;
    else if (typeText == "string_int")
        type = kStringInt;
    else
        WIDGET_THROW(kClass, "[DISCRETE PARAM CONVERTER] Unknown type " + typeText);

    std::vector<DiscreteValue> values;
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string element(child->name(), child->name_size());
        if (element != "child")
            WIDGET_THROW(kClass, "[DISCRETE PARAM CONVERTER] Unknown node " + element);
        DiscreteValue value;
        if (type == kString || type == kStringInt)
            value.mText = RequiredAttribute(child, "string", kClass);
        if (type == kColor)
        {
            value.mColour =
                DeclarativeUI::ReplaceStringConstants(RequiredAttribute(child, "color", kClass),
                                                      context.mStringConstants);
            // The parsed colour is not kept; listeners receive the text, in which the string
            // constants are already replaced.
            AColour::ParseHexColour(value.mColour);
        }
        if (type == kInt || type == kStringInt)
            value.mInt = StoiOrThrow(RequiredAttribute(child, "int", kClass), kClass);
        values.push_back(std::move(value));
    }
    return new DiscreteParamConverter(name, context.mParamControllerGenerator, params.mId, type,
                                      std::move(values));
}

DiscreteParamConverter::DiscreteParamConverter(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    ParamId paramId, ConverterType type, std::vector<DiscreteValue> values)
    : IViewControlled(generator, paramId, nullptr),
      ISmartComponentListener(name),
      mType(type),
      mValues(std::move(values))
{
    const int nbItems = CheckParamIsDiscrete(paramId);
    // An int converter without children gets one generated value per item, equal to its index: 3
    // items give 0, 1 and 2. This has to come before the count check below, which would otherwise
    // see an empty list.
    if (mType == kInt && mValues.empty())
        for (int i = 0; i < nbItems; ++i)
            mValues.push_back({"", "", i});
    CheckParamNbDiscreteValues(paramId, static_cast<int>(mValues.size()));
    using namespace DeclarativeUI;
    RegisterSignal("StringIntChanged", e_void_string_int, &mStringIntChanged);
    RegisterSignal("StringChanged", e_void_string, &mStringChanged);
    RegisterSignal("ColorChanged", e_void_string, &mColorChanged);
    RegisterSignal("IntChanged", e_void_int, &mIntChanged);
}

void DiscreteParamConverter::UpdateViewFromModel(ParamId)
{
    IParameterController* controller = GetParameterController(GetParamIdFromIdx(0));
    if (controller == nullptr)
        return;
    const int n = controller->GetNbItems();
    int index = 0;
    if (n > 0)
    {
        // With 3 items, a value of 0.5 gives 1.5 and so item 1; a value of 1.0 gives 3, which the
        // minimum below brings back to item 2. Converting a float that int cannot hold is
        // undefined in C++, so NaN, infinities and huge products are replaced by the lowest int,
        // stay negative and emit nothing.
        const float product = static_cast<float>(n) * controller->GetValue();
        // The upper bound is strict because the largest int rounds up to 2147483648 as a float,
        // which no longer fits.
        const bool fits = std::isfinite(product) &&
                          product > static_cast<float>(std::numeric_limits<int>::min()) &&
                          product < static_cast<float>(std::numeric_limits<int>::max());
        const int truncated = fits ? static_cast<int>(product) : std::numeric_limits<int>::min();
        index = std::min(truncated, n - 1);
        if (index < 0)
            return;
    }
    // Index 0 also arrives here when the controller reports no items, so an empty mValues has to
    // be caught as well.
    if (index >= static_cast<int>(mValues.size()))
        return;
    const DiscreteValue& value = mValues[static_cast<std::size_t>(index)];
    switch (mType)
    {
    case kString:
        mStringChanged(value.mText);
        break;
    case kColor:
        mColorChanged(value.mColour);
        break;
    case kInt:
        mIntChanged(value.mInt);
        break;
    case kStringInt:
        mStringIntChanged(value.mText, value.mInt);
        break;
    }
}

// Emits the current item once loading is done, so that connected slots need not wait for the
// parameter to change.
void DiscreteParamConverter::InitAfterAllGUILoaded()
{
    UpdateViewFromModel(GetParamIdFromIdx(0));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
