/*
 * Pins the texts and numbers the wrapper shares through its constants headers, so that a changed
 * spelling, a moved entry or a lost one fails here. Tables whose entries are known by position are
 * compared in order, mostly through ExpectTable, while single names are compared as rows of
 * constant and text. The last two tests go beyond plain values: one checks how the preference file
 * path is built and which base folders are refused, the other that the preset names are the same
 * objects as the preset library's.
 */
#include "wrapperlib/Constants/ContentsXmlNames.h"
#include "wrapperlib/Constants/MidiOutputNames.h"
#include "wrapperlib/Constants/ParamNames.h"
#include "wrapperlib/Constants/PrefFileNames.h"
#include "wrapperlib/Constants/PresetNames.h"
#include "wrapperlib/Constants/UINames.h"

#include "basictools/CException.h"
#include "basictools/mapping/MappingTags.h"
#include "jucemeridanelib/Preset/PresetVocabulary.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Meridane::WrapperLib;

namespace {

// Checks every entry of an array against the expected texts, position by position.
template <std::size_t N>
void ExpectTable(const std::array<std::string, N>& actual, const std::vector<std::string>& expected)
{
    // The expected list's length is known only at run time. Leaving the helper here keeps the loop
    // from reading past its end: with 7 actual and 6 expected entries, expected[6] would not
    // exist. A fatal assertion returns from this helper only, so the calling test goes on to its
    // next table.
    ASSERT_EQ(N, expected.size());
    // Mismatches do not stop the loop, so each one is reported with its position. An entry
    // inserted in the middle therefore shows up as a run of failures from that position on, if the
    // expected list has grown to the same length.
    for (std::size_t i = 0; i < N; ++i)
        EXPECT_EQ(actual[i], expected[i]) << "position " << i;
}

}  // namespace

// Names and controller numbers live in two parallel arrays, where index i of one belongs to index
// i of the other. Reordering or extending just one of them would tie a parameter to the wrong
// controller, so both are checked against the same row.
TEST(SharedConstants, MidiControllerParamsPairNameAndControllerByPosition)
{
    struct Row
    {
        const char* name;
        int32_t controller;
    };
    // MIDI controller numbers end at 127. The first two rows lie above that range because VST3
    // numbers aftertouch 128 and pitch bend 129 as if they were controllers; the others are
    // ordinary MIDI controllers, such as 64 for sustain and 1 for the modulation wheel.
    const Row rows[] = {
        {"VST3_PitchBend", 129},         {"VST3_AfterTouch", 128},
        {"VST3_CtrlSustainOnOff", 64},   {"VST3_CtrlSustenutoOnOff", 66},
        {"VST3_CtrlSoftPedalOnOff", 67}, {"VST3_CtrlExpression", 11},
        {"VST3_CtrlModWheel", 1},        {"VST3_CtrlAllNotesOff", 123},
        {"VST3_CtrlAllSoundsOff", 120},  {"VST3_CtrlOmniModeOff", 124},
        {"VST3_CtrlOmniModeOn", 125},    {"VST3_CtrlPolyModeOnOff", 126},
        {"VST3_CtrlPolyModeOn", 127},
    };
    // Both sizes must match before the loop, which indexes the two arrays by the row count.
    ASSERT_EQ(kVst3MidiParamNames.size(), std::size(rows));
    ASSERT_EQ(kVst3MidiParamControllers.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        EXPECT_EQ(kVst3MidiParamNames[i], rows[i].name) << "position " << i;
        EXPECT_EQ(kVst3MidiParamControllers[i], rows[i].controller) << "position " << i;
    }
}

