#pragma once
// The macro mapping description ("mapping.pref.xml" in the resources folder), as the macro
// mapping manager keeps it in memory: one MappingFamily per `param` element of the file, in
// file order. A family lists the parameter names that the mapping parameters of one family may
// target: one list (page kind 0), one list per instrument row (kind 1) or one list per slot
// (kind 2).
//
// The file:
//   <rootnode>
//     <param name="Cutoffs" dest_slot="current" allow_empty="1" default_mapping="1"
//            prefix_slot0="A: " prefix_slot1="B: ">
//       <dest name="CUT_OFF"/> <dest name="EMPHASIS" selectable="0"/>
//     </param>
//     <block name="Knob" nbblock="2"> <param name="Dest" dest_slot="any"> ... </param> </block>
//     <param name="PerSlot" dest_slot="current"> <slot id="0"> <dest .../> </slot> ... </param>
//     <param name="PerInstrument" dest_slot="0"> <instrument name="Tarnix"> ... </instrument>
//   </rootnode>
// A `block` repeats its children under the prefixes name1, name2, ... (just name for one
// repetition): the example yields the families Knob1_Dest and Knob2_Dest.
//
// Plain records, read once on the message thread and never changed afterwards.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Meridane {
namespace WrapperLib {

// One target name of a page. A name that is not selectable stays in the page (it can be a
// default target) but is not offered to the user.
struct MappingDest
{
    std::string mName;
    bool mSelectable = true;
};

struct MappingFamily
{
    enum PageKind : int32_t
    {
        kSinglePage = 0,     // the `dest` children of the `param` element
        kPerInstrument = 1,  // 20 pages, one per instrument table row
        kPerSlot = 2,        // one page per `slot` id
    };
    // destSlot values besides a slot number.
    static constexpr int32_t kDestCurrentSlot = -1;  // "current": the mappable's own slot
    static constexpr int32_t kDestAnySlot = -2;      // "any": the target's id is stored whole
    static constexpr std::size_t kNbPrefixSlots = 3;

    // The `name` attribute joined to the prefixes of the blocks around it.
    std::string mName;
    int32_t mPageKind = kSinglePage;
    std::vector<std::vector<MappingDest>> mPages;
    // A mapping parameter without target takes, by position, the target its page names.
    bool mDefaultMapping = true;
    // Shown before a target's name for targets in slots 0, 1 and 2.
    std::array<std::string, kNbPrefixSlots> mSlotPrefixes;
    // The "-" choice (no target) is offered.
    bool mAllowEmpty = true;
    int32_t mDestSlot = kDestCurrentSlot;
};

}  // namespace WrapperLib
}  // namespace Meridane
