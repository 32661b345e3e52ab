// ParamMappingMgr: the reader of the mapping description (MappingFamily.h).
#include "wrapperlib/Params/ParamMappingMgr.h"

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "wrapperlib/Constants/PrefFileNames.h"
#include "wrapperlib/Log/LocatedLog.h"

#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// Element and attribute names of the mapping description.
const std::string kBlock = "block";
const std::string kNbBlock = "nbblock";
const std::string kParam = "param";
const std::string kInstrument = "instrument";
const std::string kSlot = "slot";
const std::string kDestSlot = "dest_slot";
const std::string kAllowEmpty = "allow_empty";
// Only the stem of the name: the slot number is appended when reading, as in "prefix_slot0".
const std::string kPrefixSlot = "prefix_slot";
const std::string kCurrent = "current";
const std::string kAny = "any";
const std::string kDefaultMapping = "default_mapping";
const std::string kId = "id";
const std::string kDest = "dest";
const std::string kName = "name";
const std::string kSelectable = "selectable";

// rapidxml gives a pointer and a length, and the text need not end with a zero, so the length is
// used to build the string.
std::string NodeName(const XmlNode& inNode)
{
    return std::string(inNode.name(), inNode.name_size());
}

// Returns null if the attribute is absent. The pointer refers into the parsed document and is
// valid only as long as that is.
const XmlAttribute* Attribute(const XmlNode& inNode, const std::string& inName)
{
    return inNode.first_attribute(inName.c_str(), inName.size());
}

// The attribute's text; the missing-attribute CException when it is absent.
std::string Required(const XmlNode& inNode, const std::string& inName)
{
    const XmlAttribute* attribute = Attribute(inNode, inName);
    CheckRequiredAttribute(attribute, __FILE__, __LINE__, inName);
    return AttributeValue(*attribute);
}

// The default applies only to a missing attribute; one that is present is always parsed.
bool OptionalBool(const XmlNode& inNode, const std::string& inName, bool inDefault)
{
    const XmlAttribute* attribute = Attribute(inNode, inName);
    return attribute == nullptr
               ? inDefault
               : ParseBoolAttributeValue(AttributeValue(*attribute), NodeName(inNode), inName);
}

// Comments and text are nodes too in rapidxml, so the loops over children have to filter them out.
bool IsElement(const XmlNode* inNode)
{
    return inNode != nullptr && inNode->type() == rapidxml::node_element;
}

// The child elements, or only those of one name.
template <class Visit>
void ForEachChild(const XmlNode& inNode, const std::string* inName, Visit&& inVisit)
{
    // The visitor cannot end the loop. Callers that want to stop at a failure have to remember it
    // themselves, as ReadSlotPages does.
    for (const XmlNode* child = inNode.first_node(); child != nullptr;
         child = child->next_sibling())
        if (IsElement(child) && (inName == nullptr || NodeName(*child) == *inName))
            inVisit(*child);
}

bool HasChild(const XmlNode& inNode, const std::string& inName)
{
    bool found = false;
    ForEachChild(inNode, &inName, [&](const XmlNode&) { found = true; });
    return found;
}

// The first instrument row whose display name is the text; false when none.
bool FindInstrumentRow(const std::string& inName, uint32_t& outRow)
{
    // The row found here is also the page index used by ReadInstrumentPages.
    for (uint32_t row = 0; row < JuceMeridaneLib::kInstrumentCount; ++row)
        if (JuceMeridaneLib::GetInstrumentName(row) == inName)
        {
            outRow = row;
            return true;
        }
    return false;
}

// Reads the slot id and throws if it is missing or too large. The limit also bounds the number of
// pages that ReadSlotPages allocates, since that follows from the highest id.
uint32_t SlotId(const XmlNode& inSlot)
{
    const uint32_t id = ParseStrictUnsigned(Required(inSlot, kId));
    if (id >= ParamMappingMgr::kMaxSlotPages)
        throw std::out_of_range("slot id " + std::to_string(id) + " beyond " +
                                std::to_string(ParamMappingMgr::kMaxSlotPages - 1));
    return id;
}

}  // namespace

// "Macro12" becomes "Macro" and "A1B2" becomes "A1B". A name made only of digits is returned
// whole, so a non-empty name never turns into an empty one.
std::string ParamMappingMgr::StripTrailingDigits(const std::string& inName)
{
    std::size_t end = inName.size();
    while (end > 0 && inName[end - 1] >= '0' && inName[end - 1] <= '9')
        --end;
    return end == 0 ? inName : inName.substr(0, end);
}

