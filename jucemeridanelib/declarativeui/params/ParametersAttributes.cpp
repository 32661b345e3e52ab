/*
 * Reads which parameters a UI element names and hands them to the widget's binding.
 * GetParametersAttributes collects the lists from "multi-param" and "multiple_params" first, then
 * lets "param" decide the parameter shown first, or takes the front of the list. Each name goes
 * through GetParamAttribute, which substitutes text constants and asks the context's resolver for
 * the id. The list readers change constants as they go, so they work on a copy of the context and
 * leave the caller's untouched. ApplyParameterAttributes runs last, once the component exists.
 */
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "jucemeridanelib/declarativeui/builder/ArrayAliases.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/CException.h"

#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

// Keys into the context's constants: the two bounds are looked up among the numeric ones, the
// index among the text ones.
constexpr const char* kParamMin = "PARAM_MIN";
constexpr const char* kParamMax = "PARAM_MAX";
constexpr const char* kParamIdx = "PARAM_IDX";

}  // namespace

ParametersAttributes GetParamAttribute(const XmlNode* element, const std::string& title,
                                       const XmlAttribute* attribute,
                                       const UIBuilderContext& context)
{
    const XmlNode* style =
        UIBuilderUtils::GetPredefinedStyle(element->first_attribute("predefined-style"),
                                           context.mPredefinedStyles);
    ParametersAttributes result;
    if (attribute == nullptr)
        THROW_CEXCEPTION("No parameter attribute for node " + title);
    result.mName = ReplaceStringConstants(AttributeValue(*attribute), context.mStringConstants);
    if (const XmlAttribute* internal = element->first_attribute("internal"))
        result.mInternal = ParseLenientInt(AttributeValue(*internal)) > 0;

    // An unset resolver raises std::bad_function_call, as the build expects one.
    result.mId = context.mParamIdFromName(title, result.mName, result.mInternal);
    // The resolver does not know the name. Strict contexts stop the build; others read the name as
    // a decimal id, so "12" gives id 12, while "-3" or a text that is no number leaves kNoParamId.
    if (result.mId == kNoParamId)
    {
        if (context.mStrictParamNames)
            THROW_CEXCEPTION("Param id not found " + result.mName);
        try
        {
            // A negative number names no parameter.
            const int number = ParseStrictInt(result.mName);
            result.mId = number < 0 ? kNoParamId : static_cast<ParamId>(number);
        }
        catch (const std::exception&)
        {
            result.mId = kNoParamId;
        }
    }
    // Looked up on the element or its style, unlike "internal", which counts only on the element
    // itself. Without the attribute the record keeps its default of true.
    if (const XmlAttribute* tooltip = UIBuilderUtils::GetAttribute("param-tooltip", element, style))
        result.mShowTooltip = ParseLenientInt(AttributeValue(*tooltip)) > 0;
    return result;
}

namespace {

// Copies the single-parameter fields and leaves out mIds and mTitles, which the readers gather in
// separate vectors and GetParametersAttributes moves in at the end.
void TakeLast(ParametersAttributes& record, const ParametersAttributes& read)
{
    record.mName = read.mName;
    record.mId = read.mId;
    record.mInternal = read.mInternal;
    record.mShowTooltip = read.mShowTooltip;
}

void ReadMultiParam(XmlNode* element, const XmlAttribute* multiParam, const std::string& title,
                    UIBuilderContext& copy, ParametersAttributes& record, std::vector<ParamId>& ids,
                    std::vector<std::string>& titles)
{
    // Written into the copy, so the element's own bounds override the context's for this element
    // without reaching its siblings.
    if (const XmlAttribute* min = element->first_attribute("param-idx-min"))
        copy.mConstants[kParamMin] = ParseLenientInt(AttributeValue(*min));
    if (const XmlAttribute* max = element->first_attribute("param-idx-max"))
        copy.mConstants[kParamMax] = ParseLenientInt(AttributeValue(*max));
    const auto min = copy.mConstants.find(kParamMin);
    if (min == copy.mConstants.end())
        THROW_CEXCEPTION(std::string(kParamMin) +
                         " need to be defined as double when using multi-param");
    const auto max = copy.mConstants.find(kParamMax);
    if (max == copy.mConstants.end())
        THROW_CEXCEPTION(std::string(kParamMax) + " need to be defined when using multi-param");
    // Checked up front because the loop below gives this constant a new value for each number.
    if (copy.mStringConstants.count(kParamIdx) == 0)
        THROW_CEXCEPTION(std::string(kParamIdx) +
                         " need to be defined as string when using multi-param");

    // Wide integers keep the subtraction and the final ++i from overflowing for bounds at the ends
    // of the int range.
    const long long first = UIBuilderUtils::TruncateToInt(min->second, kParamMin);
    const long long last = UIBuilderUtils::TruncateToInt(max->second, kParamMax);
    // Both ends belong to the range, which holds last - first + 1 numbers; exactly kMaxArrayCopies
    // of them still pass. The test precedes the loop, so an oversized range resolves no name at
    // all.
    if (last - first >= kMaxArrayCopies)
        THROW_CEXCEPTION("multi-param of " + title + " names more than " +
                         std::to_string(kMaxArrayCopies) + " parameters");
    // With bounds 1 and 3, "OSC_PARAM_IDX_LEVEL" is read as OSC_1_LEVEL, OSC_2_LEVEL and
    // OSC_3_LEVEL. A maximum below the minimum adds nothing, and the caller then needs another
    // source for a parameter.
    for (long long i = first; i <= last; ++i)
    {
        UIBuilderUtils::ReplaceConstants({{kParamIdx, std::to_string(i)}}, copy.mStringConstants);
        const ParametersAttributes read = GetParamAttribute(element, title, multiParam, copy);
        TakeLast(record, read);
        // Added even when it is kNoParamId, so the ids and names of a range stay in step.
        ids.push_back(read.mId);
        titles.push_back(read.mName);
    }
}

void ReadMultipleParams(XmlNode* element, const std::string& title, UIBuilderContext& copy,
                        ParametersAttributes& record, std::vector<ParamId>& ids,
                        std::vector<std::string>& titles)
{
    for (const AliasMapEntry& entry : ReplaceNodeGetListOfAliasMap(element, copy))
    {
        // The aliases must be in the copy before the children are read, as GetParamAttribute
        // substitutes them into each name.
        UIBuilderUtils::ReplaceConstants(entry.mAliases, copy.mStringConstants);
        for (XmlNode* child = entry.mNode->first_node("multiple_params"); child != nullptr;
             child = child->next_sibling("multiple_params"))
        {
            const XmlAttribute* param = child->first_attribute("param");
            CheckRequiredAttribute(param, __FILE__, __LINE__, "param");
            const ParametersAttributes read = GetParamAttribute(child, title, param, copy);
            TakeLast(record, read);
            ids.push_back(read.mId);
            // A child without a title adds only its id: three children with two titles give three
            // ids and two titles, so the lists need not match by position.
            if (const XmlAttribute* childTitle = child->first_attribute("title"))
                titles.push_back(AttributeValue(*childTitle));
        }
    }
}

// Whether the element names parameters through "multi-param" or "multiple_params" children of
// its own or of its groups: those read them with constants of their own, in a copy of the
// build context.
bool NamesSeveralParams(XmlNode* element)
{
    if (element->first_attribute("multi-param") != nullptr ||
        element->first_node("multiple_params") != nullptr)
        return true;
    // Looks one level down, at direct "group" children. A further way of naming a list has to be
    // recognised here too, or GetParametersAttributes skips the list readers for it.
    for (XmlNode* group = element->first_node("group"); group != nullptr;
         group = group->next_sibling("group"))
        if (group->first_node("multiple_params") != nullptr)
            return true;
    return false;
}

}  // namespace

