// UIBuilder: the actions section, action arrays, component references and the "connect" and
// "multi_connect" actions.

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"

#include "basictools/CException.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

// The length is passed because rapidxml names point into the parsed text and, depending on the
// parse flags, need not end in a zero.
std::string NodeName(const XmlNode* node)
{
    return std::string(node->name(), node->name_size());
}

}  // namespace

// Walks the children in document order and acts on each at once, so a "connect" that names an
// action as source or destination finds it only if that action stands earlier. An unknown element
// turns the result to false without stopping the loop; a bad title or a failed connection throws.
bool UIBuilder::BuildActionsNode(XmlNode* node)
{
    mLayouts.clear();
    bool result = true;
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Text between elements is a node too in rapidxml; only elements carry a title to check.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element = NodeName(child);
        if (element == "array")
        {
            // An unrecognised element inside the array fails the build as it does outside.
            result = BuildActionsArrayNode(child) && result;
            continue;
        }
        // Required even for "connect" and "multi_connect", which create no object: their titles
        // are registered too and must be unique.
        const XmlAttribute* titleAttribute = child->first_attribute("title");
        CheckRequiredAttribute(titleAttribute, __FILE__, __LINE__, "title");
        const std::string title =
            ReplaceStringConstants(AttributeValue(*titleAttribute), mContext.mStringConstants);
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kNotice, "[XML] Add actions ", element,
                                             " (", title, ")");

        // Stays null for the two connection elements and for an unknown element. RegisterAction
        // still records the title, so a later element that reuses it is refused.
        std::unique_ptr<ISmartComponentListener> action;
        bool isLayout = false;
        if (element == "connect")
        {
            BuildConnectAction(child, nullptr);
        }
        else if (element == "multi_connect")
        {
            BuildMultiConnectAction(child);
        }
        else
        {
            const auto row = mActionElements.find(element);
            if (row != mActionElements.end())
            {
                action.reset(row->second.mCreate(child, title, *this));
                isLayout = row->second.mIsLayout;
            }
            else
            {
                DUI_LOG_LOCATED(kLogGui, CLog::kError, "[XML] Actions - Node not existing ",
                                element);
                result = false;
            }
        }
        // Taken before the move, which empties `action`. The layout is listed only after
        // RegisterAction has accepted the title, so a refused and deleted object never ends up in
        // mLayouts.
        ISmartComponentListener* const created = action.get();
        RegisterAction(title, std::move(action));
        if (isLayout && created != nullptr)
            mLayouts.push_back(created);
    }
    return result;
}

void UIBuilder::RegisterAction(const std::string& title,
                               std::unique_ptr<ISmartComponentListener> action)
{
    // A refused action is deleted with `action`.
    if (mComponents.count(title) != 0)
        THROW_CEXCEPTION("Name already used for component " + title + ".");
    // Tests for the key, not the pointer, since a title registered without an object is stored
    // with null.
    if (mContext.mActions.count(title) != 0)
        THROW_CEXCEPTION("ComponentListener " + title + " already found.");
    // Ownership leaves the unique_ptr only after both name checks; from here the map holds a raw
    // pointer that the builder must delete.
    mContext.mActions[title] = action.release();
}

// Builds the "actions" child once per entry of the expanded array. With no entries the loop does
// not run and the result is true.
bool UIBuilder::BuildActionsArrayNode(XmlNode* array)
{
    bool result = true;
    for (const AliasMapEntry& entry : ReplaceNodeGetListOfAliasMap(array, mContext))
    {
        // Must come before BuildActionsNode, which substitutes titles and attributes from
        // mStringConstants: that is how the same elements get different names for each entry.
        UIBuilderUtils::ReplaceConstants(entry.mAliases, mContext.mStringConstants);
        XmlNode* actions = entry.mNode->first_node("actions");
        if (actions == nullptr)
            THROW_CEXCEPTION("Node (actions) required not defined ");
        // The call stands left of && so that the remaining entries are still built after one has
        // returned false.
        result = BuildActionsNode(actions) && result;
    }
    return result;
}

// `required` matters only for an absent attribute. One that is present but names no component
// throws in either case.
SmartComponent* UIBuilder::GetComponentFromAttribute(const XmlAttribute* attribute,
                                                     const std::string& attributeName,
                                                     const std::string& elementName, bool required)
{
    if (attribute == nullptr)
    {
        if (required)
            CheckRequiredAttribute(attribute, __FILE__, __LINE__, attributeName);
        return nullptr;
    }
    const std::string name =
        ReplaceStringConstants(AttributeValue(*attribute), mContext.mStringConstants);
    SmartComponent* component = GetComponent(name);
    if (component == nullptr)
        THROW_CEXCEPTION("Widget (" + name + ") not found on node " + elementName);
    return component;
}

// ---------------------------------------------------------------------------------------------
// Connections

Signals* UIBuilder::FindSignals(const std::string& title) const
{
    if (SmartComponent* component = GetComponent(title))
        return component;
    // A dynamic_cast of null gives null, so an unknown title, a title without an object and an
    // action that has no signals all look the same to the caller.
    return dynamic_cast<Signals*>(GetComponentListener(title));
}

Slots* UIBuilder::FindSlots(const std::string& title) const
{
    if (SmartComponent* component = GetComponent(title))
        return component;
    return dynamic_cast<Slots*>(GetComponentListener(title));
}

