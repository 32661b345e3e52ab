#pragma once
// Expansion of an "array" element of a UI description: the list of copies of its block, each
// with the values its aliases (text constants) take in that copy.
//
//   <array title="osc">
//     <replace src="$I" from="1" to="3" src2="$L" from2="a">
//       <item src="$NAME" dest="Osc$I"/>
//     </replace>
//     <components> ... built once per copy, with $I = 1..3, $L = a..c, $NAME = Osc1..Osc3 </components>
//   </array>
//
// Units: the array element itself, then each "group" child (a further unit with its own
// "replace" and "components"/"actions" children); once a "group" has appeared, every later
// child must be a "group" too. A unit without "replace" gives one copy without aliases. Each
// "replace" child adds its own copies: for every index of its range (numbers as expressions over
// the numeric constants, or a range of single letters "a".."z" / "A".."Z"), one copy per "item"
// child, or one copy when it has none. Secondary aliases ("src2"/"from2", "src3"/"from3", ...)
// advance with the main one. An "item" sets further aliases ("src"/"dest", "src2"/"dest2", ...)
// whose values may use the aliases of the moment.
//
// A description can ask for very many copies; an expansion larger than kMaxArrayCopies is refused
// rather than exhausting memory. Errors are CExceptions that end the build. No JUCE here.
// Message thread only (it logs).

#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"

#include "basictools/xml/XmlTools.h"

#include <map>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

// One copy of an array's block: the values of its aliases and the unit (the array element or
// one of its "group" children) whose "components" or "actions" child is built for it.
struct AliasMapEntry
{
    std::map<std::string, std::string> mAliases;
    XmlNode* mNode = nullptr;
};

// How an index is written: kind 0 in decimal, kind 1 as the lower-case letter "a" + index,
// kind 2 as the upper-case letter "A" + index.
enum AliasKind
{
    kAliasDecimal = 0,
    kAliasLowerLetter = 1,
    kAliasUpperLetter = 2,
};

// The most copies one array element may expand to.
constexpr long long kMaxArrayCopies = 10000;

std::string IndexToString(long long index, int kind);

// The copies of the array element `array`, in order (see above). Logs each copy and the total
// in category "gui" at level notice. Throws the "Group failed in ", letter range, missing
// attribute and expression errors, and "Array <title> expands to more than 10000 copies".
std::vector<AliasMapEntry> ReplaceNodeGetListOfAliasMap(XmlNode* array,
                                                        const UIBuilderContext& context);

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