TEST(SharedConstants, KnownInternalParamKeys)
{
    // The keys are compared exactly, with their mix of spaces, underscores and joined words. The
    // list ends with two groups of five slot keys in the same order, so a Slot2 key stands five
    // places after its Slot1 counterpart: Slot1_LowNote is at position 32 and Slot2_LowNote at 37.
    ExpectTable(kKnownInternalParamNames, {"KeyboardNote1",
                                           "NoteColor1",
                                           "SlotChoice1",
                                           "ControllerTabSelect1",
                                           "PresetLoading",
                                           "BuildNumber",
                                           "PresetMode",
                                           "EngineLoading",
                                           "StateSynchronisation",
                                           "Size",
                                           "MapAssignModeOn",
                                           "MapControllerTab",
                                           "MIDI Controller",
                                           "Macro Edited",
                                           "MacroAssignIndex",
                                           "CurrentMapAssignTargetParamId",
                                           "FirstPlayableNote",
                                           "Select Preset Timeout",
                                           "Browse Preset",
                                           "Validate Preset",
                                           "Browse Filter",
                                           "Validate Filter",
                                           "Hardware Display",
                                           "Select Multi Filter",
                                           "Clear Filters",
                                           "Split Mode",
                                           "Split Point",
                                           "Bass On/Off",
                                           "Grey Keys",
                                           "Lower Split",
                                           "Upper Split",
                                           "MIDI Mode",
                                           "Slot1_LowNote",
                                           "Slot1_HighNote",
                                           "Slot1_MidiChannel",
                                           "Slot1_Transpose",
                                           "Slot1_TransposeOctave",
                                           "Slot2_LowNote",
                                           "Slot2_HighNote",
                                           "Slot2_MidiChannel",
                                           "Slot2_Transpose",
                                           "Slot2_TransposeOctave"});
}

