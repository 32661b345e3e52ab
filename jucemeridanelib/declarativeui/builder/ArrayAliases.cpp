/*
 * Turns an array element into a flat list of copies to build, each with its own map of alias
 * values and a pointer to the array or group it comes from. The array and its groups are first
 * gathered as units; each replace child of a unit then goes through ExpandReplace, which appends
 * to one common list, so the size limit holds for the whole array and not per range. Indices stay
 * numbers until IndexToString writes them as decimals or letters. The result borrows nodes of the
 * parsed document, which has to outlive it.
 */
#include "jucemeridanelib/declarativeui/builder/ArrayAliases.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"

#include "basictools/CException.h"
#include "basictools/log/CLog.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

bool IsLowerLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsUpperLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

// A missing attribute counts as no letter, so the result of a lookup can be passed directly.
// Because a lone letter is taken as a letter, a constant with a one-letter name cannot serve as
// the start of a secondary alias.
bool IsSingleLetter(const XmlAttribute* attribute)
{
    return attribute != nullptr && attribute->value_size() == 1 &&
           (IsLowerLetter(attribute->value()[0]) || IsUpperLetter(attribute->value()[0]));
}

// Position of a letter in the alphabet, case ignored ("a" and "A" are 0).
long long LetterPosition(char c)
{
    return IsLowerLetter(c) ? c - 'a' : c - 'A';
}

std::string NumberedName(const char* name, int k)
{
    return std::string(name) + std::to_string(k);
}

XmlAttribute* Attribute(const XmlNode* node, const std::string& name)
{
    return node->first_attribute(name.c_str(), name.size());
}

// One alias that advances with the main index.
struct SecondaryAlias
{
    std::string mName;
    // Value in the first copy: a number, or for the letter kinds a position from 0 to 25.
    long long mStart = 0;
    int mKind = kAliasDecimal;
};

// The start of a secondary alias from its "from"k attribute: a single letter gives a letter kind
// of its case, anything else an expression; absent, 0 in decimal.
SecondaryAlias ReadSecondary(const std::string& name, const XmlAttribute* from,
                             const UIBuilderContext& context)
{
    SecondaryAlias alias;
    alias.mName = name;
    if (IsSingleLetter(from))
    {
        // from2="C" gives the upper-case kind and start 2, whatever kind the main alias has.
        const char letter = from->value()[0];
        alias.mKind = IsLowerLetter(letter) ? kAliasLowerLetter : kAliasUpperLetter;
        alias.mStart = LetterPosition(letter);
    }
    else if (from != nullptr)
    {
        alias.mStart = UIBuilderUtils::EvaluateInt(AttributeValue(*from), context);
    }
    return alias;
}

template <typename... Args>
void LogNotice(const Args&... args)
{
    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kNotice, args...);
}