ParametersAttributes GetParametersAttributes(XmlNode* element, const std::string& title,
                                             const UIBuilderContext& context)
{
    ParametersAttributes record;
    std::vector<ParamId> ids;
    std::vector<std::string> titles;

    // Most widgets name one parameter: the context (its constants and styles) is copied only
    // for those that name several. The others still have their groups checked.
    if (NamesSeveralParams(element))
    {
        UIBuilderContext copy = context;
        if (const XmlAttribute* multiParam = element->first_attribute("multi-param"))
            ReadMultiParam(element, multiParam, title, copy, record, ids, titles);
        ReadMultipleParams(element, title, copy, record, ids, titles);
    }
    else
    {
        ReplaceNodeGetListOfAliasMap(element, context);
    }

    if (const XmlAttribute* param = element->first_attribute("param"))
    {
        // Read with the caller's context, so constants changed for the lists do not reach this
        // name. It replaces the name, id and flags left by the last list entry, but not the list:
        // a list of 3, 4, 5 with "param" 9 gives mId 9 and mIds 3, 4, 5.
        TakeLast(record, GetParamAttribute(element, title, param, context));
    }
    else
    {
        if (ids.empty())
            THROW_CEXCEPTION("No parameter passed to component: " + title);
        // Must happen before ids is moved from below. For a list of 5, 6, 7 the id is 5, while
        // mName and the flags still describe 7.
        record.mId = ids.front();
    }
    record.mIds = std::move(ids);
    record.mTitles = std::move(titles);
    return record;
}

// The list wins as a whole: mIds 3, 4 with mId 9 gives 3, 4, without the 9. With no list the
// result has exactly one entry, which may be kNoParamId.
std::vector<ParamId> BoundIds(const ParametersAttributes& record)
{
    return record.mIds.empty() ? std::vector<ParamId>{record.mId} : record.mIds;
}

void ApplyParameterAttributes(const XmlNode* element, const std::string& title,
                              const UIBuilderContext& context, const ParametersAttributes& record,
                              IViewControlled& binding)
{
    const XmlNode* style =
        UIBuilderUtils::GetPredefinedStyle(element->first_attribute("predefined-style"),
                                           context.mPredefinedStyles);
    // An empty list is not passed on, so a component with a single parameter keeps the one it was
    // built with.
    if (!record.mIds.empty())
        binding.SetParamIds(record.mIds);
    if (const XmlAttribute* macro = element->first_attribute("macro-param-id"))
    {
        // The resolver call needs a flag argument; its value afterwards is not used. The resolved
        // id goes to the binding directly, without the strict check and the decimal reading of
        // GetParamAttribute.
        bool internal = false;
        binding.BindParameterController(
            context.mParamIdFromName(title, AttributeValue(*macro), internal));
    }
    if (const XmlAttribute* tooltipName =
            UIBuilderUtils::GetAttribute("param-tooltip-name", element, style))
        binding.SetTooltipName(
            ReplaceStringConstants(AttributeValue(*tooltipName), context.mStringConstants));
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
