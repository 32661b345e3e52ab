/*
 * Turns one instrument's XML description into parameter descriptors in the shared instrument
 * table. LoadFile drives the stages in order: version, processors (first instrument only), item
 * lists, host parameters, internal parameters; later stages look up names that earlier ones
 * registered. Blocks are expanded recursively into flat lists of id and descriptor pairs, which
 * are keyed by id in mParamsById, checked for gaps and duplicates, then appended to the instrument
 * in id order. Parsing errors travel as exceptions to LoadFile, which logs them and returns
 * kLoadFailed. The mandatory internal parameters are checked once parsing has succeeded.
 */
#include "wrapperlib/MeridaneProcessor/ContentLoader.h"

#include "basictools/CException.h"
#include "basictools/loader/CTiming.h"
#include "basictools/log/CLog.h"
#include "basictools/mapping/MappingTools.h"
#include "engine/interface/EngineLibraryName.h"
#include "wrapperlib/Constants/ContentsXmlNames.h"
#include "wrapperlib/Constants/ParamNames.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Params/InstrumentParamDesc.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"
#include "wrapperlib/Params/ParamIds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <limits>

namespace Meridane {
namespace WrapperLib {

namespace {

using Steinberg::Vst::ParameterInfo;

const std::string kSameAsVstName = "SAME_AS_VST_NAME";
// As a parameter's id this asks for the next free position in its group; as a block's id it asks
// for the position after the pairs already read in the enclosing node.
const std::string kNext = "next";
// Marks, inside an attribute value, a block name that GetBlockIndex replaces by the number that
// block has in the parameter's full name.
const std::string kIdxToken = "IDX_";
const std::string kMappedParamPrefix = "__Mapped__";
const std::string kHwMappedParamPrefix = "__HW_Mapped__";
const std::string kMidiCCHelperPrefix = "MIDI CC helper ";
constexpr int kNbMappedParams = 20;
constexpr int kNbMidiChannels = 16;
// VST 3 counts aftertouch and pitch bend as controllers 128 and 129, after the 128 plain MIDI
// controllers.
constexpr int kNbMidiControllers = 130;
constexpr int kNbProgramChanges = 128;
constexpr std::size_t kMaxItemTextLength = 256;
constexpr int kNbKeyboardNotes = 128;
constexpr uint32_t kMidiChannelItems = 17;
constexpr uint64_t kMidiAssignmentDataSize = 16;

// Element and attribute names of this reader that the shared vocabulary does not list.
const std::string kXmlRootNode = "rootnode";
const std::string kXmlAttrInstance = "instance";
const std::string kXmlAttrLibName = "libname";
const std::string kXmlAttrLibPath = "libpath";
const std::string kXmlAttrLibPath64 = "libpath64";
const std::string kXmlAttrIsMain = "is_main";
const std::string kXmlAttrFrom = "from";
const std::string kXmlAttrTo = "to";
const std::string kXmlAttrText = "text";
const std::string kXmlAttrFirstProcessorValue = "first-processor-value";
const std::string kXmlAttrProcessorValue = "processorvalue";

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

// RapidXML does not promise a terminated name in all its parse modes, so the length it stores is
// used.
std::string NodeName(const XmlNode& inNode)
{
    return std::string(inNode.name(), inNode.name_size());
}

// Gives null when the attribute is absent. The pointer belongs to the XML document and is valid
// only while that document lives.
const XmlAttribute* FindAttribute(const XmlNode& inNode, const std::string& inName)
{
    return inNode.first_attribute(inName.c_str(), inName.size());
}

// The text of an attribute that must be present.
std::string RequiredValue(const XmlNode& inNode, const std::string& inName, int inLine)
{
    // CheckRequiredAttribute has to throw on null, as the next step dereferences the pointer. The
    // caller passes its own line number, so the error points at the place that needed the
    // attribute and not at this helper.
    const XmlAttribute* attribute = FindAttribute(inNode, inName);
    CheckRequiredAttribute(attribute, __FILE__, inLine, inName);
    return AttributeValue(*attribute);
}

// Calls f on each child element of the node, in document order (text and other nodes skipped).
template <typename F>
void ForEachChildElement(const XmlNode& inNode, F&& f)
{
    for (const XmlNode* child = inNode.first_node(); child != nullptr;
         child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            f(*child);
}

const XmlNode* FirstChildElement(const XmlNode& inNode, const std::string& inName)
{
    return inNode.first_node(inName.c_str(), inName.size());
}

int CountChildElements(const XmlNode& inNode, const std::string& inName)
{
    int count = 0;
    for (const XmlNode* child = FirstChildElement(inNode, inName); child != nullptr;
         child = child->next_sibling(inName.c_str(), inName.size()))
        ++count;
    return count;
}

// Bool attribute with a default when absent.
bool BoolAttribute(const XmlNode& inNode, const std::string& inName, const std::string& inNodeText,
                   bool inDefault)
{
    const XmlAttribute* attribute = FindAttribute(inNode, inName);
    return attribute ? GetBoolAttribute(attribute, inNodeText) : inDefault;
}

// An empty side drops the separator too: "Osc1", "_" and "Cutoff" give "Osc1_Cutoff", while an
// empty prefix gives plain "Cutoff".
std::string JoinName(const std::string& inPrefix, const std::string& inSeparator,
                     const std::string& inText)
{
    if (inPrefix.empty())
        return inText;
    if (inText.empty())
        return inPrefix;
    return inPrefix + inSeparator + inText;
}

// Builds an internal parameter whose value is a 4-byte data block holding -1, meaning no mapping.
// The saved bits are added and the transmitted bit is removed, so the mapping is kept in states
// and presets but is not flagged for the processor.
ParameterDescriptor MakeMappedDescriptor(const std::string& inName)
{
    ParameterDescriptor descriptor;
    descriptor.mName = inName;
    const int32_t noMapping = -1;
    descriptor.mData.SetData(&noMapping, sizeof(noMapping));
    descriptor.mFlags =
        static_cast<uint8_t>((descriptor.mFlags | ParameterDescriptor::kFlagSavedInState |
                              ParameterDescriptor::kFlagSavedInPreset) &
                             ~ParameterDescriptor::kFlagTransmittedToProcessor);
    descriptor.mIsMappingParam = true;
    return descriptor;
}

// Takes a 64-bit value so that the callers' running counters can pass the 32-bit limit and be
// refused here, before the cast could wrap them. 4294967295 is accepted, 4294967296 and -1 throw.
void AppendProcessorValue(ParameterDescriptor& ioDescriptor, int64_t inValue)
{
    if (inValue < 0 || inValue > std::numeric_limits<uint32_t>::max())
        THROW_CEXCEPTION("Processor value " + std::to_string(inValue) + " out of range for param " +
                         ioDescriptor.mName);
    ioDescriptor.mDiscreteProcessorValues.push_back(static_cast<uint32_t>(inValue));
}

// Callers ask before they append, so an oversized range is refused without first filling memory
// with its items. Reaching exactly kMaxItems is allowed.
void CheckItemRoom(const ParameterDescriptor& inDescriptor, int64_t inMore)
{
    if (static_cast<int64_t>(inDescriptor.mDiscreteItems.size()) + inMore >
        ContentLoader::kMaxItems)
        THROW_CEXCEPTION("Too many items for param " + inDescriptor.mName + " (at most " +
                         std::to_string(ContentLoader::kMaxItems) + ")");
}

// A real attribute that must be a finite number.
float FiniteReal(const XmlNode& inNode, const std::string& inName, const std::string& inFullName)
{
    // The attribute is dereferenced without a test, so callers must have established that it is
    // present.
    const XmlAttribute* attribute = FindAttribute(inNode, inName);
    const float value = ParseLenientReal(AttributeValue(*attribute));
    // Infinity and NaN are refused here because a range test such as value < 0 or value > 1 is
    // false for NaN and would let it through.
    if (!std::isfinite(value))
        THROW_CEXCEPTION("Invalid " + inName + " " + AttributeValue(*attribute) + " for param " +
                         inFullName);
    return value;
}

}  // namespace

// The order is part of the contract: entry i must be the internal parameter with index i, and the
// mandatory check reads positions 3, 4 and 5 by number. Inserting a name in the middle shifts
// those positions, so that check must change with it.
const std::vector<std::string>& ContentLoader::MandatoryInternalParamNames()
{
    static const std::vector<std::string> names = {"PluginEnabled",
                                                   "MIDI Assign",
                                                   "CurrentParamIdSelectedForMidiCCAssignment",
                                                   "MIDI Channel",
                                                   "ParamIdMidiAssignmentChanged",
                                                   "CPU"};
    return names;
}

ContentLoader::ContentLoader(uint32_t inInstrumentIndex) : mInstrumentIndex(inInstrumentIndex) {}

// Returns kLoaded, or kLoadFailed after logging the reason. Exceptions thrown while parsing are
// caught inside. The instrument entry is created before the path is tested, so the table grows
// even when the path is empty and nothing is read.
int ContentLoader::LoadFile()
{
    InstrumentParamDescArray* instruments = CSingleton<InstrumentParamDescArray>::GetInstance();
    if (mInstrumentIndex >= InstrumentParamDescArray::kMaxInstruments)
    {
        Log().Log(kLogDescription, CLog::kError, "[XML] Instrument index ", mInstrumentIndex,
                  " beyond the instrument table, not loaded: ", mPath);
        return kLoadFailed;
    }
    if (mInstrumentIndex >= instruments->GetSize())
        instruments->Grow(mInstrumentIndex + 1);
    InstrumentParamDesc& instrument = instruments->At(mInstrumentIndex);

    if (mPath.empty())
    {
        Log().Log(kLogDescription, CLog::kNotice, "[XML] File not initialized, unlock and exit.");
        return kLoadFailed;
    }
    // An instrument is filled by one description only: a second file for the same entry would
    // append to (or duplicate) what is there.
    if (instrument.GetNbVstParams() != 0 || instrument.GetNbInternalParams() != 0)
    {
        Log().Log(kLogDescription, CLog::kError, "[XML] Instrument ", mInstrumentIndex,
                  " already holds parameters, not loaded again: ", mPath);
        return kLoadFailed;
    }
    Log().Log(kLogDescription, CLog::kNotice, "Parsing processor contents file ", mPath);

    try
    {
        // The document and its text buffer are locals of this block, while mRootNode and the node
        // pointers in mItemLists are members that refer into them. That is why both the normal
        // exit and the two handlers clear those members.
        XmlDocument document;
        std::string buffer;
        mRootNode = LoadXmlRootNode(mPath, document, buffer);
        if (mRootNode == nullptr)
            THROW_CEXCEPTION("Node (" + kXmlRootNode + ") required not defined ");

        int major = 0;
        int minor = 0;
        int patch = 0;
        ReadVersion(*mRootNode, major, minor, patch);
        instrument.SetVersion(static_cast<uint8_t>(major), static_cast<uint8_t>(minor),
                              static_cast<uint8_t>(patch));
        const XmlAttribute* generated =
            FindAttribute(*mRootNode, kXmlAttrInstrumentVersionGenerated);
        instrument.SetInstrumentVersionGenerated(generated ? AttributeValue(*generated) : "");

        // Processors are read from the first instrument's file alone and kept in a shared table.
        // Parameters of later instruments are resolved against that same table, so the first
        // instrument has to be loaded before them.
        if (mInstrumentIndex == 0)
        {
            // Counted forwards: RapidXML's last_node reads an unset pointer on a childless node.
            const bool isOnlyProcessor = CountChildElements(*mRootNode, kXmlNodeProcessor) == 1;
            for (const XmlNode* processor = FirstChildElement(*mRootNode, kXmlNodeProcessor);
                 processor != nullptr;
                 processor =
                     processor->next_sibling(kXmlNodeProcessor.c_str(), kXmlNodeProcessor.size()))
                ReadProcessors(*processor, isOnlyProcessor);
        }

        // Item lists come before the parameters because a parameter refers to a list by name and
        // its texts are copied at that moment.
        ReadItemLists();
        ReadParams(instrument);
    }
    catch (const std::exception& e)
    {
        mRootNode = nullptr;
        mItemLists.clear();
        Log().Log(kLogDescription, CLog::kError, "[XML] Error on parse file ", mPath, " : ",
                  e.what());
        return kLoadFailed;
    }
    catch (...)
    {
        mRootNode = nullptr;
        mItemLists.clear();
        Log().Log(kLogDescription, CLog::kError, "[XML] Error on parse file ", mPath);
        return kLoadFailed;
    }
    // The document is gone: nothing may point into it any more.
    mRootNode = nullptr;
    mItemLists.clear();

    // Done for every instrument, after the file's host parameters are in place: each reserved MIDI
    // name is paired with the controller at the same index of the second array.
    BindVstReservedParameters(instrument);

    Log().Log(kLogDescription, CLog::kInfo, "[XML] Check Internal Params Mandatory.");
    // The check runs before the reserved host parameters are added, so an instrument that fails it
    // does not receive them.
    if (!CheckInternalMeridaneMandatoryParameterDescriptors(instrument))
    {
        Log().Log(kLogDescription, CLog::kNotice,
                  "[XML] CheckInternalMeridaneMandatoryParameterDescriptors failed, exit.", mPath);
        return kLoadFailed;
    }

    Log().Log(kLogDescription, CLog::kInfo, "[XML] Init Vst Reserved parameters.");
    // Only the first instrument carries the program change and the MIDI CC helpers, which matches
    // the extra room that ReadParams counts for index 0.
    if (mInstrumentIndex == 0)
        InitVSTMeridaneReservedParameterDescriptors(instrument);
    Log().Log(kLogDescription, CLog::kInfo, "[XML] Init Vst Reserved parameters done.");
    return kLoaded;
}

// Reads the named lists that parameters can share. A list is stored only after its items were
// read, so it can itself refer to a list declared above it, but a reference to itself or to a
// later list fails as not existing.
void ContentLoader::ReadItemLists()
{
    mItemLists.clear();
    for (const XmlNode* node = FirstChildElement(*mRootNode, kXmlNodeItemList); node != nullptr;
         node = node->next_sibling(kXmlNodeItemList.c_str(), kXmlNodeItemList.size()))
    {
        const std::string name = RequiredValue(*node, kXmlAttrName, __LINE__);
        if (mItemLists.count(name) != 0)
            THROW_CEXCEPTION("Duplicated Item List name " + name);
        // A throwaway descriptor lets lists go through the same item reader as parameters; its
        // name appears in the error messages. Defaults are skipped, since a default item belongs
        // to the parameter that uses the list.
        ParameterDescriptor scratch;
        scratch.mName = name;
        ReadDiscreteParamsAttributes(*node, mItemLists, scratch, false);
        ItemList& list = mItemLists[name];
        list.mNode = node;
        list.mTexts = std::move(scratch.mDiscreteItems);
        list.mProcessorValues = std::move(scratch.mDiscreteProcessorValues);
    }
}

// Registers one engine library under its instance name, which parameters use later to find their
// processor id. When is_main is absent, a processor that is alone in the file counts as the main
// one, and with several processors none does by default.
void ContentLoader::ReadProcessors(const XmlNode& inNode, bool inIsOnlyProcessor)
{
    const std::string instance = RequiredValue(inNode, kXmlAttrInstance, __LINE__);
    const std::string libName = RequiredValue(inNode, kXmlAttrLibName, __LINE__);
    // The value is not used, but the call still makes the attribute mandatory; the library path is
    // composed from libpath64.
    RequiredValue(inNode, kXmlAttrLibPath, __LINE__);
    const std::string libPath64 = RequiredValue(inNode, kXmlAttrLibPath64, __LINE__);

    const std::string fileText = Processor::ComposeEngineLibraryFileText(libPath64, libName);
    const bool isMain = BoolAttribute(inNode, kXmlAttrIsMain, instance, inIsOnlyProcessor);

    ProcessorDescriptors* descriptors = CSingleton<ProcessorDescriptors>::GetInstance();
    if (descriptors->HasDescriptor(instance))
        THROW_CEXCEPTION("Duplicate processor name " + instance);
    // A refused registration is logged and reading goes on, whereas a duplicate instance name
    // above ends the load.
    if (!descriptors->AddDescriptor(fileText, instance, isMain))
        Log().Log(kLogDescription, CLog::kError, "processor descriptor could not be added",
                  "\n[LOG] ## instance_name = ", instance);
    Log().Log(kLogDescription, CLog::kInfo, "Processor : id=", instance, ", name=", fileText);
}

// Reads the host group and then the internal group, each through the same steps: expand the tags
// to pairs, key them by id, check the count, reserve, then verify and append. Exactly one node of
// each kind must exist.
void ContentLoader::ReadParams(InstrumentParamDesc& ioInstrument)
{
    // Shared by both groups, so a host parameter and an internal one cannot have the same name.
    std::set<std::string> names;

    const int nbVst = CountChildElements(*mRootNode, kXmlNodeVst);
    if (nbVst == 0)
        THROW_CEXCEPTION("Node (" + kXmlNodeVst + ") required not defined ");
    if (nbVst > 1)
        THROW_CEXCEPTION("Only one vst node is allowed");
    {
        // The map serves one group at a time. Both groups number from zero, so entries left from
        // the host group would collide with the internal ids.
        mParamsById.clear();
        CTiming timing("Params Vst : Read");
        const ParamPairs pairs = ReadParamsTags(*FirstChildElement(*mRootNode, kXmlNodeVst),
                                                mItemLists, kXmlNodeVst, "", "", true);
        RegisterGroup(pairs, kXmlNodeVst);
        // Room for the program change and the MIDI CC helpers that are appended after the file's
        // own parameters in the first instrument. Counting them here makes the group limit cover
        // the final size and not just what the file declares.
        const uint32_t added = mInstrumentIndex == 0 ? 1 + kNbMidiCCHelpers : 0;
        if (mParamsById.size() + added > kMaxGroupParams)
            THROW_CEXCEPTION("Too many vst parameters: " + std::to_string(mParamsById.size()));
        ioInstrument.ReserveDescriptors(static_cast<uint32_t>(mParamsById.size()) + added, 0);
        CheckParamsOrder(ioInstrument, true, names);
    }

    const int nbInternal = CountChildElements(*mRootNode, kXmlNodeInternal);
    if (nbInternal == 0)
        THROW_CEXCEPTION("Node (" + kXmlNodeInternal + ") required not defined ");
    if (nbInternal > 1)
        THROW_CEXCEPTION("Only one internal node is allowed");
    {
        mParamsById.clear();
        CTiming timing("Params Internal : Read");
        ParamPairs pairs = ReadParamsTags(*FirstChildElement(*mRootNode, kXmlNodeInternal),
                                          mItemLists, kXmlNodeInternal, "", "", true);
        // Appended after the file's internal parameters, so that the mandatory ones keep their
        // positions at the start of the group.
        AddMappedParams(pairs);
        RegisterGroup(pairs, kXmlNodeInternal);
        if (mParamsById.size() > kMaxGroupParams)
            THROW_CEXCEPTION("Too many internal parameters: " + std::to_string(mParamsById.size()));
        ioInstrument.ReserveDescriptors(0, static_cast<uint32_t>(mParamsById.size()));
        CheckParamsOrder(ioInstrument, false, names);
    }

    Log().Log(kLogDescription, CLog::kNotice, "[XML] Parse file OK");
    Log().Log(kLogDescription, CLog::kNotice,
              "[XML] Nb Vst      Params = ", ioInstrument.GetNbVstParams());
    Log().Log(kLogDescription, CLog::kNotice,
              "[XML] Nb Internal Params = ", ioInstrument.GetNbInternalParams());
}

// Turns the list of pairs into the id map. A pair with id -1 takes the number of parameters
// registered so far: after ids 0, 1 and 2 it becomes 3. In a group that uses "next" throughout,
// ids therefore follow document order. Two pairs that end on the same id throw.
void ContentLoader::RegisterGroup(const ParamPairs& inPairs, const std::string& inGroupName)
{
    for (const ParamPair& pair : inPairs)
    {
        const int32_t key =
            pair.first == -1 ? static_cast<int32_t>(mParamsById.size()) : pair.first;
        if (!mParamsById.emplace(key, pair.second).second)
            THROW_CEXCEPTION("Duplicate " + inGroupName + " param id " + std::to_string(key));
    }
}

// Appends the group to the instrument in id order, so that a parameter's id and its position
// agree. Map keys are unique, so finding every id from 0 to count - 1 also proves that there are
// no gaps, negative ids or ids beyond the end: keys 0, 1 and 3 fail at 2.
void ContentLoader::CheckParamsOrder(InstrumentParamDesc& ioInstrument, bool inIsVst,
                                     std::set<std::string>& ioNames)
{
    const int32_t count = static_cast<int32_t>(mParamsById.size());
    bool nonAutomatableSeen = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const auto found = mParamsById.find(i);
        if (found == mParamsById.end())
            THROW_CEXCEPTION("internal ids are not starting at zero or contiguous");
        const ParameterDescriptor& descriptor = found->second;
        if (!ioNames.insert(descriptor.mName).second)
            THROW_CEXCEPTION("Parameter " + descriptor.mName + " already existing.");
        if (inIsVst)
        {
            const bool canAutomate = (descriptor.mVstFlags & ParameterInfo::kCanAutomate) != 0;
            // Automatable host parameters must form one run at the start of the group. The flag
            // can only be set from the second round on, so the descriptor at i - 1 named in the
            // message exists. The parameters appended later for the first instrument are not
            // automatable either and keep this order.
            if (canAutomate && nonAutomatableSeen)
                THROW_CEXCEPTION("Parameter " + descriptor.mName +
                                 " can't be automatable because the previous parameter (" +
                                 ioInstrument.GetDescriptor(static_cast<uint32_t>(i - 1)).mName +
                                 ") is non automatable.");
            nonAutomatableSeen = nonAutomatableSeen || !canAutomate;
            ioInstrument.AddVstDescriptor(descriptor, false);
        }
        else
        {
            ioInstrument.AddInternalDescriptor(descriptor);
        }
    }
}

// Adds 20 parameters for each of the two prefixes, 40 in all, numbered 0 to 19 in their names.
// Their ids continue from the size of the list: with 50 pairs read, they get 50 to 89. This relies
// on the file's ids filling the range below; any other numbering shows up as a duplicate or a gap
// in the following checks.
void ContentLoader::AddMappedParams(ParamPairs& ioPairs)
{
    for (const std::string* prefix : {&kMappedParamPrefix, &kHwMappedParamPrefix})
        for (int n = 0; n < kNbMappedParams; ++n)
        {
            const int32_t id = static_cast<int32_t>(ioPairs.size());
            ioPairs.emplace_back(id, MakeMappedDescriptor(*prefix + std::to_string(n)));
        }
}

void ContentLoader::BindVstReservedParameters(InstrumentParamDesc& ioInstrument)
{
    for (std::size_t i = 0; i < kVst3MidiParamNames.size(); ++i)
        ioInstrument.SetVstReservedParam(kVst3MidiParamNames[i], kVst3MidiParamControllers[i]);
}

// Tells whether the internal group starts with the mandatory parameters and whether these have the
// flags, data size and items required of them. Each refusal is logged with what the description
// file has to provide. Keyboard parameters are optional, but once the first note exists the whole
// run is required.
bool ContentLoader::CheckInternalMeridaneMandatoryParameterDescriptors(
    const InstrumentParamDesc& inInstrument)
{
    const std::vector<std::string>& mandatory = MandatoryInternalParamNames();
    // This guard comes first because the lookups below use fixed positions up to 5.
    if (inInstrument.GetNbInternalParams() < mandatory.size())
    {
        Log().Log(kLogDescription, CLog::kError, "[XML] Missing Internal Params mandatory");
        return false;
    }
    // Internal parameters are addressed by their position combined with the internal flag bit;
    // without the bit the same number would address a host parameter.
    auto internal = [&inInstrument](uint32_t inIndex) -> const ParameterDescriptor& {
        return inInstrument.GetDescriptor(inIndex | kInternalParamIdFlag);
    };
    auto transmitted = [](const ParameterDescriptor& inDescriptor) {
        return (inDescriptor.mFlags & ParameterDescriptor::kFlagTransmittedToProcessor) != 0;
    };

    // A wrong name ends the loop but not the method. The remaining checks still run and can log
    // their own message, and the result is false either way.
    bool namesMatch = true;
    for (uint32_t i = 0; i < mandatory.size(); ++i)
    {
        if (internal(i).mName != mandatory[i])
        {
            Log().Log(kLogDescription, CLog::kError, "[XML] Internal Params Mandatory (",
                      i | kInternalParamIdFlag, ") shoud be ", mandatory[i], " but is ",
                      internal(i).mName);
            namesMatch = false;
            break;
        }
    }

    const std::string addDontTransmit =
        " shoud be transmitted to the processor : add attribute processor_paramname=\"" +
        kDontTransmitToEngine + "\"";
    // Position 4 of the mandatory list. Its changes must not mark the state as modified, must be
    // transmitted, and must carry a data block of exactly 16 bytes.
    const ParameterDescriptor& assignment = internal(4);
    if ((assignment.mFlags & ParameterDescriptor::kFlagNotSetModified) == 0)
    {
        Log().Log(kLogDescription, CLog::kError,
                  "[XML] Internal Params Mandatory kParamIdMidiAssignmentChanged shoud have the "
                  "flag notsetmodified=1");
        return false;
    }
    if (!transmitted(assignment))
    {
        Log().Log(kLogDescription, CLog::kError,
                  "[XML] Internal Params Mandatory kParamIdMidiAssignmentChanged should have "
                  "attribute transmittedtoprocessor=1");
        return false;
    }
    if (assignment.mData.GetDataSize() != kMidiAssignmentDataSize)
    {
        Log().Log(kLogDescription, CLog::kError,
                  "[XML] Internal Params Mandatory kParamIdMidiAssignmentChanged should have a "
                  "datasize of ",
                  kMidiAssignmentDataSize);
        return false;
    }
    // Position 3 of the mandatory list. The 17 items are the entry for all channels followed by
    // channels 1 to 16.
    const ParameterDescriptor& channel = internal(3);
    if (!transmitted(channel))
    {
        Log().Log(kLogDescription, CLog::kError, "[XML] Internal Params Mandatory kMidiChannel",
                  addDontTransmit);
        return false;
    }
    if (channel.mDiscreteItems.size() != kMidiChannelItems)
    {
        Log().Log(kLogDescription, CLog::kError,
                  "[XML] Internal Params Mandatory kMidiChannel support only a list of 17 channel "
                  "[All, 1, ..., 16]");
        return false;
    }
    if (!transmitted(internal(5)))
    {
        Log().Log(kLogDescription, CLog::kError, "[XML] Internal Params Mandatory kCPU",
                  addDontTransmit);
        return false;
    }

    const std::string keyboardRunError =
        "[XML] One parameter KeyboardNote is defined - 128 need to be defined to handle the "
        "keyboard gui automatically";
    // The loop variable is a pointer to the base name so that the inner test can tell by address
    // which of the two runs it is in; the transmission rule applies to the keyboard notes and not
    // to the colours.
    for (const std::string* base : {&kKeyboardNote, &kNoteColor})
    {
        uint32_t first = 0;
        // Without a parameter numbered 1 the instrument has no such run, which is accepted.
        if (!inInstrument.GetParamIndexByName(*base + "1", first))
            continue;
        for (int i = 1; i <= kNbKeyboardNotes; ++i)
        {
            // The 128 parameters must be consecutive and in order, because a note is found by its
            // distance from the first one: number 60 is expected at first + 59. A missing or
            // misplaced one gives a different name there and fails.
            const ParameterDescriptor& note =
                inInstrument.GetDescriptor(first + static_cast<uint32_t>(i - 1));
            if (note.mName != *base + std::to_string(i))
            {
                Log().Log(kLogDescription, CLog::kError, keyboardRunError);
                return false;
            }
            if (base == &kKeyboardNote && !transmitted(note))
            {
                Log().Log(kLogDescription, CLog::kError, "[XML] Internal Params ", note.mName,
                          addDontTransmit);
                return false;
            }
        }
    }
    return namesMatch;
}

// Appends the program change and then the helpers, so the program change takes the position right
// after the file's host parameters. The helper of zero-based channel c and controller n follows at
// distance c * 130 + n from the first helper; the order of the two loops must stay as it is, since
// the same formula numbers the helpers elsewhere.
void ContentLoader::InitVSTMeridaneReservedParameterDescriptors(InstrumentParamDesc& ioInstrument)
{
    ParameterDescriptor programChange;
    programChange.mName = kVstProgramChange;
    programChange.mDisplayName = kVstProgramChange;
    programChange.mData.SetFloat(0.0f);
    // A program change selects a preset; it is no value a host could save and restore, so it
    // is not offered for automation (hosts still send program changes through it).
    programChange.mVstFlags = ParameterInfo::kIsProgramChange;
    programChange.mFlags = ParameterDescriptor::kFlagIgnoreOnLoad;
    // 128 items named "0" to "127", one for each MIDI program number.
    programChange.mIsDiscrete = true;
    for (int program = 0; program < kNbProgramChanges; ++program)
        programChange.mDiscreteItems.push_back(std::to_string(program));
    ioInstrument.AddVstDescriptor(programChange, false);

    for (int channel = 1; channel <= kNbMidiChannels; ++channel)
        for (int controller = 0; controller < kNbMidiControllers; ++controller)
        {
            ParameterDescriptor helper;
            helper.mName = kMidiCCHelperPrefix + std::to_string(controller) + " [" +
                           std::to_string(channel) + "]";
            helper.mDisplayName = helper.mName;
            // -1 lies outside the normalised range of 0 to 1, so the initial value cannot be
            // mistaken for a controller position.
            helper.mData.SetFloat(-1.0f);
            helper.mResetValue = -1.0f;
            helper.mVstFlags = ParameterInfo::kIsHidden;
            // Helpers are neither saved nor flagged for the processor: the three bits are cleared
            // and the other default flags are left as they are.
            helper.mFlags = static_cast<uint8_t>(
                helper.mFlags &
                ~(ParameterDescriptor::kFlagSavedInState | ParameterDescriptor::kFlagSavedInPreset |
                  ParameterDescriptor::kFlagTransmittedToProcessor));
            ioInstrument.AddVstDescriptor(helper, true);
        }
}

// Reads the children of a group node or of a block, in document order, and returns their pairs.
// Blocks recurse through ExpandBlock, which calls back here once per instance with longer
// prefixes. Ids in the result are relative to this node, and the caller shifts them. An element
// other than a parameter or a block throws.
ParamPairs ContentLoader::ReadParamsTags(const XmlNode& inNode, const ItemLists& inItemLists,
                                         const std::string& inGroupName,
                                         const std::string& inNamePrefix,
                                         const std::string& inDisplayPrefix, bool inUnderscore,
                                         int inDepth)
{
    const std::string nodeName = NodeName(inNode);
    Log().Log(kLogDescription, CLog::kInfo, "ReadParamsTags ", nodeName,
              ", inBlockNodeName:", inNamePrefix);
    ParamPairs pairs;
    ForEachChildElement(inNode, [&](const XmlNode& child) {
        const std::string childName = NodeName(child);
        if (childName == kXmlNodeParam)
            pairs.push_back(ReadParamAttributes(child, inItemLists, inGroupName, inNamePrefix,
                                                inDisplayPrefix, inUnderscore));
        else if (childName == kXmlNodeBlock)
            ExpandBlock(child, inItemLists, inGroupName, inNamePrefix, inDisplayPrefix,
                        inUnderscore, inDepth + 1, pairs);
        else
            THROW_CEXCEPTION("Node not enabled " + childName + " under parent " + nodeName);
        // Checked after each child, so a file that expands too far stops early instead of building
        // the complete list first.
        if (pairs.size() > kMaxGroupParams)
            THROW_CEXCEPTION("Too many parameters in " + inGroupName + " (at most " +
                             std::to_string(kMaxGroupParams) + ")");
    });
    return pairs;
}

// Repeats the block's children nbblock times with numbered names and shifted ids, and appends the
// results to ioPairs. The children are read anew for every instance, because names, engine names
// and block indices depend on the instance's prefix. A count of zero or less adds nothing.
void ContentLoader::ExpandBlock(const XmlNode& inBlock, const ItemLists& inItemLists,
                                const std::string& inGroupName, const std::string& inNamePrefix,
                                const std::string& inDisplayPrefix, bool inUnderscore, int inDepth,
                                ParamPairs& ioPairs)
{
    const std::string name = RequiredValue(inBlock, kXmlAttrName, __LINE__);
    // The limit bounds the mutual recursion with ReadParamsTags, so a deeply nested file ends in
    // an error and not in a stack overflow.
    if (inDepth > kMaxBlockDepth)
        THROW_CEXCEPTION("Blocks nested deeper than " + std::to_string(kMaxBlockDepth) +
                         " levels at block " + name);
    const XmlAttribute* displayName = FindAttribute(inBlock, kXmlAttrDisplayName);
    const std::string paramId = RequiredValue(inBlock, kXmlAttrParamId, __LINE__);
    const std::string nbBlockText = RequiredValue(inBlock, kXmlAttrNbBlock, __LINE__);
    const int nbBlock = ParseLenientInt(nbBlockText);
    if (nbBlock > static_cast<int>(kMaxGroupParams))
        THROW_CEXCEPTION("Invalid nbblock " + nbBlockText + " for block " + name);
    const XmlAttribute* firstBlockAttribute = FindAttribute(inBlock, kXmlAttrFirstBlock);
    // The first number used in names, 1 unless the attribute says otherwise. It affects names
    // only, not ids.
    const uint64_t firstBlock =
        firstBlockAttribute ? ParseStrictUnsigned(AttributeValue(*firstBlockAttribute)) : 1;
    const bool childUnderscore = BoolAttribute(inBlock, kXmlAttrUnderscore, kXmlNodeBlock, true);
    // With "next" the block starts after the pairs already read in the enclosing node, so earlier
    // siblings must come first in the file. Any other text is taken as a number relative to that
    // node.
    const int64_t base =
        paramId == kNext ? static_cast<int64_t>(ioPairs.size()) : ParseLenientInt(paramId);

    for (int k = 0; k < nbBlock; ++k)
    {
        // A block with a single instance gets no number. Three instances of "Osc" starting at 2
        // are named Osc2, Osc3 and Osc4.
        const std::string suffix = nbBlock == 1 ? "" : std::to_string(firstBlock + k);
        // Selects the per-instance overrides and counts from 1 whatever the first block number is:
        // block1_name applies to the first instance even when that one would be called Osc2.
        const std::string number = std::to_string(k + 1);

        std::string instanceName = name + suffix;
        // An override replaces the whole name, number included. GetBlockIndex needs digits after a
        // block name, so parameters that refer to this block by index depend on the override
        // ending in a number.
        if (const XmlAttribute* full = FindAttribute(inBlock, "block" + number + "_name"))
            instanceName = AttributeValue(*full);
        // Without a display name the instance name is shown, with any override already applied to
        // it.
        std::string instanceDisplay =
            displayName ? AttributeValue(*displayName) + suffix : instanceName;
        if (const XmlAttribute* full = FindAttribute(inBlock, "block" + number + "_displayname"))
            instanceDisplay = AttributeValue(*full);

        // The joint between the enclosing prefix and this block follows the enclosing node's
        // underscore setting; this block's own setting, childUnderscore, governs the joints of its
        // children. With the setting off, "Osc1" and "Env" become "Osc1Env".
        const std::string childPrefix =
            inNamePrefix.empty() ? instanceName
                                 : inNamePrefix + (inUnderscore ? "_" : "") + instanceName;
        const std::string childDisplay =
            inDisplayPrefix.empty() ? instanceDisplay
                                    : inDisplayPrefix + (inUnderscore ? " " : "") + instanceDisplay;

        ParamPairs instance = ReadParamsTags(inBlock, inItemLists, inGroupName, childPrefix,
                                             childDisplay, childUnderscore, inDepth);
        const int64_t n = static_cast<int64_t>(instance.size());
        for (ParamPair& pair : instance)
        {
            // "next" ids stay open through every level, and RegisterGroup numbers them once the
            // whole group is known.
            if (pair.first == -1)
                continue;
            // Each instance is moved by the number of parameters an instance holds. With base 4
            // and children 0 and 1, three instances get 4 and 5, then 6 and 7, then 8 and 9. The
            // children's ids should fill 0 to n - 1, or the instances leave gaps or overlap. The
            // sum is made in 64 bits so that it can be range-checked before it is narrowed.
            const int64_t id = base + pair.first + k * n;
            if (id < std::numeric_limits<int32_t>::min() ||
                id > std::numeric_limits<int32_t>::max())
                THROW_CEXCEPTION("Param id out of range in block " + name + " for param " +
                                 pair.second.mName);
            pair.first = static_cast<int32_t>(id);
        }
        for (ParamPair& pair : instance)
            ioPairs.push_back(std::move(pair));
        // Repeated after each instance because nested counts multiply: three levels of 100 would
        // already ask for a million parameters.
        if (ioPairs.size() > kMaxGroupParams)
            THROW_CEXCEPTION("Too many parameters in " + inGroupName + " (at most " +
                             std::to_string(kMaxGroupParams) + ")");
    }
}

// Builds one descriptor from a param element and returns it with its id, -1 standing for "next".
// Several steps depend on earlier ones: the value kind is settled before the defaults overwrite
// it, and the mapping role is known before the macro name checks. The group name decides which
// attributes are legal, since data blocks belong to internal parameters and host flags to host
// parameters.
ParamPair ContentLoader::ReadParamAttributes(const XmlNode& inNode, const ItemLists& inItemLists,
                                             const std::string& inGroupName,
                                             const std::string& inNamePrefix,
                                             const std::string& inDisplayPrefix, bool inUnderscore)
{
    const bool isVst = inGroupName == kXmlNodeVst;
    ParameterDescriptor descriptor;

    // Names.
    const std::string nameText = RequiredValue(inNode, kXmlAttrName, __LINE__);
    // The name follows the underscore setting of the enclosing block, while the display name below
    // is joined with a blank in every case.
    const std::string fullName = JoinName(inNamePrefix, inUnderscore ? "_" : "", nameText);
    const XmlAttribute* displayAttribute = FindAttribute(inNode, kXmlAttrDisplayName);
    const std::string displayText = displayAttribute ? AttributeValue(*displayAttribute) : nameText;
    descriptor.mName = fullName;
    descriptor.mDisplayName = JoinName(inDisplayPrefix, " ", displayText);

    // Engine processor.
    const std::string instance = RequiredValue(inNode, kXmlAttrProcessorInstance, __LINE__);
    const ProcessorDescriptor& processor =
        CSingleton<ProcessorDescriptors>::GetInstance()->GetDescriptorByName(instance);
    // The lookup answers an unknown instance with a descriptor whose name is empty, so this test
    // is what detects a wrong processor name.
    if (processor.mProcessorInstanceName.empty())
        THROW_CEXCEPTION("Processor name not defined " + instance);
    descriptor.mProcessorId = processor.mProcessorId;

    // Engine parameter.
    if (BoolAttribute(inNode, kXmlAttrTransmittedToProcessor, fullName, true))
    {
        const XmlAttribute* engineName = FindAttribute(inNode, kXmlAttrProcessorParamName);
        if (engineName == nullptr)
            THROW_CEXCEPTION(
                "Param " + fullName +
                "] A ProcessorParamName is mandatory, with one of the following "
                "choice: SAME_AS_VST_NAME, DONT_TRANSMIT_TO_ENGINE, engine param name");
        const std::string text = AttributeValue(*engineName);
        if (text == kSameAsVstName)
        {
            descriptor.mProcessorParamName = fullName;
        }
        else if (text == kDontTransmitToEngine)
        {
            // The value still goes to the processor component, as the transmitted flag stays set,
            // but it is not handed to the engine. Turning the attribute off, in the outer else
            // branch, clears both.
            descriptor.mProcessorParamName = text;
            descriptor.mTransmitToEngine = false;
        }
        else
        {
            // The engine name gets the block prefix with an underscore even when the block joins
            // its own names without one: prefix "Osc1" and text "Cutoff" give "Osc1_Cutoff".
            descriptor.mProcessorParamName = JoinName(inNamePrefix, "_", text);
        }
    }
    else
    {
        descriptor.mFlags = static_cast<uint8_t>(descriptor.mFlags &
                                                 ~ParameterDescriptor::kFlagTransmittedToProcessor);
        descriptor.mProcessorParamName = kDontTransmitToEngine;
        descriptor.mTransmitToEngine = false;
    }

    // Value kind: data block, item list or plain float.
    if (const XmlAttribute* dataSize = FindAttribute(inNode, kXmlAttrDataSize))
    {
        if (isVst)
            THROW_CEXCEPTION("Param Data not allowed in vst params " + fullName);
        const int size = ParseLenientInt(AttributeValue(*dataSize));
        if (size < 0 || size > kMaxDataSize)
            THROW_CEXCEPTION("Invalid datasize " + AttributeValue(*dataSize) + " for param " +
                             fullName + " (0 to " + std::to_string(kMaxDataSize) + " bytes)");
        // Fixes the size of the block without giving any content. A size of 0 is accepted.
        descriptor.mData.SetData(nullptr, size);
    }
    else if (FirstChildElement(inNode, kXmlNodeItem) != nullptr ||
             FirstChildElement(inNode, kXmlNodeItemList) != nullptr)
    {
        // Items given in place and a reference to a shared list both lead here, and the default
        // item is read as well.
        ReadDiscreteParamsAttributes(inNode, inItemLists, descriptor);
    }
    else
    {
        descriptor.mIsDiscrete = false;
    }

    // The offset of -1 turns the block number, which counts from 1, into an index from 0:
    // "IDX_Osc" in parameter "Osc3_Level" gives 2. A plain number has no token and is kept
    // unchanged.
    if (const XmlAttribute* singleId = FindAttribute(inNode, kXmlAttrSingleId))
        descriptor.mSingleId =
            ParseStrictInt(GetBlockIndex(AttributeValue(*singleId), fullName, -1));

    if (isVst)
    {
        descriptor.mMidiAssignable =
            BoolAttribute(inNode, kXmlAttrMidiAssignable, fullName, descriptor.mMidiAssignable);
    }
    else
    {
        // The attribute is refused by its presence, so writing it with the value 0 is an error for
        // an internal parameter too.
        if (FindAttribute(inNode, kXmlAttrMidiAssignable) != nullptr)
            THROW_CEXCEPTION("An internal parameter cannot be midiassignable : " + fullName);
        descriptor.mMidiAssignable = false;
    }

    // Macro mapping.
    if (const XmlAttribute* mappable = FindAttribute(inNode, kXmlAttrMappable))
    {
        descriptor.mMappable = GetBoolAttribute(mappable, fullName);
        const XmlAttribute* mappingParam = FindAttribute(inNode, kXmlAttrMappingParam);
        // Required as soon as the mappable attribute is present, whichever value that has.
        CheckRequiredAttribute(mappingParam, __FILE__, __LINE__, kXmlAttrMappingParam);
        // Offset 0 keeps the block's own number, because the result is a parameter name:
        // "Map_IDX_Osc" for "Osc3_Level" becomes "Map_3".
        descriptor.mMappingParam = GetBlockIndex(AttributeValue(*mappingParam), fullName, 0);
        if (const XmlAttribute* amount = FindAttribute(inNode, kXmlAttrAmountParam))
            descriptor.mAmountParam = GetBlockIndex(AttributeValue(*amount), fullName, 0);
        if (const XmlAttribute* nbMapping = FindAttribute(inNode, kXmlAttrNbMapping))
            descriptor.mNbMapping = ParseStrictInt(AttributeValue(*nbMapping));
        if (const XmlAttribute* mappedSlot = FindAttribute(inNode, kXmlAttrMappedSlot))
            descriptor.mMappedSlot =
                ParseStrictInt(GetBlockIndex(AttributeValue(*mappedSlot), fullName, 0));
        descriptor.mMapAssignable = BoolAttribute(inNode, kXmlAttrMapAssignable, fullName, true);
    }

    if (BoolAttribute(inNode, kXmlAttrIsMappingParam, fullName, false))
    {
        // Gives the parameter the same 4-byte value of -1 that the generated mapped parameters
        // have. The saved bits set here can still be cleared by the persistence attributes further
        // down.
        descriptor.mIsMappingParam = true;
        descriptor.mFlags |=
            ParameterDescriptor::kFlagSavedInState | ParameterDescriptor::kFlagSavedInPreset;
        const int32_t noMapping = -1;
        descriptor.mData.SetData(&noMapping, sizeof(noMapping));
    }
    descriptor.mIsMappingAmountParam =
        BoolAttribute(inNode, kXmlAttrIsMappingAmountParam, fullName, false);
    // The two roles exclude each other: one parameter holds which target is mapped, the other by
    // how much.
    if (descriptor.mIsMappingAmountParam && descriptor.mIsMappingParam)
        THROW_CEXCEPTION("Param " + fullName + " can't have " + kXmlAttrIsMappingParam + " and " +
                         kXmlAttrIsMappingAmountParam + " at the same time.");
    if (const XmlAttribute* macroName = FindAttribute(inNode, kXmlAttrIsMacroNameParam))
    {
        descriptor.mIsMacroNameParam = GetBoolAttribute(macroName, fullName);
        if (descriptor.mIsMacroNameParam &&
            (descriptor.mIsMappingParam || descriptor.mIsMappingAmountParam))
            THROW_CEXCEPTION("Param " + fullName + " can't have " + kXmlAttrIsMacroNameParam +
                             " and " + kXmlAttrIsMappingParam + " or " +
                             kXmlAttrIsMappingAmountParam + " at the same time.");
        // The name is text, so a float value is refused. The test relies on the data size having
        // been applied above.
        if (descriptor.mData.IsFloat())
            THROW_CEXCEPTION("Parameter with " + kXmlAttrIsMacroNameParam +
                             " must be a data parameter. " + "(requires attribute " +
                             kXmlAttrDataSize + ")");
    }

    // Default and reset values. A host parameter's value is normalised to 0..1.
    if (FindAttribute(inNode, kXmlAttrDefaultValNorm) != nullptr)
    {
        const float value = FiniteReal(inNode, kXmlAttrDefaultValNorm, fullName);
        if (isVst && (value < 0.0f || value > 1.0f))
            THROW_CEXCEPTION("Invalid " + kXmlAttrDefaultValNorm + " " +
                             AttributeValue(*FindAttribute(inNode, kXmlAttrDefaultValNorm)) +
                             " for param " + fullName + " (0 to 1)");
        descriptor.mData.SetFloat(value);
        descriptor.mResetValue = value;
    }
    // Recorded on its own; the default and the reset value stay as they are.
    if (FindAttribute(inNode, kXmlAttrAbsentValNorm) != nullptr)
    {
        const float value = FiniteReal(inNode, kXmlAttrAbsentValNorm, fullName);
        if (isVst && (value < 0.0f || value > 1.0f))
            THROW_CEXCEPTION("Invalid " + kXmlAttrAbsentValNorm + " " +
                             AttributeValue(*FindAttribute(inNode, kXmlAttrAbsentValNorm)) +
                             " for param " + fullName + " (0 to 1)");
        descriptor.mAbsentValue = value;
    }
    descriptor.mResetable = BoolAttribute(inNode, kXmlAttrResetable, fullName, false);
    // Read after the default, so an explicit reset value wins over the one copied from the
    // default.
    if (FindAttribute(inNode, kXmlAttrResetValNorm) != nullptr)
        descriptor.mResetValue = FiniteReal(inNode, kXmlAttrResetValNorm, fullName);
    if (const XmlAttribute* unitId = FindAttribute(inNode, kXmlAttrVstUnitId))
        descriptor.mVstUnitId = ParseLenientInt(AttributeValue(*unitId));

    // Display mapping.
    const XmlAttribute* curveTag = FindAttribute(inNode, kXmlAttrMapping);
    const XmlAttribute* mappingMin = FindAttribute(inNode, kXmlAttrMappingMin);
    const XmlAttribute* mappingMax = FindAttribute(inNode, kXmlAttrMappingMax);
    // Any one of the three attributes asks for a mapping. Bounds without a curve name use the
    // linear curve.
    if (curveTag || mappingMin || mappingMax)
    {
        const std::string tag = curveTag ? AttributeValue(*curveTag) : kMappingLinear;
        MappingTools::IPotardMapping* curve = MappingTools::GetPotardMapping(tag);
        float lower = 0.0f;
        float upper = 0.0f;
        // An absolute curve needs no bounds and gets 0 and 0; bounds written beside it are not
        // read. For the other curves both bounds are mandatory.
        if (!curve->IsAbsolute())
        {
            CheckRequiredAttribute(mappingMin, __FILE__, __LINE__, kXmlAttrMappingMin);
            CheckRequiredAttribute(mappingMax, __FILE__, __LINE__, kXmlAttrMappingMax);
            lower = FiniteReal(inNode, kXmlAttrMappingMin, fullName);
            upper = FiniteReal(inNode, kXmlAttrMappingMax, fullName);
        }
        descriptor.mMapping = MappingTools::Mapping(lower, upper, curve);
    }

    // Host flags: at most one of the five attributes.
    const XmlAttribute* vstNoFlag = FindAttribute(inNode, kXmlAttrVstNoFlag);
    const XmlAttribute* bypass = FindAttribute(inNode, kXmlAttrBypass);
    const XmlAttribute* automatable = FindAttribute(inNode, kXmlAttrAutomatable);
    const XmlAttribute* midiCC = FindAttribute(inNode, kXmlAttrMidiCC);
    const XmlAttribute* programChange = FindAttribute(inNode, kXmlAttrIsProgramChange);
    // Each comparison adds 0 or 1, so the sum is the number of attributes present. Presence is
    // what counts: a program change attribute set to 0 still conflicts with a bypass attribute.
    const int nbVstFlags = (vstNoFlag != nullptr) + (bypass != nullptr) + (automatable != nullptr) +
                           (midiCC != nullptr) + (programChange != nullptr);
    if (nbVstFlags > 1)
        THROW_CEXCEPTION("Attributes " + kXmlAttrVstNoFlag + ", " + kXmlAttrBypass + ", " +
                         kXmlAttrAutomatable + ", " + kXmlAttrMidiCC + ", and " +
                         kXmlAttrIsProgramChange + " are exclusive.");
    // Tested before the individual flags, so that an internal parameter is refused for any of
    // them.
    if (!isVst)
    {
        descriptor.mVstFlags = ParameterInfo::kNoFlags;
        if (nbVstFlags != 0)
            THROW_CEXCEPTION("Internal parameter " + fullName + " can't have vst flags.");
    }
    else if (vstNoFlag)
    {
        // Here and in the next branches an attribute is accepted only with the value that changes
        // something; spelling out the default is reported as an error.
        if (AttributeValue(*vstNoFlag) != "1")
            THROW_CEXCEPTION("Useless parameters vstnoflag");
        descriptor.mVstFlags = ParameterInfo::kNoFlags;
    }
    else if (bypass)
    {
        if (AttributeValue(*bypass) != "1")
            THROW_CEXCEPTION("Useless parameters bypass");
        // Replaces the flags as a whole, so the automation bit has to be repeated for a bypass
        // parameter to remain automatable.
        descriptor.mVstFlags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
    }
    else if (automatable)
    {
        if (AttributeValue(*automatable) != "0")
            THROW_CEXCEPTION("Useless parameters CanAutomate");
        // A host parameter that is not automatable is declared read-only, and CheckParamsOrder
        // then requires those after it to be non-automatable too.
        descriptor.mVstFlags = ParameterInfo::kIsReadOnly;
    }
    else if (midiCC)
    {
        if (AttributeValue(*midiCC) == "0")
            THROW_CEXCEPTION("Useless parameters IsMidiCCHelper");
        descriptor.mVstFlags = ParameterInfo::kIsHidden;
    }
    else if (programChange && GetBoolAttribute(programChange, fullName))
    {
        descriptor.mVstFlags = ParameterInfo::kIsProgramChange;
    }

    // Unit.
    if (const XmlAttribute* unit = FindAttribute(inNode, kXmlAttrUnit))
    {
        const std::string text = AttributeValue(*unit);
        const auto found = sParamUnitTable.find(text);
        if (found == sParamUnitTable.end())
            THROW_CEXCEPTION("Unit not defined " + text + " for param " + fullName);
        descriptor.mUnit = found->second;
        // "noUnit" is a valid table entry, but it must not be shown as text beside the value.
        descriptor.mUnitText = text == "noUnit" ? "" : text;
    }

    // Persistence flags, in this order: a later one overrides an earlier one.
    auto setFlag = [&descriptor](uint8_t inBits, bool inOn) {
        descriptor.mFlags =
            static_cast<uint8_t>(inOn ? descriptor.mFlags | inBits : descriptor.mFlags & ~inBits);
    };
    const uint8_t savedBits =
        ParameterDescriptor::kFlagSavedInState | ParameterDescriptor::kFlagSavedInPreset;
    if (FindAttribute(inNode, kXmlAttrSavedInPrefFile) != nullptr)
    {
        const bool on = BoolAttribute(inNode, kXmlAttrSavedInPrefFile, fullName, false);
        setFlag(ParameterDescriptor::kFlagSavedInPrefFile, on);
        if (on)
        {
            // A preference is kept out of states and presets and does not mark them as modified.
            // These are starting values: savedinstate="1" on the same element sets the state bit
            // again below, and notsetmodified="0" removes the other effect.
            setFlag(ParameterDescriptor::kFlagNotSetModified, true);
            setFlag(savedBits, false);
        }
    }
    if (FindAttribute(inNode, kXmlAttrNotSetModified) != nullptr)
    {
        const bool on = BoolAttribute(inNode, kXmlAttrNotSetModified, fullName, false);
        setFlag(ParameterDescriptor::kFlagNotSetModified, on);
        if (on)
            setFlag(savedBits, false);
    }
    // Each of these attributes changes its own bit and is skipped when absent, so what the two
    // steps above decided stands unless the file contradicts it explicitly.
    const std::pair<const std::string*, uint8_t> plainFlags[] = {
        {&kXmlAttrSavedInState, ParameterDescriptor::kFlagSavedInState},
        {&kXmlAttrSavedInPreset, ParameterDescriptor::kFlagSavedInPreset},
        {&kXmlAttrResetOnLoad, ParameterDescriptor::kFlagResetOnLoad},
        {&kXmlAttrSendAtEndLoading, ParameterDescriptor::kFlagSendAtEndLoading},
        {&kXmlAttrIgnoreOnLoad, ParameterDescriptor::kFlagIgnoreOnLoad}};
    for (const auto& flag : plainFlags)
        if (const XmlAttribute* attribute = FindAttribute(inNode, *flag.first))
            setFlag(flag.second, GetBoolAttribute(attribute, fullName));
    descriptor.mEngineListener = BoolAttribute(inNode, kXmlAttrEngineListener, fullName, false);

    // Id in the group.
    const XmlAttribute* paramId = FindAttribute(inNode, kXmlAttrParamId);
    if (paramId == nullptr)
        THROW_CEXCEPTION("Error in param ids for node " + nameText);
    const std::string idText = AttributeValue(*paramId);
    // -1 is the marker that ExpandBlock leaves alone and RegisterGroup numbers, so writing -1 in
    // the file has the same effect as "next".
    const int32_t id = idText == kNext ? -1 : ParseLenientInt(idText);

    Log().Log(kLogDescription, CLog::kInfo, kXmlNodeParam, ": ", descriptor.Dump());
    return ParamPair(id, std::move(descriptor));
}

// Fills the item texts and, in parallel, the value the processor receives for each item; both
// lists must keep the same length and order. Items come from a named shared list or from the
// node's own children. When a reference is present the list is copied as a whole, and items
// written beside it are not read.
void ContentLoader::ReadDiscreteParamsAttributes(const XmlNode& inNode,
                                                 const ItemLists& inItemLists,
                                                 ParameterDescriptor& ioDescriptor,
                                                 bool inReadDefault)
{
    ioDescriptor.mIsDiscrete = true;
    ioDescriptor.mDiscreteItems.clear();
    ioDescriptor.mDiscreteProcessorValues.clear();

    if (const XmlNode* reference = FirstChildElement(inNode, kXmlNodeItemList))
    {
        const std::string name = RequiredValue(*reference, kXmlAttrName, __LINE__);
        const auto found = inItemLists.find(name);
        if (found == inItemLists.end())
            THROW_CEXCEPTION("Item List " + name + " not existing");
        ioDescriptor.mDiscreteItems = found->second.mTexts;
        ioDescriptor.mDiscreteProcessorValues = found->second.mProcessorValues;
    }
    else
    {
        // The value for the next item that does not state one. It starts at 0 and advances with
        // every item, so plain items are numbered like an enumeration.
        int64_t next = 0;
        bool explicitValue = false;
        ForEachChildElement(inNode, [&](const XmlNode& item) {
            const std::string itemName = NodeName(item);
            if (itemName != kXmlNodeItem)
                THROW_CEXCEPTION("Node not enabled " + itemName);
            const XmlAttribute* text = FindAttribute(item, kXmlAttrText);
            if (const XmlAttribute* from = FindAttribute(item, kXmlAttrFrom))
            {
                const std::string to = RequiredValue(item, kXmlAttrTo, __LINE__);
                // Without this attribute the range goes on from the current counter.
                if (const XmlAttribute* first = FindAttribute(item, kXmlAttrFirstProcessorValue))
                    next = ParseLenientInt(AttributeValue(*first));
                const int64_t begin = ParseLenientInt(AttributeValue(*from));
                const int64_t end = ParseLenientInt(to);
                // A range whose end lies below its start adds no items. The bounds are 64-bit
                // here, so the length cannot overflow even across the full int range.
                if (end >= begin)
                    CheckItemRoom(ioDescriptor, end - begin + 1);
                const std::string prefix = text ? AttributeValue(*text) : "";
                for (int64_t i = begin; i <= end; ++i)
                {
                    // Both ends are included. From 1 to 16 with the text "Ch " and a first
                    // processor value of 0 gives "Ch 1" to "Ch 16" with the values 0 to 15.
                    ioDescriptor.mDiscreteItems.push_back(prefix + std::to_string(i));
                    AppendProcessorValue(ioDescriptor, next++);
                }
                // The loop has already moved the counter past the range, so the increment at the
                // end of the lambda must not run as well.
                return;
            }

            CheckRequiredAttribute(text, __FILE__, __LINE__, kXmlAttrText);
            const std::string itemText = AttributeValue(*text);
            if (itemText.size() > kMaxItemTextLength)
                THROW_CEXCEPTION("Item too long " + itemText);
            CheckItemRoom(ioDescriptor, 1);
            ioDescriptor.mDiscreteItems.push_back(itemText);
            if (const XmlAttribute* value = FindAttribute(item, kXmlAttrProcessorValue))
            {
                const float v = ParseLenientReal(AttributeValue(*value));
                // Written as a negated equality so that NaN, which is unequal to itself, is
                // refused along with fractions such as 1.5.
                if (!(v == std::trunc(v)))
                {
                    const std::string message =
                        itemName +
                        " uses a non int discrete value, the items should be mapped to int "
                        "values for the processor";
                    Log().Log(kLogDescription, CLog::kError, message);
                    throw CException(
                        ioDescriptor.mName + message,
                        "Meridane::WrapperLib::ContentLoader::ReadDiscreteParamsAttributes",
                        __LINE__);
                }
                // Keeps infinity and negative numbers away from the integer cast. The float limit
                // rounds up to 4294967296, so that one value passes here and is refused by
                // AppendProcessorValue.
                if (!(v >= 0.0f && v <= 4294967295.0f))
                    THROW_CEXCEPTION("Processor value " + AttributeValue(*value) +
                                     " out of range for param " + ioDescriptor.mName);
                AppendProcessorValue(ioDescriptor, static_cast<int64_t>(v));
                explicitValue = true;
            }
            else
            {
                AppendProcessorValue(ioDescriptor, next);
                // An item without a value after one that has a value is ambiguous. It is logged,
                // and for a parameter sent to the engine the check with a null attribute then ends
                // the load. The counter ignores explicit values: a third item following one set to
                // 5 would get 2, not 6.
                if (explicitValue)
                {
                    Log().Log(kLogDescription, CLog::kError, itemName,
                              " uses item without specifying the value for the processor\n",
                              std::string(110, ' '),
                              "If you prefer to have automatic values use just never set the "
                              "processor value for any of the items and values will be starting "
                              "at zero like an enumeration ");
                    if (ioDescriptor.mTransmitToEngine)
                        CheckRequiredAttribute(nullptr, __FILE__, __LINE__, kXmlAttrProcessorValue);
                }
            }
            ++next;
        });
    }

    if (!inReadDefault)
        return;
    const std::size_t count = ioDescriptor.mDiscreteItems.size();
    const XmlAttribute* defaultItem = FindAttribute(inNode, kXmlAttrDefaultItem);
    if (defaultItem != nullptr && count > 0)
    {
        const int item = ParseLenientInt(AttributeValue(*defaultItem));
        if (item < 0 || static_cast<std::size_t>(item) >= count)
            THROW_CEXCEPTION("Default item " + AttributeValue(*defaultItem) +
                             " out of range for param " + ioDescriptor.mName + " (" +
                             std::to_string(count) + " items)");
        // Spreads the items evenly over 0 to 1: item 2 of 5 is 2 / 4 = 0.5 and the last item is 1.
        // A single item is treated apart because the division would be 0 / 0.
        const float value =
            count == 1 ? 0.0f : static_cast<float>(item) / static_cast<float>(count - 1);
        ioDescriptor.mData.SetFloat(value);
        ioDescriptor.mResetValue = value;
    }
    else
    {
        // Reached without a default item or with an empty list: the parameter starts on its first
        // item, and the reset value is left untouched.
        ioDescriptor.mData.SetFloat(0.0f);
    }
}

// Replaces each block token in an attribute value by the number that block has in the parameter's
// full name, plus the offset. For "Osc3_Level", the value "Map_IDX_Osc_Amount" becomes
// "Map_3_Amount". Text without a token comes back unchanged. A block name that is empty or cannot
// be found throws.
std::string ContentLoader::GetBlockIndex(const std::string& inValue, const std::string& inFullName,
                                         int inOffset)
{
    std::string result = inValue;
    std::size_t token = result.find(kIdxToken);
    while (token != std::string::npos)
    {
        const std::size_t nameStart = token + kIdxToken.size();
        // The block name ends at an underscore, at another token or at the end of the text. A
        // search without a result gives npos, the largest value, so the minimum ignores it. It
        // follows that a block name containing an underscore cannot be referred to.
        const std::size_t nameEnd = std::min(
            {result.find('_', nameStart), result.find(kIdxToken, nameStart), result.size()});
        const std::string block = result.substr(nameStart, nameEnd - nameStart);
        if (block.empty())
            THROW_CEXCEPTION("Empty block name in '" + inValue + "' for parameter " + inFullName);

        // The first occurrence of the block name followed by a digit or ending the full name.
        std::size_t at = inFullName.find(block);
        while (at != std::string::npos)
        {
            // The digit test skips longer words that contain the name: for "Osc" in
            // "OscMix_Osc2_Level" the first hit is followed by "M", so the search moves on and
            // finds the 2.
            const std::size_t after = at + block.size();
            if (after == inFullName.size() ||
                std::isdigit(static_cast<unsigned char>(inFullName[after])))
                break;
            at = inFullName.find(block, at + 1);
        }
        if (at == std::string::npos)
            THROW_CEXCEPTION("Couldn't find idx in block " + block + " for parameter " +
                             inFullName);
        std::size_t digitsEnd = at + block.size();
        while (digitsEnd < inFullName.size() &&
               std::isdigit(static_cast<unsigned char>(inFullName[digitsEnd])))
            ++digitsEnd;
        const std::string digits =
            inFullName.substr(at + block.size(), digitsEnd - at - block.size());
        int index = 0;
        try
        {
            index = ParseStrictInt(digits);
        }
        catch (const std::exception&)
        {
            // Rethrown with the parameter's name, which the number parser does not know.
            THROW_CEXCEPTION("Bad block index for parameter " + inFullName + ": " + digits);
        }

        const std::string replacement = std::to_string(static_cast<int64_t>(index) + inOffset);
        result.replace(token, kIdxToken.size() + block.size(), replacement);
        // The search resumes behind the inserted number, so several tokens in one value are
        // handled from left to right and replaced text is not scanned again.
        token = result.find(kIdxToken, token + replacement.size());
    }
    return result;
}

}  // namespace WrapperLib
}  // namespace Meridane