bool ParamMappingMgr::LoadConfig()
{
    // The two parts are joined as they are, with no separator added between them.
    return LoadConfig(CSingleton<Resources>::GetInstance()->GetResourcesFolder() +
                      kMappingPrefFile);
}

// Reads the description and appends its families to mFamilies. The helpers report bad content
// either by returning false or by throwing; the handlers below turn exceptions into a logged error
// and false, so neither kind leaves this method as an exception. Families read before a failure
// remain in mFamilies.
bool ParamMappingMgr::LoadConfig(const std::string& inPath)
{
    try
    {
        {
            // The probe only adds a log entry; whether loading succeeds is decided by
            // LoadXmlRootNode. The inner scope closes the stream before the file is read again.
            std::ifstream probe(inPath);
            if (!probe.is_open())
                MERIDANE_LOG_LOCATED(kLogParameters, CLog::kInfo, " Cannot open file : ", inPath);
        }
        // The document and the text buffer must live until the families are read, because rapidxml
        // nodes point into them and do not own their text.
        XmlDocument document;
        std::string buffer;
        const XmlNode* root = LoadXmlRootNode(inPath, document, buffer);
        if (root == nullptr)
        {
            MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError,
                                 " Error on opening mapping XML file : ", inPath);
            return false;
        }
        return LoadMappedParams(*root, std::string());
    }
    catch (const std::exception& error)
    {
        Logger().Log(kLogParameters, CLog::kError,
                     "[XML] Error on parse mapping file " + inPath + " : " + error.what());
    }
    catch (...)
    {
        Logger().Log(kLogParameters, CLog::kError, "[XML] Error on parse mapping file " + inPath);
    }
    return false;
}

// Walks one level of the description and calls itself for blocks, passing down the name built so
// far. Within prefix "A", a child named "B" becomes "A_B", and a child with an empty name is
// called just "A". The first failure ends the whole walk.
bool ParamMappingMgr::LoadMappedParams(const XmlNode& inElement, const std::string& inPrefix)
{
    for (const XmlNode* child = inElement.first_node(); child != nullptr;
         child = child->next_sibling())
    {
        if (!IsElement(child))
            continue;
        // The name is read before the kind of element is known, so every child element must have
        // the attribute, even one that is ignored later. It may be empty.
        const std::string value = Required(*child, kName);
        std::string fullName = value;
        if (!inPrefix.empty())
            fullName = value.empty() ? inPrefix : inPrefix + "_" + value;
        const std::string element = NodeName(*child);

        if (element == kBlock)
        {
            const uint32_t count = ParseStrictUnsigned(Required(*child, kNbBlock));
            // Limits the repeats of a single block. Nested blocks multiply, and the number of
            // families they can create is bounded separately below.
            if (count > kMaxBlockRepeats)
                throw std::out_of_range("nbblock " + std::to_string(count) + " beyond " +
                                        std::to_string(kMaxBlockRepeats));
            for (uint32_t n = 1; n <= count; ++n)
            {
                // A block that occurs once gets no number. A block "Osc" with a count of 2 and a
                // param "Level" gives "Osc1_Level" and "Osc2_Level"; a count of 0 skips the
                // content.
                const std::string prefix = count == 1 ? fullName : fullName + std::to_string(n);
                if (!LoadMappedParams(*child, prefix))
                    return false;
            }
            continue;
        }
        if (element != kParam)
            continue;

        const bool byInstrument = HasChild(*child, kInstrument);
        const bool bySlot = HasChild(*child, kSlot);
        const bool byDest = HasChild(*child, kDest);
        // The kind of child decides how the pages are chosen later, so exactly one kind must be
        // present. Neither a mixture nor an empty param is accepted.
        if (static_cast<int>(byInstrument) + static_cast<int>(bySlot) + static_cast<int>(byDest) !=
            1)
        {
            MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError,
                                 "mapping file: 'param' node must have either 'instrument' or "
                                 "'slot' or 'default_param_name' as children");
            return false;
        }
        // Checked before each new family, across all levels of nesting.
        if (mFamilies.size() >= kMaxFamilies)
            throw std::out_of_range("more than " + std::to_string(kMaxFamilies) +
                                    " mapping families");

        MappingFamily family;
        family.mName = fullName;
        family.mDefaultMapping = OptionalBool(*child, kDefaultMapping, true);
        const std::string destSlot = Required(*child, kDestSlot);
        // Either one of the two words, stored as a marker, or a slot number that must parse as an
        // integer.
        family.mDestSlot = destSlot == kCurrent ? MappingFamily::kDestCurrentSlot
                           : destSlot == kAny   ? MappingFamily::kDestAnySlot
                                                : ParseStrictInt(destSlot);
        family.mAllowEmpty = OptionalBool(*child, kAllowEmpty, true);
        // Each prefix is optional, and a missing one leaves the family's default text.
        for (std::size_t slot = 0; slot < MappingFamily::kNbPrefixSlots; ++slot)
            if (const XmlAttribute* prefix = Attribute(*child, kPrefixSlot + std::to_string(slot)))
                family.mSlotPrefixes[slot] = AttributeValue(*prefix);

        // After the move only the stored element may be used. The reference stays valid while the
        // pages are read, because the readers change that family alone and add nothing to
        // mFamilies.
        mFamilies.push_back(std::move(family));
        MappingFamily& added = mFamilies.back();
        bool read = false;
        if (byInstrument)
        {
            added.mPageKind = MappingFamily::kPerInstrument;
            read = ReadInstrumentPages(*child, added);
        }
        else if (bySlot)
        {
            added.mPageKind = MappingFamily::kPerSlot;
            read = ReadSlotPages(*child, added);
        }
        else
        {
            // The dest children stand directly below the param, so there is one page, and it must
            // exist before ReadDestList fills it.
            added.mPageKind = MappingFamily::kSinglePage;
            added.mPages.resize(1);
            read = ReadDestList(*child, added, 0);
        }
        if (!read)
            return false;
    }
    return true;
}

