// UIBuilder: the components section, component arrays and included files.

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

#include "basictools/CException.h"
#include "basictools/loader/CTiming.h"
#include "basictools/resources/Resources.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

// A rapidxml name is a pointer with a length and is not sure to end in a zero, so the copy is made
// by length.
std::string NodeName(const XmlNode* node)
{
    return std::string(node->name(), node->name_size());
}

// Read by their parent's own reader, never built as components.
bool IsReadByParent(const std::string& name)
{
    // BuildComponentsNode passes over these names. Without this test they would reach
    // BuildComponentElement, which requires a title and looks the name up among the component
    // elements.
    return name == "graphics" || name == "multiple_params" || name == "submenu" ||
           name == "input-submenu" || name == "output-submenu";
}

// The whole text is one finite number (leading blanks allowed, as the standard conversion does).
bool ReadWholeNumber(const std::string& text, double& value)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
    // hand.
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    // A plus in front of a minus stays in place, so that "+-5" is refused instead of being read as
    // -5. A lone "+" stays too and fails in the same way.
    if (start + 1 < text.size() && text[start] == '+' && text[start + 1] != '-')
        ++start;
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data() + start, end, value);
    // The end pointer must reach the end of the text: "12.5" passes, "12px" does not.
    // std::from_chars also accepts "inf" and "nan", which the finite test turns away.
    return read.ec == std::errc() && read.ptr == end && start < text.size() && std::isfinite(value);
}

// Removes the last file of the inclusion chain when the inclusion ends, also by an exception.
class IncludeGuard
{
public:
    // The path must already be on the chain when the guard is made, because the destructor removes
    // the last entry without looking at it. The chain must outlive the guard.
    explicit IncludeGuard(std::vector<std::string>& chain) : mChain(chain) {}
    ~IncludeGuard() { mChain.pop_back(); }
    // A copy would remove a second entry, one that belongs to an outer inclusion.
    IncludeGuard(const IncludeGuard&) = delete;
    IncludeGuard& operator=(const IncludeGuard&) = delete;

private:
    std::vector<std::string>& mChain;
};

}  // namespace

// Walks the elements in document order and recurses through BuildComponentElement for nested ones.
// Failures travel as exceptions, so the result is true whenever the call returns.
bool UIBuilder::BuildComponentsNode(XmlNode* node, SmartComponent* parent, int depth)
{
    int count = 0;
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string name = NodeName(child);
        if (name == "array")
            BuildArrayNode(child, parent, depth);
        else if (!IsReadByParent(name))
            BuildComponentElement(child, parent, depth, count);
        // Arrays and skipped elements count as well, so the number in the log is the element's
        // place among its sibling elements, starting at 0.
        ++count;
    }
    return true;
}

// Takes one element through fixed steps: create, attach, set the help text, build the children,
// then notify the component. Attaching comes before the children because they need a parent that
// is already in the tree.
void UIBuilder::BuildComponentElement(XmlNode* node, SmartComponent* parent, int depth, int count)
{
    const XmlAttribute* titleAttribute = node->first_attribute("title");
    CheckRequiredAttribute(titleAttribute, __FILE__, __LINE__, "title");
    const std::string title =
        ReplaceStringConstants(AttributeValue(*titleAttribute), mContext.mStringConstants);
    const std::string elementName = NodeName(node);
    const std::string indent(static_cast<std::size_t>(4 * depth), ' ');
    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kNotice, "[XML] ", indent, "(", depth,
                                         ") Add node ", count, ":", elementName,
                                         ", attribute = ", title);

    // An inclusion makes no component from its own element. The title is handed on for the case
    // where the included content needs a component around it.
    if (elementName == "xmlfile_component")
    {
        IncludeFile(node, title, parent, depth);
        return;
    }

    SmartComponent* component = nullptr;
    bool buildChildren = true;
    const auto row = mComponentElements.find(elementName);
    if (row != mComponentElements.end())
    {
        component = row->second.mCreate(node, title, *this);
        // A null from a registered creator skips the element and its children silently, whereas a
        // null from CreateCustomComponent below means an unknown element and stops the build.
        if (component == nullptr)
            return;
        // Components that read their own children must not have them built a second time here.
        buildChildren = !row->second.mReadsOwnChildren;
    }
    else
    {
        component = CreateCustomComponent(node, title);
        if (component == nullptr)
            THROW_CEXCEPTION("[XML] " + indent + "(" + std::to_string(depth) +
                             ") Node not existing " + elementName + " title = " + title);
    }
    AttachComponent(component, parent, node);
    // The element's own help attribute comes first, then the text found for the name of its first
    // parameter, and an empty text when there is neither.
    if (auto* binding = dynamic_cast<IViewControlled*>(component))
    {
        const XmlAttribute* help = node->first_attribute("help");
        IParameterController* first = binding->GetParameterControllerAt(0);
        binding->SetHelpText(help != nullptr    ? ReplaceStringConstants(AttributeValue(*help),
                                                                         mContext.mStringConstants)
                             : first != nullptr ? FindHelpText(first->GetName())
                                                : std::string());
    }
    if (buildChildren)
        BuildComponentsNode(node, component, depth + 1);
    // Runs after the recursion, so nested components are notified before the one that holds them.
    component->UpdateAfterChildrenLoading();
}