TEST(SharedConstants, PositionalUiAndFrameworkTables)
{
    // Order counts as much as spelling in these tables: swapping two entries fails even though the
    // set of names stays the same.
    ExpectTable(kSignalTypeNames, {"e_void_void", "e_void_int", "e_void_int_int",
                                   "e_void_int_float", "e_void_string", "e_void_string_string",
                                   "e_void_string_int", "e_void_double", "e_void_double_double"});
    ExpectTable(kLayoutMacroNames, {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"});
    ExpectTable(kOutputMidiActionNames, {"set_value", "set_led", "set_led_color", "lcd"});
    // Hyphens and underscores are both in use and not interchangeable: mapping_param but
    // mapping-min. The positions run from 0 for paramid to 40 for absentvalnorm, so a name added
    // anywhere but at the end moves those after it.
    ExpectTable(kParamAttributeNames, {"paramid",
                                       "name",
                                       "display_name",
                                       "processor_instance",
                                       "processor_paramname",
                                       "unit",
                                       "resetable",
                                       "resetvalnorm",
                                       "defaultvalnorm",
                                       "default_item",
                                       "midiassignable",
                                       "mappable",
                                       "mapping_param",
                                       "amount_param",
                                       "nb_mapping",
                                       "mapped_slot",
                                       "map_assignable",
                                       "is_mapping_param",
                                       "is_mapping_amount_param",
                                       "is_macro_name_param",
                                       "ignoreonload",
                                       "resetonload",
                                       "notsetmodified",
                                       "sendatendloading",
                                       "singleid",
                                       "enginelistener",
                                       "datasize",
                                       "vstunitid",
                                       "vstnoflag",
                                       "bypass",
                                       "automatable",
                                       "midicc",
                                       "isprogramchange",
                                       "mapping",
                                       "mapping-min",
                                       "mapping-max",
                                       "savedinstate",
                                       "savedinpreset",
                                       "savedinpreffile",
                                       "transmittedtoprocessor",
                                       "absentvalnorm"});
}

TEST(SharedConstants, NamedTexts)
{
    struct Row
    {
        // Holding the constant as std::string makes the comparison below one of contents. Between
        // two plain character pointers, EXPECT_EQ would compare addresses instead.
        std::string constant;
        const char* value;
    };
    // Some texts occur twice under different constants, such as "param" and "internal", each once
    // as an attribute and once as an XML node; every constant has its own row, so one can't change
    // unnoticed behind the other. The two preference file names begin with a slash, which lets
    // them be appended straight to a folder.
    const Row rows[] = {
        {kVstProgramChange, "VST_ProgramChange"},
        {kKeyboardNote, "KeyboardNote"},
        {kNoteColor, "NoteColor"},
        {kPanic, "Panic"},
        {kSlot, "Slot"},
        {kSlotChoice, "SlotChoice"},
        {kSlotTransfer, "SlotTransfer"},
        {kSlotPrefix, "_Slot"},
        {kMappingLinear, "linear"},
        {kMappingX, "X"},
        {kMappingInvX, "InvX"},
        {kMappingExp, "Exp"},
        {kMappingBipolarExp, "BipolarExp"},
        {kMappingBipolarX, "BipolarX"},
        {kMappingBipolarVariableCenterInvPow, "BipolarVariableCenterInvPow"},
        {kMappingStravenTable, "StravenTable"},
        {kMappingPotA, "PotA"},
        {kMappingEnveloppeTime, "EnveloppeTime"},
        {kMappingMixerTime, "MixerTime"},
        {kDontTransmitToEngine, "DONT_TRANSMIT_TO_ENGINE"},
        {kPresetTypeFactory, "Factory"},
        {kPresetTypeUser, "User"},
        {kPresetTypeFactoryEdit, "FactoryEdit"},
        {kNewMulti, "New Multi"},
        {kPluginPrefFile, "/tmp/plugin.pref.xml"},
        {kMappingPrefFile, "/mapping.pref.xml"},
        {kDash, "-"},
        {kPlaceholderSkin, "__SKIN__"},
        {kPlaceholderSize, "__SIZE__"},
        {kAttrParam, "param"},
        {kAttrInternal, "internal"},
        {kAttrParamTooltip, "param-tooltip"},
        {kAttrParamTooltipName, "param-tooltip-name"},
        {kAttrMacroParamId, "macro-param-id"},
        {kAttrTitle, "title"},
        {kAttrMultipleParams, "multiple_params"},
        {kAttrMultiParam, "multi-param"},
        {kAttrParamIdxMin, "param-idx-min"},
        {kAttrParamIdxMax, "param-idx-max"},
        {kPlaceholderParamIdx, "PARAM_IDX"},
        {kPlaceholderParamMin, "PARAM_MIN"},
        {kPlaceholderParamMax, "PARAM_MAX"},
        {kTypeParamSelector, "param-selector"},
        {kAttrShowPopup, "show-popup"},
        {kSlotReset, "Reset"},
        {kAttrMappingIndex, "mapping-index"},
        {kAttrIndirection, "indirection"},
        {kAttrShowPrefix, "show-prefix"},
        {kXmlAttrInstrumentVersionGenerated, "instrument_version_generated"},
        {kXmlNodeVst, "vst"},
        {kXmlNodeInternal, "internal"},
        {kXmlNodeParam, "param"},
        {kXmlNodeBlock, "block"},
        {kXmlNodeItem, "item"},
        {kXmlNodeItemList, "item_list"},
        {kXmlNodeProcessor, "processor"},
        {kXmlAttrNbBlock, "nbblock"},
        {kXmlAttrUnderscore, "underscore"},
        {kXmlAttrFirstBlock, "firstblock"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.constant, row.value);
}

TEST(SharedConstants, PluginPrefFilePathNeedsARealBaseFolder)
{
    // The fixed part is appended to the base as it stands. Backslashes in the base are kept, so a
    // Windows folder yields a path with both kinds of separator. A base that is empty or made up
    // only of separators must throw CException instead of returning a path.
    EXPECT_EQ(MakePluginPrefFilePath("C:\\Data\\Tarnix"), "C:\\Data\\Tarnix/tmp/plugin.pref.xml");
    EXPECT_EQ(MakePluginPrefFilePath("/home/u/.tarnix"), "/home/u/.tarnix/tmp/plugin.pref.xml");
    // These would all name the system-wide /tmp/plugin.pref.xml.
    for (const char* base : {"", "/", "\\", "//"})
        EXPECT_THROW(MakePluginPrefFilePath(base), Meridane::CException) << '"' << base << '"';
}

// The framework's preset names are the preset library's own objects, not copies that could
// drift apart: "New Multi" has one source.
TEST(SharedConstants, PresetNamesAreThePresetLibrarysOwn)
{
    namespace Lib = Meridane::JuceMeridaneLib;
    // Comparing addresses is stricter than comparing texts. A separate constant that also reads
    // "New Multi" would still pass NamedTexts but fail here, so these names have to stay aliases
    // of the library's objects.
    EXPECT_EQ(&kNewMulti, &Lib::kNewMulti);
    EXPECT_EQ(&kPresetTypeFactory, &Lib::kPresetTypeFactory);
    EXPECT_EQ(&kPresetTypeUser, &Lib::kPresetTypeUser);
    EXPECT_EQ(&kPresetTypeFactoryEdit, &Lib::kPresetTypeFactoryEdit);
}