// Fills one existing page with the dest children, in the order of the description. False means
// that there were none. The page is cleared first, so if an instrument or a slot occurs twice, the
// later list replaces the earlier one.
bool ParamMappingMgr::ReadDestList(const XmlNode& inElement, MappingFamily& ioFamily,
                                   std::size_t inPage)
{
    std::vector<MappingDest>& page = ioFamily.mPages.at(inPage);
    page.clear();
    ForEachChild(inElement, &kDest, [&](const XmlNode& inDest) {
        MappingDest dest;
        dest.mName = Required(inDest, kName);
        dest.mSelectable = OptionalBool(inDest, kSelectable, true);
        page.push_back(std::move(dest));
    });
    return !page.empty();
}

bool ParamMappingMgr::ReadInstrumentPages(const XmlNode& inElement, MappingFamily& ioFamily)
{
    // One page per row of the instrument table. Instruments that the description does not mention
    // keep an empty page and cause no error.
    ioFamily.mPages.assign(JuceMeridaneLib::kInstrumentCount, {});
    for (const XmlNode* child = inElement.first_node(); child != nullptr;
         child = child->next_sibling())
    {
        if (!IsElement(child) || NodeName(*child) != kInstrument)
            continue;
        const std::string name = Required(*child, kName);
        uint32_t row = 0;
        // An unknown instrument name stops the load and is not skipped.
        if (!FindInstrumentRow(name, row))
        {
            Logger().Log(kLogParameters, CLog::kError,
                         "[XML] Mapping : bad instrument name found : " + name);
            return false;
        }
        // This failure means that the instrument is known but its node has no dest children.
        if (!ReadDestList(*child, ioFamily, row))
        {
            Logger().Log(kLogParameters, CLog::kError,
                         "[XML] Mapping : instrument " + JuceMeridaneLib::GetInstrumentName(row) +
                             " not found.");
            return false;
        }
    }
    return true;
}

// Two passes: the first finds the highest slot id to size the pages, the second fills them. Ids 0
// and 3 give four pages, with pages 1 and 2 left empty.
bool ParamMappingMgr::ReadSlotPages(const XmlNode& inElement, MappingFamily& ioFamily)
{
    std::size_t count = 0;
    ForEachChild(inElement, &kSlot, [&](const XmlNode& inSlot) {
        count = std::max<std::size_t>(count, SlotId(inSlot) + 1);
    });
    ioFamily.mPages.assign(count, {});
    bool read = true;
    ForEachChild(inElement, &kSlot, [&](const XmlNode& inSlot) {
        // After the first failure the remaining slots are still visited but no longer read.
        if (read && !ReadDestList(inSlot, ioFamily, SlotId(inSlot)))
            read = false;
    });
    return read;
}

}  // namespace WrapperLib
}  // namespace Meridane