// Takes over the component from the caller: it is either deleted at the limit or handed to the
// parent, so the caller must not delete it after an exception.
void UIBuilder::AttachComponent(SmartComponent* component, SmartComponent* parent,
                                XmlNode* attributesNode)
{
    // The component numbered kMaxComponents is still accepted and the next one throws. It has no
    // parent yet at this point, hence the explicit delete.
    if (++mBuiltComponents > kMaxComponents)
    {
        delete component;
        THROW_CEXCEPTION("The description holds more than " + std::to_string(kMaxComponents) +
                         " components");
    }
    // In JUCE, -1 places the child in front of its siblings, so later elements of the description
    // are drawn over earlier ones.
    parent->addAndMakeVisible(component, -1);
    try
    {
        component->UpdateOpenGLContextFromParent();
        ResetMacros();
        SmartComponent::ReadSmartComponentAttribute(attributesNode, component, mContext);
    }
    catch (...)
    {
        // It stays where it was hung, owned by its parent.
        parent->AddChildComponentEntry(component);
        throw;
    }
    // Has to follow the reading of the attributes, which can supply the tooltip.
    if (mTextTooltipManager != nullptr && !component->GetTooltip().empty())
        mTextTooltipManager->RecordTooltipOf(component);
    parent->AddChildComponentEntry(component);

    const std::string name = component->GetComponentName();
    SmartComponent* registered = parent->FindChildComponent(name, false, 0);
    // Names are unique across the whole builder, not per parent: two components called "Gain" in
    // different panels stop the build. The first keeps its place in the map.
    if (mComponents.count(name) != 0)
        THROW_CEXCEPTION("Component " + name + " already found.");
    mComponents[name] = registered;
}

void UIBuilder::BuildArrayNode(XmlNode* array, SmartComponent* parent, int depth)
{
    const XmlAttribute* title = array->first_attribute("title");
    const CTiming timing("Build Array " +
                         (title != nullptr ? AttributeValue(*title) : std::string()) +
                         " - parent : " + parent->GetComponentName());
    // The aliases of an item are written into the shared context before its components are built,
    // because their attributes are resolved from that context. The next item then overwrites them.
    for (const AliasMapEntry& entry : ReplaceNodeGetListOfAliasMap(array, mContext))
    {
        UIBuilderUtils::ReplaceConstants(entry.mAliases, mContext.mStringConstants);
        // Aliases holding a number also serve in expressions.
        for (const auto& alias : entry.mAliases)
        {
            double number = 0.0;
            // An alias with the text "3" also becomes the numeric constant 3.0, while "Knob3"
            // remains a string constant.
            if (ReadWholeNumber(mContext.mStringConstants[alias.first], number))
                mContext.mConstants[alias.first] = number;
        }
        XmlNode* components = entry.mNode->first_node("components");
        if (components == nullptr)
            THROW_CEXCEPTION("Node (components) required not defined ");
        // The array adds no level of its own: its items get the same parent and depth as the array
        // element.
        BuildComponentsNode(components, parent, depth);
    }
}

void UIBuilder::IncludeFile(XmlNode* node, const std::string& title, SmartComponent* parent,
                            int depth)
{
    const XmlAttribute* fileName = node->first_attribute("filename");
    CheckRequiredAttribute(fileName, __FILE__, __LINE__, "filename");
    std::string folder;
    const bool found =
        CSingleton<Resources>::GetInstance()->FindFile(AttributeValue(*fileName), folder, true);
    const std::string path = found ? folder + AttributeValue(*fileName) : std::string();
    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kInfo, "Read xmlfilecomponent ", path);
    if (!found)
        THROW_CEXCEPTION("File not found " + AttributeValue(*fileName));
    // The chain holds the inclusions still in progress, so a file may be included twice side by
    // side, but not from within itself, directly or through another file.
    if (std::find(mIncludeChain.begin(), mIncludeChain.end(), path) != mIncludeChain.end())
        THROW_CEXCEPTION("Recursive inclusion of file " + path);
    // Tested before the path is added, so the chain never grows beyond kMaxIncludeDepth entries
    // here.
    if (static_cast<int>(mIncludeChain.size()) >= kMaxIncludeDepth)
        THROW_CEXCEPTION("Included files nested deeper than " + std::to_string(kMaxIncludeDepth) +
                         " levels: " + path);

    XmlNode* root = LoadDocument(path);
    if (root == nullptr)
        THROW_CEXCEPTION("Node (rootnode in file " + path + ") required not defined ");
    // The push must come before the guard. The other way round, a failing push would make the
    // guard remove the entry of the including file.
    mIncludeChain.push_back(path);
    const IncludeGuard guard(mIncludeChain);

    // Constants and styles are read before the components that may refer to them.
    if (XmlNode* constants = root->first_node("constants"))
        BuildConstantsAndMacrosNode(constants, false);
    if (XmlNode* styles = root->first_node("predefined-styles"))
        BuildPredefinedStylesNode(styles);

    XmlNode* components = root->first_node("components");
    if (components == nullptr)
        THROW_CEXCEPTION("Node (components in file " + path + ") required not defined ");
    // Attributes on the components element need a component to carry them, so one is created with
    // the title of the including element. Without attributes the content hangs directly on the
    // given parent, at the same depth.
    if (components->first_attribute() != nullptr)
    {
        auto* component = new SmartComponent(title);
        AttachComponent(component, parent, components);
        BuildComponentsNode(components, component, depth + 1);
        // This component does not pass through BuildComponentElement, so the closing notification
        // is given here.
        component->UpdateAfterChildrenLoading();
    }
    else
    {
        BuildComponentsNode(components, parent, depth);
    }

    // Actions come last, when the components of the file are already registered by name.
    if (XmlNode* actions = root->first_node("actions"))
        BuildActionsNode(actions);
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
