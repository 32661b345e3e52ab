/*
 * Resolves one XML element's attributes against the element and its predefined style, then
 * converts the text to the type a widget factory asks for. The typed getters share Find, so a
 * fallback is used only when the lookup yields no attribute. Numbers and colours are evaluated
 * with the builder's context, so their results depend on that context at the time of the call. The
 * two free functions at the end read the element directly and don't consult the style.
 */
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace Utils = DeclarativeUI::UIBuilderUtils;

// The style is looked up once, here. The node and the builder are held by pointer and reference,
// so both must outlive the reader, while the element name is copied.
EditorAttributes::EditorAttributes(XmlNode* node, const std::string& element,
                                   DeclarativeUI::UIBuilder& builder)
    : mNode(node),
      mStyle(Utils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                       builder.GetContext().mPredefinedStyles)),
      mElement(element),
      mBuilder(builder)
{
}

const XmlAttribute* EditorAttributes::Find(const char* name) const
{
    return Utils::GetAttribute(name, mNode, mStyle);
}

int EditorAttributes::Int(const char* name, int fallback) const
{
    const XmlAttribute* found = Find(name);
    // An attribute that is present and evaluates to 0 gives 0, not the fallback.
    return found == nullptr ? fallback : Utils::EvaluateInt(AttributeValue(*found), Context());
}

float EditorAttributes::Float(const char* name, float fallback) const
{
    const XmlAttribute* found = Find(name);
    return found == nullptr
               ? fallback
               : static_cast<float>(Utils::Evaluate(AttributeValue(*found), Context()));
}

juce::Colour EditorAttributes::Colour(const char* name, juce::Colour fallback) const
{
    const XmlAttribute* found = Find(name);
    return found == nullptr ? fallback
                            : AColour::GetColourFromAttribute(found, Context().mStringConstants);
}

bool EditorAttributes::Flag(const char* name, bool fallback) const
{
    const XmlAttribute* found = Find(name);
    return found == nullptr ? fallback : GetBoolAttribute(found, mElement);
}

std::string EditorAttributes::Text(const char* name, const std::string& fallback) const
{
    const XmlAttribute* found = Find(name);
    // Returned as written: unlike the numbers, a text isn't evaluated as an expression.
    return found == nullptr ? fallback : AttributeValue(*found);
}

int RequiredLeadingInt(const XmlNode* node, const char* name, const char* className)
{
    const XmlAttribute* found = node->first_attribute(name);
    if (found == nullptr)
        WIDGET_THROW(className, std::string("Attribute (") + name + ") required not defined");
    return ParseLenientInt(AttributeValue(*found));
}

std::vector<std::pair<ParamId, std::string>> TitledParams(
    const XmlNode* node, const DeclarativeUI::ParametersAttributes& params)
{
    // A child without a title still adds an entry, so titles[i] keeps matching mIds[i].
    std::vector<std::string> titles;
    for (const XmlNode* child = node->first_node("multiple_params"); child != nullptr;
         child = child->next_sibling("multiple_params"))
    {
        const XmlAttribute* title = child->first_attribute("title");
        titles.push_back(title == nullptr ? std::string() : AttributeValue(*title));
    }
    // Parameters listed otherwise ("multi-param", alias maps) keep the titles read with them.
    if (titles.size() != params.mIds.size())
        titles = params.mTitles;
    // The fallback list may be shorter than the ids: with three ids and two titles, the third
    // parameter gets an empty title.
    std::vector<std::pair<ParamId, std::string>> titled;
    for (std::size_t i = 0; i < params.mIds.size(); ++i)
        titled.emplace_back(params.mIds[i], i < titles.size() ? titles[i] : std::string());
    return titled;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
