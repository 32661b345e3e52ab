/*
 * Turns the controller XML into MidiControllerDesc records and throws at the first description
 * error. ReadControllerDescriptions bounds the file size, loads the tree and reads each
 * controller's names, then passes the element and the part-filled record to a DescriptionReader,
 * which sorts what it finds into parameter actions and init actions. The record must have its name
 * by then, because the reader's error texts quote it. Results gather in a local list that replaces
 * the caller's only after the last controller has been read.
 */
#include "jucemeridanelib/Midi/ControllerDescriptionFile.h"

#include "jucemeridanelib/Midi/OutputMidiActions.h"

#include "basictools/CException.h"
#include "basictools/xml/XmlTools.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Limits = ControllerDescriptionLimits;

// Element and attribute names of the file.
constexpr const char* kDefaultControllerNode = "defaultcontroller";
constexpr const char* kControllerNode = "controller";
constexpr const char* kActionsNode = "actions";
constexpr const char* kParamNode = "param";
constexpr const char* kInitNode = "init";
constexpr const char* kItemNode = "item";
constexpr const char* kNameAttr = "name";
constexpr const char* kMidiNameAttr = "midiname";
constexpr const char* kInputNameAttr = "inputname";
constexpr const char* kTypeAttr = "type";
constexpr const char* kVersionAttr = "version";
constexpr const char* kParamAttr = "param";
constexpr const char* kItemIdAttr = "itemid";
constexpr const char* kOnValueAttr = "onvalue";
constexpr const char* kTransmitFromCCAttr = "transmitfromcc";

constexpr int32_t kMaxOnValue = 127;

// Built from pointer and length, so the result does not depend on a terminator after the name.
std::string NodeName(const XmlNode& node)
{
    return std::string(node.name(), node.name_size());
}

// The dereference relies on CheckRequiredAttribute throwing when the attribute is null.
const XmlAttribute& RequiredAttribute(const XmlNode& node, const char* name)
{
    const XmlAttribute* attribute = node.first_attribute(name);
    CheckRequiredAttribute(attribute, __FILE__, __LINE__, name);
    return *attribute;
}

