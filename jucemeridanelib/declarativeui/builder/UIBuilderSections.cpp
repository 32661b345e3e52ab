// UIBuilder: the constants, resolutions, predefined-styles, shared-components and help-texts
// sections.

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "basictools/CException.h"
#include "basictools/loader/CTiming.h"
#include "basictools/resources/Resources.h"

#include <algorithm>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

// A string element with this name or the next one sets a field of the context instead of an entry
// in mStringConstants.
constexpr const char* kSkinConstant = "__SKIN__";
constexpr const char* kSizeConstant = "__SIZE__";
// These names enter the numeric map before any declared constant, so CheckContainment also guards
// them: with "PW" present, a constant called "P" or "KNOBPW" is refused.
constexpr const char* const kMacros[] = {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"};
// The sizes a resolution may have, in pixels per side; a description outside them ("w" or "h"
// negative, zero or huge) fails the build.
constexpr int kMinResolutionSide = 1;
constexpr int kMaxResolutionSide = 16384;

// Built from pointer and length, because rapidxml ends its names with a zero only under some parse
// flags.
std::string NodeName(const XmlNode* node)
{
    return std::string(node->name(), node->name_size());
}

// The section loops use this to step over comments and other nodes that are not elements.
bool IsElement(const XmlNode* node)
{
    return node->type() == rapidxml::node_element;
}

// Names of one map may not contain each other: expressions and substitutions match by prefix.
template <typename Map>
void CheckContainment(const Map& constants, const std::string& name)
{
    // Both directions are tested, so an equal name fails as well and a constant cannot be declared
    // twice. With "GAP" in the map, "GAP2" and "GA" both throw.
    for (const auto& constant : constants)
        if (constant.first.find(name) != std::string::npos ||
            name.find(constant.first) != std::string::npos)
            THROW_CEXCEPTION("Constants already existing in map (substring or extrastring) : " +
                             name);
}

// The file and line are those of the caller. Callers dereference the result at once, so they rely
// on CheckRequiredAttribute not returning for a missing attribute.
const XmlAttribute* RequiredAttribute(const XmlNode* node, const char* name, const char* file,
                                      int line)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    CheckRequiredAttribute(attribute, file, line, name);
    return attribute;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Constants and macros

void UIBuilder::ResetMacros()
{
    // Overwrites whatever value a macro had. Until something sets a real one, an expression naming
    // the macro computes with -1.
    for (const char* macro : kMacros)
        mContext.mConstants[macro] = -1.0;
}

// Reads the children in document order. An unknown element name logs and returns false, while a
// bad constant name or a clash throws; in both cases the constants already stored stay in the
// context.
bool UIBuilder::BuildConstantsAndMacrosNode(XmlNode* node, bool resetMacros)
{
    const CTiming timing(
        "Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder::BuildConstantsAndMacrosNode");
    // Done before the null test, so a description without constants still gets its macros.
    if (resetMacros)
        ResetMacros();
    if (node == nullptr)
        return true;
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!IsElement(child))
            continue;
        const std::string name =
            AttributeValue(*RequiredAttribute(child, "name", __FILE__, __LINE__));
        // A name that starts like a number could not be told from a literal in an expression. The
        // test covers string constants too.
        if (name.empty() || name[0] == '-' || (name[0] >= '0' && name[0] <= '9'))
            THROW_CEXCEPTION("Constants can't begin with a '-' or a number: " + name);
        const std::string element = NodeName(child);
        if (element == "double")
        {
            const XmlAttribute* value = RequiredAttribute(child, "value", __FILE__, __LINE__);
            // Numbers and strings are checked each against their own map, so one name may exist in
            // both.
            CheckContainment(mContext.mConstants, name);
            // A plain number, not an expression: "12px" is 12, "abc" is 0.
            mContext.mConstants[name] = ParseLenientDouble(AttributeValue(*value));
        }
        else if (element == "string")
        {
            // The two reserved names are tested here but not stored in the map, so a repeated one
            // does not clash: the last one read wins.
            CheckContainment(mContext.mStringConstants, name);
            if (name == kSkinConstant)
            {
                // A literal value takes precedence; without it the element's attributes must
                // identify a parameter, whose display text becomes the skin name.
                if (const XmlAttribute* value = child->first_attribute("value"))
                    mContext.mSkin = AttributeValue(*value);
                else
                    mContext.mSkin = ParameterDisplayText(child, name, nullptr);
                CSingleton<MeridaneImageManager>::GetInstance()->SetSkinName(mContext.mSkin);
                CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kNotice,
                                                     "[XML] Set Current skin to ", mContext.mSkin);
            }
            else if (name == kSizeConstant)
            {
                // Filled through a local, so mSizeParamId keeps its value if the call throws.
                // BuildResolutionsNode uses that id to match the resolutions with the parameter,
                // so the constants must be read before the resolutions.
                ParamId paramId = kNoParamId;
                mContext.mSizeName = ParameterDisplayText(child, name, &paramId);
                mContext.mSizeParamId = paramId;
            }
            else
            {
                const XmlAttribute* value = RequiredAttribute(child, "value", __FILE__, __LINE__);
                mContext.mStringConstants[name] = AttributeValue(*value);
            }
        }
        else
        {
            DUI_LOG_LOCATED(kLogGui, CLog::kError, "[XML] Constants Node not existing ", element,
                            " title = ", name);
            // The siblings after the unknown element are not read.
            return false;
        }
    }
    return true;
}

