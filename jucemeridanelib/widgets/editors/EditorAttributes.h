#pragma once
// EditorAttributes: how the editor widgets' factories read their own attributes, on the element
// or its predefined style: expressions of the builder's numbers, colours, flags and texts, each
// with the widget's default when the attribute is absent. TitledParams pairs the parameters of
// an element with their titles (the "multiple_params" children's "title").
//
// Message thread only (the builder's).
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "basictools/xml/XmlTools.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <utility>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class EditorAttributes
{
public:
    EditorAttributes(XmlNode* node, const std::string& element, DeclarativeUI::UIBuilder& builder);

    const XmlAttribute* Find(const char* name) const;
    int Int(const char* name, int fallback) const;
    float Float(const char* name, float fallback) const;
    juce::Colour Colour(const char* name, juce::Colour fallback) const;
    bool Flag(const char* name, bool fallback) const;
    std::string Text(const char* name, const std::string& fallback) const;
    DeclarativeUI::UIBuilderContext& Context() const { return mBuilder.GetContext(); }

private:
    XmlNode* mNode;
    const XmlNode* mStyle;
    std::string mElement;
    DeclarativeUI::UIBuilder& mBuilder;
};

// The element's own attribute `name` read as a leading decimal integer (no digits give 0); a
// missing attribute throws "Attribute (" + name + ") required not defined", located at
// jucemeridanelib/widgets/<className>.
int RequiredLeadingInt(const XmlNode* node, const char* name, const char* className);

// The element's listed parameters in order, each with its title: the "title" of its
// "multiple_params" child ("" for a child without one).
std::vector<std::pair<ParamId, std::string>> TitledParams(
    const XmlNode* node, const DeclarativeUI::ParametersAttributes& params);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