// Unsigned decimal, as the framework's strict reader takes it; false when it is no number or
// beyond 32 bits.
bool ParseUnsigned(const std::string& text, uint32_t& value)
{
    // The strict reader reports bad text by throwing; turning that into false lets each caller
    // word its own error with the controller's name and the offending text.
    try
    {
        value = ParseStrictUnsigned(text);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// An integer with automatic base (decimal, 0x hexadecimal, leading-zero octal), leading blanks
// and sign allowed, read up to the first other character; false when it is no number or beyond
// the int range.
bool ParseAutoBaseInt(const std::string& text, int32_t& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    // Base 0 picks the base from the prefix: "0x10" gives 16, "010" gives 8 and "12abc" gives 12.
    // Text without a leading number leaves end at begin, which is how empty text is told from a
    // real 0.
    const long long read = std::strtoll(begin, &end, 0);
    if (end == begin || errno == ERANGE || read < INT_MIN || read > INT_MAX)
        return false;
    value = static_cast<int32_t>(read);
    return true;
}

// Reads the actions of one controller at a time. It keeps only the parameter lookup, which it does
// not own and which may be null, so one reader serves all the controllers of a file.
class DescriptionReader
{
public:
    explicit DescriptionReader(const IControllerOutputParams* params) : mParams(params) {}

    void ReadControllerActions(const XmlNode& controllerNode, MidiControllerDesc& desc) const;

private:
    uint32_t ResolveActionParam(const XmlNode& node, const std::string& name) const;
    void ReadActionItems(const XmlNode& node, MidiControllerAction& action, uint64_t type,
                         int32_t version, const std::string& name, bool itemsRequired) const;
    uint32_t ReadItemId(const XmlAttribute& attribute, const std::string& name) const;

    const IControllerOutputParams* mParams;
};

// The position in kOutputMidiActionNames is itself the action code stored in mAction and compared
// with kOutputMidiLcd, so the order of that table must match the constants.
uint64_t ActionIndex(const std::string& type, const std::string& name)
{
    for (uint64_t index = 0; index < kOutputMidiActionNames.size(); ++index)
    {
        if (kOutputMidiActionNames[index] == type)
            return index;
    }
    THROW_CEXCEPTION(name + ": Unknown midi message type '" + type + "'");
}

void DescriptionReader::ReadControllerActions(const XmlNode& controllerNode,
                                              MidiControllerDesc& desc) const
{
    const std::string& name = desc.mName;
    std::size_t actionCount = 0;
    // Called before each action is read. The count runs across all actions elements of the
    // controller and covers both lists together: the 4096th action passes, the next one throws.
    const auto countAction = [&]() {
        if (++actionCount > Limits::kMaxActionsPerController)
            THROW_CEXCEPTION(name + ": too many actions (at most " +
                             std::to_string(Limits::kMaxActionsPerController) + ")");
    };

    for (const XmlNode* actions = controllerNode.first_node(kActionsNode); actions != nullptr;
         actions = actions->next_sibling(kActionsNode))
    {
        const uint64_t type =
            ActionIndex(AttributeValue(RequiredAttribute(*actions, kTypeAttr)), name);
        const bool isLcd = type == kOutputMidiLcd;
        if (isLcd && (actions->first_node(kParamNode) != nullptr ||
                      actions->first_node(kInitNode) != nullptr))
            THROW_CEXCEPTION(name + ": LCD node can't have child nodes.");

        const std::string versionText = AttributeValue(RequiredAttribute(*actions, kVersionAttr));
        uint32_t version = 0;
        // The version is parsed as unsigned but stored signed, so 2147483648 is rejected here
        // although it fits 32 bits; without the check the cast below would turn it negative.
        if (!ParseUnsigned(versionText, version) ||
            version > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
            THROW_CEXCEPTION(name + ": Bad version for action node: '" + versionText + "'");
        const int32_t signedVersion = static_cast<int32_t>(version);

        // Params are read before inits whatever their order in the element. The two go to separate
        // lists, so document order is still kept within each list.
        for (const XmlNode* param = actions->first_node(kParamNode); param != nullptr;
             param = param->next_sibling(kParamNode))
        {
            countAction();
            MidiControllerAction action;
            action.mParamId = ResolveActionParam(*param, name);
            ReadActionItems(*param, action, type, signedVersion, name, true);
            desc.mParamActions.push_back(std::move(action));
        }
        for (const XmlNode* init = actions->first_node(kInitNode); init != nullptr;
             init = init->next_sibling(kInitNode))
        {
            countAction();
            MidiControllerAction action;
            ReadActionItems(*init, action, type, signedVersion, name, true);
            desc.mActionsOnInit.push_back(std::move(action));
        }
        // Here the actions element doubles as the action, so its own attributes supply the
        // parameter and item. Items are optional for this type, hence the false.
        if (isLcd)
        {
            countAction();
            MidiControllerAction action;
            action.mParamId = ResolveActionParam(*actions, name);
            ReadActionItems(*actions, action, type, signedVersion, name, false);
            desc.mParamActions.push_back(std::move(action));
        }
    }
}

uint32_t DescriptionReader::ResolveActionParam(const XmlNode& node, const std::string& name) const
{
    const std::string paramName = AttributeValue(RequiredAttribute(node, kParamAttr));
    uint32_t index = 0;
    if (mParams == nullptr || !mParams->GetParamIndexByName(paramName, index))
        THROW_CEXCEPTION(name + ": Unknown param: " + paramName);
    return index;
}

// Two different errors: "abc" fails the parse, while "200" parses and then fails the data byte
// limit.
uint32_t DescriptionReader::ReadItemId(const XmlAttribute& attribute, const std::string& name) const
{
    const std::string text = AttributeValue(attribute);
    uint32_t item = 0;
    if (!ParseUnsigned(text, item))
        THROW_CEXCEPTION(name + ": Bad itemid: " + text);
    if (item > Limits::kMaxItemId)
        THROW_CEXCEPTION(name + ": itemid must be between 0 and 127: " + text);
    return item;
}

// Fills everything in the action except mParamId, which the caller sets beforehand where there is
// one. An absent onvalue or transmitfromcc leaves the default of MidiControllerAction in place.
void DescriptionReader::ReadActionItems(const XmlNode& node, MidiControllerAction& action,
                                        uint64_t type, int32_t version, const std::string& name,
                                        bool itemsRequired) const
{
    action.mAction = type;
    action.mVersion = version;

    if (const XmlAttribute* onValue = node.first_attribute(kOnValueAttr))
    {
        const std::string text = AttributeValue(*onValue);
        if (!ParseAutoBaseInt(text, action.mOnValue))
            THROW_CEXCEPTION(name + ": Bad onvalue: " + text);
        // A separate test from the parse: "0x7F" reads as 127 and passes, "-1" reads well but is
        // refused.
        if (action.mOnValue < 0 || action.mOnValue > kMaxOnValue)
            THROW_CEXCEPTION(name + ": onvalue must be between 0 and 127.");
    }

    if (const XmlAttribute* transmit = node.first_attribute(kTransmitFromCCAttr))
        action.mTransmitFromCC = GetBoolAttribute(transmit, NodeName(node));

    const XmlAttribute* itemId = node.first_attribute(kItemIdAttr);
    const XmlNode* firstItem = node.first_node(kItemNode);
    // The param attribute can be dereferenced unchecked because ResolveActionParam has already
    // required it on this node. A new caller passing a param element must keep that order.
    const bool isParamElement = NodeName(node) == kParamNode;
    const std::string where = isParamElement ? name + ": action on param " +
                                                   AttributeValue(*node.first_attribute(kParamAttr))
                                             : name + ": action on init ";
    if (itemId != nullptr && firstItem != nullptr)
        THROW_CEXCEPTION(where + ": can't have an itemid attribute and a list of items'");
    if (itemId == nullptr && firstItem == nullptr && itemsRequired)
        THROW_CEXCEPTION(where + ": must have either an itemid attribute or a list of items'");

    // A single id goes to mItemId and leaves mItemIds empty; listed items go to mItemIds and leave
    // mItemId at its default.
    if (itemId != nullptr)
    {
        action.mItemId = ReadItemId(*itemId, name);
        return;
    }
    for (const XmlNode* item = firstItem; item != nullptr; item = item->next_sibling(kItemNode))
    {
        // Tested before the push, so 128 items are accepted and the 129th throws. Repeated ids are
        // kept as they come.
        if (action.mItemIds.size() == Limits::kMaxItemsPerAction)
            THROW_CEXCEPTION(name + ": too many items in an action (at most " +
                             std::to_string(Limits::kMaxItemsPerAction) + ")");
        action.mItemIds.push_back(ReadItemId(RequiredAttribute(*item, kItemIdAttr), name));
    }
}

}  // namespace

bool ReadControllerDescriptions(const std::string& path, const IControllerOutputParams* params,
                                std::vector<MidiControllerDesc>& controllers)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The size is checked before loading so that an oversized file is never read into memory. If
    // the size can't be obtained, the error code form does not throw and the load below decides
    // the outcome.
    if (!error && size > Limits::kMaxFileBytes)
        THROW_CEXCEPTION("Controller description file too large: " + std::to_string(size) +
                         " bytes (at most " + std::to_string(Limits::kMaxFileBytes) + ")");

    // Declared in this scope so that the document and its text outlive the node pointers used
    // below.
    XmlDocument document;
    std::string buffer;
    const XmlNode* root = LoadXmlRootNode(path, document, buffer);
    if (root == nullptr)
        return false;

    const XmlNode* defaultNode = root->first_node(kDefaultControllerNode);
    if (defaultNode == nullptr)
        THROW_CEXCEPTION(std::string("Node (") + kDefaultControllerNode +
                         ") required not defined ");

    std::vector<MidiControllerDesc> read;
    MidiControllerDesc defaultDesc;
    defaultDesc.mName = AttributeValue(RequiredAttribute(*defaultNode, kNameAttr));
    read.push_back(std::move(defaultDesc));

    const DescriptionReader reader(params);
    for (const XmlNode* node = root->first_node(kControllerNode); node != nullptr;
         node = node->next_sibling(kControllerNode))
    {
        // The list already holds the default entry, so its size is one more than the number of
        // controllers read. With 256 controllers it is 257, and only then does a further element
        // throw.
        if (read.size() > Limits::kMaxControllers)
            THROW_CEXCEPTION("Too many controller descriptions (at most " +
                             std::to_string(Limits::kMaxControllers) + ")");
        MidiControllerDesc desc;
        desc.mName = AttributeValue(RequiredAttribute(*node, kNameAttr));
        desc.mMidiName = AttributeValue(RequiredAttribute(*node, kMidiNameAttr));
        const XmlAttribute* inputName = node->first_attribute(kInputNameAttr);
        // Without an inputname the input port takes the midiname; an inputname that is present but
        // empty is kept as empty.
        desc.mInputName = inputName != nullptr ? AttributeValue(*inputName) : desc.mMidiName;
        reader.ReadControllerActions(*node, desc);
        read.push_back(std::move(desc));
    }
    // Replaces whatever the caller's vector held, rather than appending to it.
    controllers = std::move(read);
    return true;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
