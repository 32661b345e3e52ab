#pragma once
// ContentLoader: reads one processor contents XML (the product's "<product>.xml", or the file of
// an instrument placed in an extra engine slot) into the process-wide parameter model:
// - the InstrumentParamDesc of one instrument in InstrumentParamDescArray;
// - for instrument 0 (the plug-in's own instrument), the engine libraries of its `processor`
//   elements in ProcessorDescriptors.
//
// Use: construct on the stack with the instrument index, call Load(path) (MultiThreadLoader),
// destroy. The first Load of a path in the process reads the file; every later Load of it
// returns at once: 1 when that load succeeded, 3 when it failed (a failed file is never read
// again, so a broken description cannot half-fill the model twice). Callers treat 3 as failure.
//
// After reading, the loader registers each group's parameters in id order (ids must run from 0
// without gaps; names are unique across both groups; automatable VST parameters come first),
// binds the VST parameters named after the VST3 reserved MIDI controllers, checks the six
// mandatory internal parameters and the KeyboardNote/NoteColor runs, and adds parameters of its
// own: 40 internal mapping parameters for every instrument and, for instrument 0, the
// program-change parameter and the 2080 hidden MIDI CC helpers.
//
// Errors in the document are CExceptions (message, then the source location) or the standard
// exceptions of the strict number forms; the first one ends the load, which is logged as
// "[XML] Error on parse file <path> : <text>" (category "description") and reported as 3. What
// was registered before the error stays (processors, version, VST parameters when the error
// comes later). A malformed document never crashes the loader: counts, ids, item ranges, data
// sizes and nesting depth are bounded, and numbers that cannot be converted safely are refused.
//
// Threads: any thread but the audio thread; the whole load runs under MultiThreadLoader's
// process-wide lock, the only time the parameter model and ProcessorDescriptors are written.

#include "basictools/loader/MultiThreadLoader.h"
#include "basictools/xml/XmlTools.h"
#include "wrapperlib/Params/ParameterDescriptor.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Meridane {
namespace WrapperLib {

class InstrumentParamDesc;

// One `item_list` definition as the loader keeps it while a document is read.
struct ItemList
{
    const XmlNode* mNode = nullptr;  // the definition element; valid only during the load
    std::vector<std::string> mTexts;
    std::vector<uint32_t> mProcessorValues;
};
using ItemLists = std::map<std::string, ItemList>;

// A parameter read from a group or a block: its id in the group (-1: the next free id) and its
// descriptor.
using ParamPair = std::pair<int32_t, ParameterDescriptor>;
using ParamPairs = std::vector<ParamPair>;

class ContentLoader : public MultiThreadLoader
{
public:
    // Limits that keep a malformed document from exhausting memory or the stack. A group holds
    // at most kMaxGroupParams parameters (positions of a slot stay below the slot id stride),
    // a discrete parameter at most kMaxItems items, a data parameter at most kMaxDataSize bytes,
    // and blocks nest at most kMaxBlockDepth deep.
    static constexpr uint32_t kMaxGroupParams = 60000;
    static constexpr uint32_t kMaxItems = 65536;
    static constexpr int32_t kMaxDataSize = 1 << 20;
    static constexpr int kMaxBlockDepth = 64;

    // The parameters every instrument's internal group must begin with, in this order.
    static const std::vector<std::string>& MandatoryInternalParamNames();

    explicit ContentLoader(uint32_t inInstrumentIndex);

    // Reads one `processor` element and appends it to ProcessorDescriptors. The library file
    // text is composed from "libpath64" and "libname" (engine/interface/EngineLibraryName.h);
    // "is_main" defaults to inIsOnlyProcessor. Throws for a missing attribute or a duplicate
    // instance name.
    static void ReadProcessors(const XmlNode& inNode, bool inIsOnlyProcessor);

    // Reads the `param` and `block` children of a group (or a block) in document order. The
    // group name is "vst" or "internal"; a group is read with empty prefixes and underscore
    // true. Blocks are expanded: their instances' parameters are prefixed and renumbered.
    // inDepth is the block nesting level of inNode (0 for a group).
    ParamPairs ReadParamsTags(const XmlNode& inNode, const ItemLists& inItemLists,
                              const std::string& inGroupName, const std::string& inNamePrefix,
                              const std::string& inDisplayPrefix, bool inUnderscore,
                              int inDepth = 0);

    // Reads one `param` element into a descriptor; the id is -1 for "next".
    ParamPair ReadParamAttributes(const XmlNode& inNode, const ItemLists& inItemLists,
                                  const std::string& inGroupName, const std::string& inNamePrefix,
                                  const std::string& inDisplayPrefix, bool inUnderscore);

    // Fills the descriptor's items, processor values and (when inReadDefault) its default from
    // the node's item content. `item_list` definitions are read with inReadDefault false: a
    // "default_item" has no effect on a definition.
    static void ReadDiscreteParamsAttributes(const XmlNode& inNode, const ItemLists& inItemLists,
                                             ParameterDescriptor& ioDescriptor,
                                             bool inReadDefault = true);

    // Replaces every block index token "IDX_<block>" of inValue by the number that follows
    // <block> in the parameter's full name, plus inOffset.
    static std::string GetBlockIndex(const std::string& inValue, const std::string& inFullName,
                                     int inOffset);

protected:
    // 0 on success, 3 on failure.
    int LoadFile() override;

private:
    void ReadParams(InstrumentParamDesc& ioInstrument);
    void RegisterGroup(const ParamPairs& inPairs, const std::string& inGroupName);
    void CheckParamsOrder(InstrumentParamDesc& ioInstrument, bool inIsVst,
                          std::set<std::string>& ioNames);
    static void AddMappedParams(ParamPairs& ioPairs);
    static void BindVstReservedParameters(InstrumentParamDesc& ioInstrument);
    static bool CheckInternalMeridaneMandatoryParameterDescriptors(
        const InstrumentParamDesc& inInstrument);
    static void InitVSTMeridaneReservedParameterDescriptors(InstrumentParamDesc& ioInstrument);
    void ReadItemLists();
    void ExpandBlock(const XmlNode& inBlock, const ItemLists& inItemLists,
                     const std::string& inGroupName, const std::string& inNamePrefix,
                     const std::string& inDisplayPrefix, bool inUnderscore, int inDepth,
                     ParamPairs& ioPairs);

    uint32_t mInstrumentIndex;
    std::map<int32_t, ParameterDescriptor> mParamsById;
    ItemLists mItemLists;
    XmlNode* mRootNode = nullptr;
};

}  // namespace WrapperLib
}  // namespace Meridane