// Creates a controller just to read the parameter's current text and destroys it on return. The
// paramId argument may be null when the caller needs only the text.
std::string UIBuilder::ParameterDisplayText(XmlNode* element, const std::string& title,
                                            ParamId* paramId)
{
    const ParamId id = GetParametersAttributes(element, title, mContext).mId;
    if (paramId != nullptr)
        *paramId = id;
    const std::unique_ptr<IParameterController> controller(
        CreateParameterController(id, nullptr, nullptr));
    if (!controller)
        THROW_CEXCEPTION("No parameter controller for parameter " + std::to_string(id) + " of " +
                         title);
    return controller->GetDisplayText();
}

// ---------------------------------------------------------------------------------------------
// Resolutions

bool UIBuilder::BuildResolutionsNode(XmlNode* node)
{
    // Emptied first, so building again replaces the list rather than extending it.
    std::vector<Resolution>& resolutions = mContext.mResolutions;
    resolutions.clear();
    if (node == nullptr)
    {
        // The root's size, once it has one.
        resolutions.push_back({});
        return true;
    }
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!IsElement(child))
            continue;
        Resolution resolution;
        resolution.mName = AttributeValue(*RequiredAttribute(child, "name", __FILE__, __LINE__));
        // The path is what ChooseInitialImageSize compares with and hands to the image manager;
        // without the attribute the name serves for both.
        const XmlAttribute* path = child->first_attribute("path");
        resolution.mPath = path != nullptr ? AttributeValue(*path) : resolution.mName;
        // Width and height may be expressions over the constants, which is why those must exist by
        // now. The result is truncated before the range test: a value of 0.9 becomes 0 and is
        // refused.
        resolution.mW = UIBuilderUtils::EvaluateInt(
            AttributeValue(*RequiredAttribute(child, "w", __FILE__, __LINE__)), mContext);
        resolution.mH = UIBuilderUtils::EvaluateInt(
            AttributeValue(*RequiredAttribute(child, "h", __FILE__, __LINE__)), mContext);
        if (resolution.mW < kMinResolutionSide || resolution.mW > kMaxResolutionSide ||
            resolution.mH < kMinResolutionSide || resolution.mH > kMaxResolutionSide)
            THROW_CEXCEPTION("Resolution " + resolution.mName + " of " +
                             std::to_string(resolution.mW) + " x " + std::to_string(resolution.mH) +
                             " pixels is out of range (" + std::to_string(kMinResolutionSide) +
                             " to " + std::to_string(kMaxResolutionSide) + " per side)");
        resolutions.push_back(std::move(resolution));
    }
    // A missing node is accepted above, but one that is present and holds no element is an error.
    if (resolutions.empty())
        THROW_CEXCEPTION("The resolutions node holds no resolution");

    // Only when a size constant named a parameter. Its items and the resolutions must then agree
    // in count, order and name, because the parameter's index is used directly as an index into
    // the list.
    if (mContext.mSizeParamId != kNoParamId)
    {
        const std::unique_ptr<IParameterController> controller(
            CreateParameterController(mContext.mSizeParamId, nullptr, nullptr));
        if (!controller)
            THROW_CEXCEPTION("No parameter controller for the size parameter " +
                             std::to_string(mContext.mSizeParamId));
        const std::vector<std::string> items = controller->GetTextArray();
        const std::string prefix = "The resolutions node doesn't match the size parameter: ";
        if (items.size() != resolutions.size())
            THROW_CEXCEPTION(prefix + "The number of resolutions is not the same.");
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] != resolutions[i].mName)
                THROW_CEXCEPTION(prefix + "Got \"" + items[i] + "\" in param, \"" +
                                 resolutions[i].mName + "\" in resolution node.");
        // A negative index becomes a huge unsigned one, which ChooseInitialImageSize replaces by
        // 0.
        ChooseInitialImageSize(static_cast<std::size_t>(controller->GetDiscreteIndex()));
        return true;
    }
    ChooseInitialImageSize(0);
    return true;
}

// Changes nothing when the image manager's current size is already the path of a listed
// resolution, whatever the index says.
void UIBuilder::ChooseInitialImageSize(std::size_t index)
{
    // The components about to be built load their pictures from the current size folder: a
    // process that has not applied one of these resolutions yet (the first editor) takes the
    // size parameter's, else the first.
    MeridaneImageManager& images = *CSingleton<MeridaneImageManager>::GetInstance();
    const std::vector<Resolution>& resolutions = mContext.mResolutions;
    for (const Resolution& resolution : resolutions)
        if (resolution.mPath == images.GetImageSizeName())
            return;
    // BuildResolutionsNode refuses an empty list before it calls, so entry 0 exists.
    images.SetImageSizeName(resolutions[index < resolutions.size() ? index : 0].mPath);
}

