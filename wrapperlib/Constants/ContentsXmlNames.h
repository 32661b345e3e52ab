#pragma once
// Vocabulary of the processor contents XML, by which ContentLoader reads the parameters and
// engine libraries of an instrument. kParamAttributeNames lists every attribute a parameter
// element may carry, in the order the loader knows them; the block attributes are not in it.

#include <array>
#include <string>

namespace Meridane {
namespace WrapperLib {

// Root attribute.
inline const std::string kXmlAttrInstrumentVersionGenerated = "instrument_version_generated";

// Elements.
inline const std::string kXmlNodeVst = "vst";            // the single node of host parameters
inline const std::string kXmlNodeInternal = "internal";  // the single node of internal ones
inline const std::string kXmlNodeParam = "param";
inline const std::string kXmlNodeBlock = "block";
inline const std::string kXmlNodeItem = "item";
inline const std::string kXmlNodeItemList = "item_list";
inline const std::string kXmlNodeProcessor = "processor";

// Parameter attributes.
inline const std::string kXmlAttrParamId = "paramid";
inline const std::string kXmlAttrName = "name";
inline const std::string kXmlAttrDisplayName = "display_name";
inline const std::string kXmlAttrProcessorInstance = "processor_instance";
inline const std::string kXmlAttrProcessorParamName = "processor_paramname";
inline const std::string kXmlAttrUnit = "unit";
inline const std::string kXmlAttrResetable = "resetable";
inline const std::string kXmlAttrResetValNorm = "resetvalnorm";
inline const std::string kXmlAttrDefaultValNorm = "defaultvalnorm";
inline const std::string kXmlAttrDefaultItem = "default_item";
inline const std::string kXmlAttrMidiAssignable = "midiassignable";
inline const std::string kXmlAttrMappable = "mappable";
inline const std::string kXmlAttrMappingParam = "mapping_param";
inline const std::string kXmlAttrAmountParam = "amount_param";
inline const std::string kXmlAttrNbMapping = "nb_mapping";
inline const std::string kXmlAttrMappedSlot = "mapped_slot";
inline const std::string kXmlAttrMapAssignable = "map_assignable";
inline const std::string kXmlAttrIsMappingParam = "is_mapping_param";
inline const std::string kXmlAttrIsMappingAmountParam = "is_mapping_amount_param";
inline const std::string kXmlAttrIsMacroNameParam = "is_macro_name_param";
inline const std::string kXmlAttrIgnoreOnLoad = "ignoreonload";
inline const std::string kXmlAttrResetOnLoad = "resetonload";
inline const std::string kXmlAttrNotSetModified = "notsetmodified";
inline const std::string kXmlAttrSendAtEndLoading = "sendatendloading";
inline const std::string kXmlAttrSingleId = "singleid";
inline const std::string kXmlAttrEngineListener = "enginelistener";
inline const std::string kXmlAttrDataSize = "datasize";
inline const std::string kXmlAttrVstUnitId = "vstunitid";
inline const std::string kXmlAttrVstNoFlag = "vstnoflag";
inline const std::string kXmlAttrBypass = "bypass";
inline const std::string kXmlAttrAutomatable = "automatable";
inline const std::string kXmlAttrMidiCC = "midicc";
inline const std::string kXmlAttrIsProgramChange = "isprogramchange";
inline const std::string kXmlAttrMapping = "mapping";
inline const std::string kXmlAttrMappingMin = "mapping-min";
inline const std::string kXmlAttrMappingMax = "mapping-max";
inline const std::string kXmlAttrSavedInState = "savedinstate";
inline const std::string kXmlAttrSavedInPreset = "savedinpreset";
inline const std::string kXmlAttrSavedInPrefFile = "savedinpreffile";
inline const std::string kXmlAttrTransmittedToProcessor = "transmittedtoprocessor";
// What a preset or state without the parameter stands for (read after the attributes above).
inline const std::string kXmlAttrAbsentValNorm = "absentvalnorm";

inline const std::array<std::string, 41> kParamAttributeNames = {kXmlAttrParamId,
                                                                 kXmlAttrName,
                                                                 kXmlAttrDisplayName,
                                                                 kXmlAttrProcessorInstance,
                                                                 kXmlAttrProcessorParamName,
                                                                 kXmlAttrUnit,
                                                                 kXmlAttrResetable,
                                                                 kXmlAttrResetValNorm,
                                                                 kXmlAttrDefaultValNorm,
                                                                 kXmlAttrDefaultItem,
                                                                 kXmlAttrMidiAssignable,
                                                                 kXmlAttrMappable,
                                                                 kXmlAttrMappingParam,
                                                                 kXmlAttrAmountParam,
                                                                 kXmlAttrNbMapping,
                                                                 kXmlAttrMappedSlot,
                                                                 kXmlAttrMapAssignable,
                                                                 kXmlAttrIsMappingParam,
                                                                 kXmlAttrIsMappingAmountParam,
                                                                 kXmlAttrIsMacroNameParam,
                                                                 kXmlAttrIgnoreOnLoad,
                                                                 kXmlAttrResetOnLoad,
                                                                 kXmlAttrNotSetModified,
                                                                 kXmlAttrSendAtEndLoading,
                                                                 kXmlAttrSingleId,
                                                                 kXmlAttrEngineListener,
                                                                 kXmlAttrDataSize,
                                                                 kXmlAttrVstUnitId,
                                                                 kXmlAttrVstNoFlag,
                                                                 kXmlAttrBypass,
                                                                 kXmlAttrAutomatable,
                                                                 kXmlAttrMidiCC,
                                                                 kXmlAttrIsProgramChange,
                                                                 kXmlAttrMapping,
                                                                 kXmlAttrMappingMin,
                                                                 kXmlAttrMappingMax,
                                                                 kXmlAttrSavedInState,
                                                                 kXmlAttrSavedInPreset,
                                                                 kXmlAttrSavedInPrefFile,
                                                                 kXmlAttrTransmittedToProcessor,
                                                                 kXmlAttrAbsentValNorm};

// Block attributes (a block also carries "name", "display_name" and "paramid").
inline const std::string kXmlAttrNbBlock = "nbblock";
inline const std::string kXmlAttrUnderscore = "underscore";
inline const std::string kXmlAttrFirstBlock = "firstblock";

// Value of "processor_paramname" for a parameter that has no engine counterpart.
inline const std::string kDontTransmitToEngine = "DONT_TRANSMIT_TO_ENGINE";

}  // namespace WrapperLib
}  // namespace Meridane