// The copies of one "replace" element, appended to `entries`.
void ExpandReplace(XmlNode* replace, XmlNode* unit, const UIBuilderContext& context,
                   const std::string& arrayTitle, std::vector<AliasMapEntry>& entries)
{
    const XmlAttribute* src = replace->first_attribute("src");
    const std::string mainName = src != nullptr ? AttributeValue(*src) : std::string();

    const XmlAttribute* from = replace->first_attribute("from");
    const XmlAttribute* to = replace->first_attribute("to");
    int kind = kAliasDecimal;
    long long start = 0;
    long long end = 0;
    // Letters need both ends: from="a" to="c" gives 0 to 2, and the case of "from" decides how
    // they are written, even if "to" has the other case. Otherwise both ends are read as
    // expressions, and an absent end is 0.
    if (IsSingleLetter(from) && IsSingleLetter(to))
    {
        kind = IsLowerLetter(from->value()[0]) ? kAliasLowerLetter : kAliasUpperLetter;
        start = LetterPosition(from->value()[0]);
        end = LetterPosition(to->value()[0]);
    }
    else
    {
        if (from != nullptr)
            start = UIBuilderUtils::EvaluateInt(AttributeValue(*from), context);
        if (to != nullptr)
            end = UIBuilderUtils::EvaluateInt(AttributeValue(*to), context);
    }

    std::vector<SecondaryAlias> secondaries;
    // Numbering starts at 2 and stops at the first gap: with src2 and src4 but no src3, src4 is
    // not read.
    for (int k = 2;; ++k)
    {
        const XmlAttribute* name = Attribute(replace, NumberedName("src", k));
        if (name == nullptr)
            break;
        SecondaryAlias alias = ReadSecondary(AttributeValue(*name),
                                             Attribute(replace, NumberedName("from", k)), context);
        // Tests the letter of the last copy before any copy is made: with a main range of 1 to 3,
        // from2="x" (23) ends at 25 and passes, while from2="y" (24) would reach 26.
        if (alias.mKind != kAliasDecimal && alias.mStart + (end - start) > 'z' - 'a')
            THROW_CEXCEPTION("Can't use letters in array node because it would go after Z.");
        secondaries.push_back(std::move(alias));
    }

    std::vector<XmlNode*> items;
    for (XmlNode* item = replace->first_node("item"); item != nullptr;
         item = item->next_sibling("item"))
        items.push_back(item);

    // A range whose start is above its end gives no copies and no error.
    if (start <= end)
    {
        // A range of 1 to 3 with two items makes 6 copies. The list may already hold copies from
        // earlier replace elements and units, so the room left is the limit less its size.
        // Refusing here keeps the loop below from starting on a huge range.
        const long long copies =
            (end - start + 1) * static_cast<long long>(std::max<std::size_t>(items.size(), 1));
        if (copies > kMaxArrayCopies - static_cast<long long>(entries.size()))
            THROW_CEXCEPTION("Array " + arrayTitle + " expands to more than " +
                             std::to_string(kMaxArrayCopies) + " copies");
    }

    for (long long i = start; i <= end; ++i)
    {
        // Fresh for each index but shared by its items: an alias set by one item stays visible to
        // the next unless overwritten.
        std::map<std::string, std::string> aliases;
        if (!mainName.empty())
            aliases[mainName] = IndexToString(i, kind);
        // When i equals start this is the alias's own start. With start 1, i 3 and from2="a" the
        // value is 0 - 1 + 3 = 2, written "c".
        for (const SecondaryAlias& alias : secondaries)
            aliases[alias.mName] = IndexToString(alias.mStart - start + i, alias.mKind);

        if (items.empty())
        {
            LogNotice("[XML] Array - Duplicate node - No item - Add one duplicate. Src = ",
                      mainName, " Dest = ", i);
            entries.push_back({aliases, unit});
            continue;
        }
        for (XmlNode* item : items)
        {
            const XmlAttribute* itemSrc = item->first_attribute("src");
            CheckRequiredAttribute(itemSrc, __FILE__, __LINE__, "src");
            const XmlAttribute* itemDest = item->first_attribute("dest");
            CheckRequiredAttribute(itemDest, __FILE__, __LINE__, "dest");
            // Order counts: dest2 may use the alias just set by src, whereas dest sees one
            // introduced by src2 only if an earlier item of the same index has set it.
            aliases[AttributeValue(*itemSrc)] =
                ReplaceStringConstants(AttributeValue(*itemDest), aliases);
            for (int k = 2;; ++k)
            {
                const XmlAttribute* srcK = Attribute(item, NumberedName("src", k));
                if (srcK == nullptr)
                    break;
                const std::string destName = NumberedName("dest", k);
                const XmlAttribute* destK = Attribute(item, destName);
                CheckRequiredAttribute(destK, __FILE__, __LINE__, destName);
                aliases[AttributeValue(*srcK)] =
                    ReplaceStringConstants(AttributeValue(*destK), aliases);
            }
            LogNotice("[XML] Array - Duplicate node - Item - Add one duplicate. Src = ",
                      AttributeValue(*itemSrc), " Dest = ", AttributeValue(*itemDest));
            // The map is copied into the entry, so changes made by later items do not reach it.
            // The node is the unit and not the replace element, since the unit holds the block to
            // build.
            entries.push_back({aliases, unit});
        }
    }
}

}  // namespace

// For the letter kinds the index must lie in 0 to 25; ExpandReplace ensures it by taking main
// ranges from single letters and testing secondary ones. A kind outside the enum is written in
// decimal.
std::string IndexToString(long long index, int kind)
{
    switch (kind)
    {
    case kAliasLowerLetter:
        return std::string(1, static_cast<char>('a' + index));
    case kAliasUpperLetter:
        return std::string(1, static_cast<char>('A' + index));
    default:
        return std::to_string(index);
    }
}

std::vector<AliasMapEntry> ReplaceNodeGetListOfAliasMap(XmlNode* array,
                                                        const UIBuilderContext& context)
{
    const XmlAttribute* title = array->first_attribute("title");
    const std::string arrayTitle = title != nullptr ? AttributeValue(*title) : std::string();

    // The array itself, then its groups; nothing but groups once the first one has appeared.
    std::vector<XmlNode*> units{array};
    // The list starts with the array, so a size above 1 means that a group has been seen. Elements
    // before the first group are accepted whatever their name; text and comments are skipped.
    for (XmlNode* child = array->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        // The length is passed because rapidxml does not end names with a null character under
        // every parse flag.
        const std::string name(child->name(), child->name_size());
        if (name == "group")
            units.push_back(child);
        else if (units.size() > 1)
            THROW_CEXCEPTION("Group failed in " + std::string(array->name(), array->name_size()) +
                             ": as soon as there is a group, we cant have different children - "
                             "move it to a group wihtout replace");
    }

    std::vector<AliasMapEntry> entries;
    for (XmlNode* unit : units)
    {
        // Looks at direct children, so a group's replace is not taken for the array's own. An
        // array with groups but no replace of its own still yields one copy of itself, ahead of
        // theirs.
        XmlNode* replace = unit->first_node("replace");
        if (replace == nullptr)
        {
            if (static_cast<long long>(entries.size()) >= kMaxArrayCopies)
                THROW_CEXCEPTION("Array " + arrayTitle + " expands to more than " +
                                 std::to_string(kMaxArrayCopies) + " copies");
            entries.push_back({{}, unit});
            continue;
        }
        // Several replace elements of a unit add up and are not combined: ranges of 2 and 3
        // indices without items give 5 copies, not 6.
        for (; replace != nullptr; replace = replace->next_sibling("replace"))
            ExpandReplace(replace, unit, context, arrayTitle, entries);
    }
    LogNotice("[XML] Array - Duplicate node ", entries.size(), " times.");
    return entries;
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