// ---------------------------------------------------------------------------------------------
// Predefined styles

bool UIBuilder::BuildPredefinedStylesNode(XmlNode* node)
{
    if (node == nullptr)
        return true;
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!IsElement(child))
            continue;
        // This section accepts a single element name; anything else ends the build.
        if (NodeName(child) != "predefined-style")
            THROW_CEXCEPTION(std::string("predefined-styles") + "\t" + "- Node not existing" +
                             "\t" + NodeName(child));
        AddPredefinedStyle(child);
    }
    // The context gets a copy of the map, so a style added later is not seen through it until the
    // next copy, such as the one in BuildSharedComponentsNode.
    mContext.mPredefinedStyles = mPredefinedStyles;
    return true;
}

// Called for both the styles section and the shared components, so a title must be unique across
// the two.
void UIBuilder::AddPredefinedStyle(XmlNode* style)
{
    const std::string title =
        AttributeValue(*RequiredAttribute(style, "title", __FILE__, __LINE__));
    if (mPredefinedStyles.count(title) != 0)
        THROW_CEXCEPTION("Style" + std::string("\t") + title + " already found" + "\t" +
                         "in predefined styles");
    // Only the node pointer is kept: the XML document must stay loaded as long as styles are
    // looked up.
    mPredefinedStyles[title] = style;
}

// ---------------------------------------------------------------------------------------------
// Shared components

bool UIBuilder::BuildHelpTextsNode(XmlNode* node)
{
    if (node == nullptr)
        return true;
    // Takes only the "help" rows directly under the parent and ignores other elements. A later row
    // for the same parameter replaces the earlier one.
    const auto readRows = [this](const XmlNode* parent) {
        for (const XmlNode* row = parent->first_node("help"); row != nullptr;
             row = row->next_sibling("help"))
        {
            const XmlAttribute* param = row->first_attribute("param");
            const XmlAttribute* text = row->first_attribute("text");
            CheckRequiredAttribute(param, __FILE__, __LINE__, "param");
            CheckRequiredAttribute(text, __FILE__, __LINE__, "text");
            mContext.mHelpTexts[AttributeValue(*param)] = AttributeValue(*text);
        }
    };
    if (const XmlAttribute* fileName = node->first_attribute("filename"))
    {
        std::string folder;
        // Folder and file name are joined with nothing between them below, so the path relies on
        // the folder ending in a separator.
        if (!CSingleton<Resources>::GetInstance()->FindFile(AttributeValue(*fileName), folder,
                                                            true))
            THROW_CEXCEPTION("File not found " + AttributeValue(*fileName));
        const XmlNode* root = LoadDocument(folder + AttributeValue(*fileName));
        if (root == nullptr)
            THROW_CEXCEPTION("Node (rootnode in file " + AttributeValue(*fileName) +
                             ") required not defined ");
        // A file without this node adds no text and is not an error.
        if (const XmlNode* rows = root->first_node("help-texts"))
            readRows(rows);
    }
    // Read after the file, so rows written in the description itself override those of the file.
    readRows(node);
    return true;
}

// Tries the exact name first, then the name without any of its digits: "Osc2Level1" falls back to
// "OscLevel", so one row can serve a numbered family. Returns an empty text when neither has a
// row.
std::string UIBuilder::FindHelpText(const std::string& paramName) const
{
    auto found = mContext.mHelpTexts.find(paramName);
    if (found == mContext.mHelpTexts.end())
    {
        std::string family = paramName;
        family.erase(std::remove_if(family.begin(), family.end(),
                                    [](char c) { return c >= '0' && c <= '9'; }),
                     family.end());
        found = mContext.mHelpTexts.find(family);
    }
    return found != mContext.mHelpTexts.end() ? found->second : std::string();
}

bool UIBuilder::BuildSharedComponentsNode(XmlNode* node)
{
    const CTiming timing(
        "Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder::BuildSharedComponentsNode");
    // Runs even without a node, so a rebuilt description does not keep the previous shared
    // objects.
    DeleteSharedObjects(true);
    if (node != nullptr)
    {
        for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (!IsElement(child))
                continue;
            const std::string name = NodeName(child);
            // The table of element handlers is asked first, so an entry there would take
            // precedence over the two names handled below.
            const auto row = mSharedComponentElements.find(name);
            if (row != mSharedComponentElements.end())
                row->second(child, *this);
            else if (name == "debugtoolbar")
                mContext.mDebugToolbar = 1;
            else if (name == "predefined-style")
                AddPredefinedStyle(child);
            else
                THROW_CEXCEPTION("sharedcomponent - Node not existing " + name);
        }
    }
    // Copied again because this section may have added styles of its own.
    mContext.mPredefinedStyles = mPredefinedStyles;
    return true;
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