bool UIBuilder::BuildConnectAction(XmlNode* node, Signals* source)
{
    auto text = [this](const XmlAttribute* attribute) {
        return ReplaceStringConstants(AttributeValue(*attribute), mContext.mStringConstants);
    };
    // Stays empty when the caller supplies the source, and a failure message then shows empty
    // parentheses for it.
    std::string src;
    if (source == nullptr)
    {
        const XmlAttribute* srcAttribute = node->first_attribute("src");
        CheckRequiredAttribute(srcAttribute, __FILE__, __LINE__, "src");
        src = text(srcAttribute);
        source = FindSignals(src);
        if (source == nullptr)
            THROW_CEXCEPTION("Connector src (" + src + ") not found on component or listener");
    }
    // The three attributes are checked before the first connection is made, and before `text`,
    // which dereferences its argument.
    const XmlAttribute* signalAttribute = node->first_attribute("signal");
    CheckRequiredAttribute(signalAttribute, __FILE__, __LINE__, "signal");
    const XmlAttribute* slotAttribute = node->first_attribute("slot");
    CheckRequiredAttribute(slotAttribute, __FILE__, __LINE__, "slot");
    const XmlAttribute* destAttribute = node->first_attribute("dest");
    CheckRequiredAttribute(destAttribute, __FILE__, __LINE__, "dest");
    const std::string signal = text(signalAttribute);
    const std::string slot = text(slotAttribute);
    const std::string dest = text(destAttribute);
    // A positive subname makes `dest` a part of a name instead of a whole one: with subname="1",
    // dest="Row" matches "Row1", "Row12" and "BigRow". Absent, zero or negative keeps the exact
    // match.
    const XmlAttribute* subnameAttribute = node->first_attribute("subname");
    const int subname =
        subnameAttribute != nullptr ? ParseLenientInt(AttributeValue(*subnameAttribute)) : 0;

    auto failure = [&](const std::string& destination) {
        return "Cannot connect signal " + signal + " from component  (" + src + ") to slot " +
               slot + " for component (" + destination + ")";
    };

    // The value "*" takes every registered component, the root included, whatever subname says;
    // the source itself is not left out.
    const bool everyone = dest == "*";
    if (everyone || subname > 0)
    {
        auto matches = [&](const std::string& title) {
            // The comparison is case-sensitive, and an empty `dest` is found in every title.
            return everyone || title.find(dest) != std::string::npos;
        };
        for (const auto& component : mComponents)
        {
            if (component.second == nullptr || !matches(component.first))
                continue;
            // The first matching component that refuses ends the build; connections made to names
            // sorted before it remain.
            if (!SignalConnector(source, component.second).Connect(signal, slot))
                THROW_CEXCEPTION(failure(component.first));
        }
        for (const auto& action : mContext.mActions)
        {
            Slots* slots = dynamic_cast<Slots*>(action.second);
            // Unlike components, actions without this slot are passed over, as are titles stored
            // with a null object.
            if (slots == nullptr || !slots->HasSlot(slot) || !matches(action.first))
                continue;
            // A destination action that refuses is only logged (by the connector).
            SignalConnector(source, slots).Connect(signal, slot);
        }
        // Also reached when nothing matched: a pattern without a match is no error.
        return true;
    }

    Slots* destination = FindSlots(dest);
    if (destination == nullptr)
        THROW_CEXCEPTION("Component dest (" + dest + ") not found on component or listener");
    if (!SignalConnector(source, destination).Connect(signal, slot))
        THROW_CEXCEPTION(failure(dest));
    return true;
}

// Connects each source to each destination, so 2 "src" and 3 "dest" children make 6 connections.
// Names are matched whole; "*" has no special meaning here.
bool UIBuilder::BuildMultiConnectAction(XmlNode* node)
{
    auto text = [this](const XmlAttribute* attribute) {
        return ReplaceStringConstants(AttributeValue(*attribute), mContext.mStringConstants);
    };
    const XmlAttribute* signalAttribute = node->first_attribute("signal");
    CheckRequiredAttribute(signalAttribute, __FILE__, __LINE__, "signal");
    const XmlAttribute* slotAttribute = node->first_attribute("slot");
    CheckRequiredAttribute(slotAttribute, __FILE__, __LINE__, "slot");
    const std::string signal = text(signalAttribute);
    const std::string slot = text(slotAttribute);

    // All names are gathered first, so a malformed child throws before any connection exists.
    // Repeated names are kept and connected again.
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element = NodeName(child);
        const XmlAttribute* name = child->first_attribute("name");
        if (name == nullptr || (element != "src" && element != "dest"))
            THROW_CEXCEPTION("[multi_connect] Unknown node " + element +
                             ", or missing name attribute");
        (element == "src" ? sources : destinations).push_back(text(name));
    }
    if (sources.empty() || destinations.empty())
        THROW_CEXCEPTION("[multi_connect] Missing sources or destinations");

    for (const std::string& sourceName : sources)
    {
        Signals* source = FindSignals(sourceName);
        if (source == nullptr)
            THROW_CEXCEPTION("[multi_connect] Connector src (" + sourceName +
                             ") not found on component or listener");
        for (const std::string& destinationName : destinations)
        {
            // Looked up only when its pair is reached, so an unknown name throws after earlier
            // pairs have been connected.
            Slots* destination = FindSlots(destinationName);
            if (destination == nullptr)
                THROW_CEXCEPTION("[multi_connect] Component dest (" + destinationName +
                                 ") not found on component or listener");
            // A refusal throws for action destinations as well, where the pattern form of
            // "connect" carries on.
            if (!SignalConnector(source, destination).Connect(signal, slot))
                THROW_CEXCEPTION("[multi_connect] Cannot connect signal " + signal +
                                 " from component  (" + sourceName + ") to slot " + slot +
                                 " for component (" + destinationName + ")");
        }
    }
    return true;
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
