#pragma once
// Words of the declarative UI's XML that the UI library and the framework's UI glue must spell
// alike: signal type names, layout macros, image path markers and parameter-binding
// attributes. This header needs nothing but the standard library, so the UI library can use
// it without linking the framework.

#include <array>
#include <string>

namespace Meridane {
namespace WrapperLib {

// Indexed by the declarative UI's signal type number; names the types of a refused connection.
inline const std::array<std::string, 9> kSignalTypeNames = {
    "e_void_void",       "e_void_int",    "e_void_int_int",
    "e_void_int_float",  "e_void_string", "e_void_string_string",
    "e_void_string_int", "e_void_double", "e_void_double_double"};

// Layout macros: numbers the UI builder fills from the geometry it lays out and lets
// geometry attributes use in place of numbers.
inline const std::string kMacroPW = "PW";
inline const std::string kMacroPH = "PH";
inline const std::string kMacroPXB = "PXB";
inline const std::string kMacroPXE = "PXE";
inline const std::string kMacroPYB = "PYB";
inline const std::string kMacroPYE = "PYE";
inline const std::string kMacroFill = "FILL";
inline const std::array<std::string, 7> kLayoutMacroNames = {kMacroPW,  kMacroPH,  kMacroPXB,
                                                             kMacroPXE, kMacroPYB, kMacroPYE,
                                                             kMacroFill};

// Markers inside image file paths, replaced by the current skin and size names.
inline const std::string kPlaceholderSkin = "__SKIN__";
inline const std::string kPlaceholderSize = "__SIZE__";

// Parameter-binding attributes of UI XML elements.
inline const std::string kAttrParam = "param";
inline const std::string kAttrInternal = "internal";
inline const std::string kAttrParamTooltip = "param-tooltip";
inline const std::string kAttrParamTooltipName = "param-tooltip-name";
inline const std::string kAttrMacroParamId = "macro-param-id";
inline const std::string kAttrTitle = "title";
inline const std::string kAttrMultipleParams = "multiple_params";
inline const std::string kAttrMultiParam = "multi-param";
inline const std::string kAttrParamIdxMin = "param-idx-min";
inline const std::string kAttrParamIdxMax = "param-idx-max";
// Words substituted inside those attributes' values.
inline const std::string kPlaceholderParamIdx = "PARAM_IDX";
inline const std::string kPlaceholderParamMin = "PARAM_MIN";
inline const std::string kPlaceholderParamMax = "PARAM_MAX";

// Parameter selector: the UI element name, its attributes and the name of its reset slot.
inline const std::string kTypeParamSelector = "param-selector";
inline const std::string kAttrShowPopup = "show-popup";
inline const std::string kSlotReset = "Reset";
inline const std::string kAttrMappingIndex = "mapping-index";
inline const std::string kAttrIndirection = "indirection";
inline const std::string kAttrShowPrefix = "show-prefix";

}  // namespace WrapperLib
}  // namespace Meridane
