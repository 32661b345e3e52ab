/*
 * Holds the literal texts by which skins and widgets find each other, plus one number, kTwoLn99.
 * Elements feeds AddEditorWidgetElements, which pairs many of its names with widget classes; the
 * other namespaces hold the names used around one widget or drawable. A constexpr array at
 * namespace scope has internal linkage, so several source files can include the header without
 * clashing definitions. Because these are arrays, == against a char pointer compares addresses;
 * compare the text through strcmp or std::string. Several namespaces share their name with a
 * widget class one level up, so qualify or alias them.
 */
#pragma once
// The names the editor and display widgets are read by: the element names under which the
// builder creates them, and, grouped by the widget that reads them, their attribute, signal,
// slot, image and parameter-role names. Every comparison with these names is exact and
// case-sensitive: an attribute spelt otherwise is absent and the widget's default applies.
// Names with the same text are separate constants, one per reading widget.
//
// Constant data: safe on every thread.

namespace Meridane {
namespace JuceMeridaneLib {
namespace EditorNames {

// Element names compared by the builder, and the action "component-flasher".
namespace Elements {
constexpr const char kAdsrEnvelope[] = "adsrenvelope";
constexpr const char kBasicCurveEditor[] = "basiccurveeditor";
constexpr const char kBrowsableVelocityEditor[] = "browsablevelocityeditor";
// The three names that start with cable have no row in AddEditorWidgetElements, so calling that
// function does not make the builder know them.
constexpr const char kCableInput[] = "cableinput";
constexpr const char kCableManager[] = "cablemanager";
constexpr const char kCableOutput[] = "cableoutput";
// Word joints differ from name to name: curve-editor has a hyphen, basiccurveeditor has none and
// waveform_viewer has an underscore, so a text cannot be derived from its constant's name.
constexpr const char kCurveEditor[] = "curve-editor";
constexpr const char kCurveSmallView[] = "curve-small-view";
constexpr const char kDistortionScreen[] = "distortion-screen";
constexpr const char kEffectPedals[] = "effect-pedals";
constexpr const char kEightPositionsKeyboard[] = "eight-positions-keyboard";
constexpr const char kEnvelopeEditor[] = "envelopeeditor";
constexpr const char kEnvelopeMixer[] = "envelopemixer";
constexpr const char kGalaxyScreen[] = "galaxy-screen";
constexpr const char kGraduation[] = "graduation";
constexpr const char kHistogram[] = "histogram";
// Creates a HoverableSlider, so the attribute names that go with it are in the HoverableSlider
// namespace further down, which is called after the class and not after the element.
constexpr const char kHoverableKnob[] = "hoverable_knob";
constexpr const char kInstrumentViewer[] = "instrument-viewer";
constexpr const char kJoystick[] = "joystick";
constexpr const char kMatrixHighlight[] = "matrixhighlight";
constexpr const char kMatrixLine[] = "matrixline";
constexpr const char kModulationCurve[] = "modulation-curve";
constexpr const char kModuleManager[] = "modulemanager";
// One e stands between p and d here, while the text of kEnvelopeEditor has two; the widget class
// MultiPointEnvelopEditor drops the same letter.
constexpr const char kMultiPointEnvelopEditor[] = "multipointenvelopeditor";
constexpr const char kNoteCurveEditor[] = "notecurveeditor";
constexpr const char kParamEq[] = "param-eq";
constexpr const char kParamLabel[] = "param-label";
constexpr const char kRangeSelector[] = "rangeselector";
constexpr const char kReverbScreen[] = "reverb-screen";
constexpr const char kSpinner[] = "spinner";
constexpr const char kStepSequencer[] = "step-sequencer";
constexpr const char kStompCable[] = "stomp-cable";
constexpr const char kStomps[] = "stomps";
constexpr const char kTimeRuler[] = "timeruler";
constexpr const char kVelocityCurveEditor[] = "velocitycurveeditor";
constexpr const char kVocalFilter[] = "vocalfilter";
constexpr const char kVoiceModulator[] = "voicemodulator";
constexpr const char kWaveformDisplay[] = "waveformdisplay";
constexpr const char kWaveformViewer[] = "waveform_viewer";
constexpr const char kXyParameterPin[] = "xyparameterpin";
// Goes through AddActionElement rather than AddComponentElement, because its creator returns a
// listener and not a component.
constexpr const char kComponentFlasherAction[] = "component-flasher";
// The same text as CableInput::kSubmenu, and the next one equals CableManager::kInputSubmenu. They
// are separate arrays, so changing the text here leaves the widget's constant as it was, and the
// two then no longer match.
constexpr const char kSubmenu[] = "submenu";
constexpr const char kInputSubmenu[] = "input-submenu";
constexpr const char kOutputSubmenu[] = "output-submenu";
// The additive-synthesis displays.
constexpr const char kAdditiveWaveformDisplay[] = "AdditiveWaveformDisplay";
constexpr const char kKbdRangeSelector[] = "kbdrangeselector";
constexpr const char kKbdRuler[] = "kbdruler";
constexpr const char kPartialSelector[] = "partialselector";
// An identifier cannot begin with a digit, so the k prefix goes before the 3 here, while the
// namespace WaveDisplay3d moves it to the end.
constexpr const char k3dWaveDisplay[] = "3dwavedisplay";
constexpr const char kTimeSliceLine[] = "timesliceline";
constexpr const char kTimeSliceSelector[] = "timesliceselector";
}  // namespace Elements

namespace BasicCurveEditor {
constexpr const char kSeqXAxisConstraint[] = "seqxaxisconstraint";
constexpr const char kFirstXAxisFixed[] = "firstxaxisfixed";
constexpr const char kLastXAxisFixed[] = "lastxaxisfixed";
constexpr const char kGapSize[] = "gap-size";
}  // namespace BasicCurveEditor

namespace BrowsableVelocityEditor {
// A relative path with no slash at the end, so code that appends a file name has to add the
// separator itself.
constexpr const char kProfileFolder[] = "resources/vel_profiles";
constexpr const char kProfilePoint[] = "velocity-curve-point";
}  // namespace BrowsableVelocityEditor

namespace CurveSmallView {
constexpr const char kColor[] = "color";
constexpr const char kCurve[] = "Curve";
constexpr const char kTracking[] = "Tracking";
constexpr const char kRemanence[] = "Remanence";
constexpr const char kQuantization[] = "Quantization";
constexpr const char kActive[] = "Active";
}  // namespace CurveSmallView

namespace CurveEditor {
// The text color occurs in five groups: here and in CurveSmallView, MatrixHighlight, ParamEq and
// ReverbScreen. Editing this literal changes the name for CurveEditor alone, and the other four go
// on matching color.
constexpr const char kColor[] = "color";
constexpr const char kGlowSize[] = "glow-size";
constexpr const char kAlphaValue[] = "alpha-value";
constexpr const char kSetActive[] = "SetActive";
constexpr const char kUndo[] = "Undo";
constexpr const char kRedo[] = "Redo";
}  // namespace CurveEditor

namespace StepSequencer {
constexpr const char kMaxStep[] = "max-step";
constexpr const char kOffColor[] = "off-color";
constexpr const char kAccentColor[] = "accent-color";
constexpr const char kCurrentColor[] = "current-color";
constexpr const char kStepBgColor[] = "step-bg-color";
constexpr const char kLengthOverColor[] = "length-over-color";
constexpr const char kCurrentTextColor[] = "current-text-color";
constexpr const char kSelectCurrentTool[] = "selectCurrentTool";
}  // namespace StepSequencer

namespace RangeSelector {
constexpr const char kSelectorColor[] = "selector-color";
}  // namespace RangeSelector

namespace AdsrEnvelope {
constexpr const char kAttack[] = "attack";
constexpr const char kPeak[] = "peak";
constexpr const char kDecay[] = "decay";
constexpr const char kSustain[] = "sustain";
constexpr const char kRelease[] = "release";
constexpr const char kDelay[] = "delay";
// Multi-word names in this group are joined with underscores, not with hyphens as in max-step or
// cursor-color.
constexpr const char kInitialPeak[] = "initial_peak";
constexpr const char kFeedbackCurrentPhase[] = "feedback_current_phase";
constexpr const char kFeedbackPhasePosition[] = "feedback_phase_position";
// Repeats the element text adsrenvelope as a prefix, but as its own literal: renaming
// Elements::kAdsrEnvelope leaves this one as it is.
constexpr const char kStatusSlot[] = "adsrenvelope_status";
constexpr const char kFactor[] = "factor";
constexpr const char kIndex[] = "index";
}  // namespace AdsrEnvelope

namespace MultiPointEnvelopEditor {
constexpr const char kCursorColor[] = "cursor-color";
constexpr const char kCursorRate[] = "cursor-rate";
constexpr const char kCursorWidth[] = "cursor-width";
constexpr const char kMaxPoints[] = "max-points";
constexpr const char kMaxTension[] = "max-tension";
constexpr const char kMinX[] = "min-x";
constexpr const char kMaxX[] = "max-x";
constexpr const char kMinY[] = "min-y";
constexpr const char kMaxY[] = "max-y";
constexpr const char kSegmentColor[] = "segment-color";
// The text begins with Envelop although the constant does not. The C++ namespace is not part of
// the string, so at run time that prefix is what can tell it from another widget's name.
constexpr const char kLastActivePointIndex[] = "EnvelopLastActivePointIndex";
// 2 x ln 99: the steepest bend of a segment in the value scaling.
constexpr float kTwoLn99 = 9.190240f;
}  // namespace MultiPointEnvelopEditor

namespace EnvelopeEditor {
constexpr const char kLineColor[] = "line-color";
// The first 15 characters of the next name are this whole name, so a lookup has to compare
// complete texts; a prefix test for mouse-precision would also accept mouse-precision-finetune.
// EnvelopeMixer has the same pair.
constexpr const char kMousePrecision[] = "mouse-precision";
constexpr const char kMousePrecisionFinetune[] = "mouse-precision-finetune";
constexpr const char kY5Locked[] = "y5-locked";
}  // namespace EnvelopeEditor

namespace EnvelopeMixer {
constexpr const char kImgPath[] = "img-path";
constexpr const char kLineColor[] = "line-color";
constexpr const char kHlLineColor[] = "hl-line-color";
constexpr const char kComputeCoeff[] = "compute-coeff";
constexpr const char kMousePrecision[] = "mouse-precision";
constexpr const char kMousePrecisionFinetune[] = "mouse-precision-finetune";
// Eight names follow one pattern, segment-N-hl and segment-N-no-hl, with N from 1 to 4. Code that
// builds them from a zero-based index i has to use i + 1: i = 2 gives segment-3-hl.
constexpr const char kSegment1Hl[] = "segment-1-hl";
constexpr const char kSegment1NoHl[] = "segment-1-no-hl";
constexpr const char kSegment2Hl[] = "segment-2-hl";
constexpr const char kSegment2NoHl[] = "segment-2-no-hl";
constexpr const char kSegment3Hl[] = "segment-3-hl";
constexpr const char kSegment3NoHl[] = "segment-3-no-hl";
constexpr const char kSegment4Hl[] = "segment-4-hl";
constexpr const char kSegment4NoHl[] = "segment-4-no-hl";
}  // namespace EnvelopeMixer

namespace ModulationCurve {
constexpr const char kBackgroundColor[] = "background-color";
constexpr const char kLineColor[] = "line-color";
constexpr const char kArrowColor[] = "arrow-color";
}  // namespace ModulationCurve

namespace HoverableSlider {
constexpr const char kHitRadius[] = "hit-radius";
constexpr const char kHoverImage[] = "hover-image";
}  // namespace HoverableSlider

namespace Graduation {
constexpr const char kParam[] = "param";
constexpr const char kStyle[] = "style";
constexpr const char kFactor[] = "factor";
constexpr const char kGraduationStep[] = "graduation-step";
// Here the text is mapping-type, while Joystick has plain mapping. The next three, mapping-min,
// mapping-max and mapping-precision, are spelt alike in both groups.
constexpr const char kMappingType[] = "mapping-type";
constexpr const char kMappingMin[] = "mapping-min";
constexpr const char kMappingMax[] = "mapping-max";
constexpr const char kMappingPrecision[] = "mapping-precision";
constexpr const char kMinDistance[] = "min-distance";
constexpr const char kPadding[] = "padding";
constexpr const char kLeftToRight[] = "left-to-right";
constexpr const char kRightToLeft[] = "right-to-left";
constexpr const char kTopToBottom[] = "top-to-bottom";
constexpr const char kBottomToTop[] = "bottom-to-top";
}  // namespace Graduation

namespace ParamLabel {
constexpr const char kUnit[] = "unit";
constexpr const char kMinVal[] = "min-val";
constexpr const char kMaxVal[] = "max-val";
}  // namespace ParamLabel

namespace Spinner {
// This name and SetSpinning below stay distinct even for a search inside the string: the last
// eight letters of SetSpinning start with a capital S, so spinning does not occur in it.
constexpr const char kSpinning[] = "spinning";
constexpr const char kPeriod[] = "period";
constexpr const char kSetSpinning[] = "SetSpinning";
}  // namespace Spinner

namespace CableManager {
constexpr const char kNbInputs[] = "nb-inputs";
constexpr const char kNbOutputs[] = "nb-outputs";
constexpr const char kBypassIndex[] = "bypass-index";
constexpr const char kNoneIndex[] = "none-index";
constexpr const char kInputSubmenu[] = "input-submenu";
// From here to finger_strength the multi-word names use underscores, while those above, from
// nb-inputs to input-submenu, use hyphens.
constexpr const char kGravity[] = "gravity";
constexpr const char kMass[] = "mass";
constexpr const char kAirDamping[] = "air_damping";
constexpr const char kCableTension[] = "cable_tension";
constexpr const char kSpringDamping[] = "spring_damping";
constexpr const char kSpringStrength[] = "spring_strength";
constexpr const char kDeltaTime[] = "delta_time";
constexpr const char kFingerActive[] = "finger_active";
constexpr const char kFingerSize[] = "finger_size";
constexpr const char kFingerStrength[] = "finger_strength";
// The spaces at both ends belong to the text and keep joined pieces apart: "A" + " In " + "1"
// gives "A In 1", where a trimmed text would give "AIn1". Unlike the names above, this one and the
// next cannot serve as attribute names, since an XML name holds no space.
constexpr const char kInText[] = " In ";
constexpr const char kOutText[] = " Out ";
}  // namespace CableManager

namespace CableInput {
constexpr const char kBypassIndex[] = "bypass-index";
constexpr const char kNoneIndex[] = "none-index";
constexpr const char kSubmenu[] = "submenu";
}  // namespace CableInput

namespace CableOutput {
constexpr const char kCableColor[] = "cable-color";
constexpr const char kOutTarget[] = "out-target";
}  // namespace CableOutput

namespace EffectPedals {
constexpr const char kNbSlots[] = "nb-slots";
constexpr const char kSlotWidth[] = "slot-width";
constexpr const char kCableInImgPath[] = "cable-in-img-path";
constexpr const char kCableOutImgPath[] = "cable-out-img-path";
constexpr const char kCableLinkImgPath[] = "cable-link-img-path";
constexpr const char kCableDirectOutImgPath[] = "cable-direct-out-img-path";
// nostomp is one word in the text although the constant writes NoStomp, so cable-no-stomp-img-path
// does not match. The following name puts direct before img-path.
constexpr const char kCableNoStompImgPath[] = "cable-nostomp-img-path";
constexpr const char kCableNoStompDirectImgPath[] = "cable-nostomp-direct-img-path";
}  // namespace EffectPedals

namespace Stomps {
constexpr const char kNbEffects[] = "nb-effects";
}  // namespace Stomps

namespace StompCable {
constexpr const char kFromSlot[] = "from-slot";
constexpr const char kToSlot[] = "to-slot";
}  // namespace StompCable

namespace ModuleManager {
constexpr const char kEmptyIndex[] = "empty-index";
constexpr const char kModuleChanged[] = "ModuleChanged";
}  // namespace ModuleManager

namespace InstrumentViewer {
constexpr const char kAttachedComp[] = "attached_comp";
constexpr const char kFitInstrument[] = "fit-instrument";
}  // namespace InstrumentViewer

namespace ComponentFlasher {
constexpr const char kRefreshRate[] = "refresh-rate";
constexpr const char kFadeIn[] = "fade-in";
constexpr const char kFadeOut[] = "fade-out";
constexpr const char kFlashColor[] = "flash-color";
constexpr const char kFlashType[] = "flash-type";
constexpr const char kFlashComponents[] = "FlashComponents";
}  // namespace ComponentFlasher

namespace MatrixLine {
constexpr const char kImgOn[] = "img-on";
constexpr const char kImgOff[] = "img-off";
constexpr const char kImgPath[] = "img-path";
constexpr const char kMask[] = "mask";
constexpr const char kMouseToParent[] = "mouse-to-parent";
constexpr const char kNbColumn[] = "nb-column";
}  // namespace MatrixLine

namespace MatrixHighlight {
constexpr const char kColor[] = "color";
constexpr const char kHlColor[] = "hl-color";
constexpr const char kColumns[] = "columns";
}  // namespace MatrixHighlight

namespace ParamEq {
constexpr const char kColor[] = "color";
constexpr const char kDrawGlow[] = "draw-glow";
constexpr const char kDrawGrid[] = "draw-grid";
constexpr const char kMinFreq[] = "min-freq";
constexpr const char kMaxFreq[] = "max-freq";
constexpr const char kFreqLines[] = "freq-lines";
// The capital B is part of the text: db-lines does not match.
constexpr const char kDbLines[] = "dB-lines";
// Four numbered pairs counted from 1, with the minima declared before the maxima. A zero-based
// index i needs i + 1: 0 gives min1 and max1, 3 gives min4 and max4. No hyphen stands before the
// digit, unlike segment-1-hl in EnvelopeMixer.
constexpr const char kMin1[] = "min1";
constexpr const char kMin2[] = "min2";
constexpr const char kMin3[] = "min3";
constexpr const char kMin4[] = "min4";
constexpr const char kMax1[] = "max1";
constexpr const char kMax2[] = "max2";
constexpr const char kMax3[] = "max3";
constexpr const char kMax4[] = "max4";
constexpr const char kPinImage[] = "pin-image";
constexpr const char kPointSize[] = "point-size";
}  // namespace ParamEq

namespace Joystick {
constexpr const char kImage[] = "image";
constexpr const char kImageNb[] = "image-nb";
constexpr const char kMapping[] = "mapping";
constexpr const char kMappingMin[] = "mapping-min";
constexpr const char kMappingMax[] = "mapping-max";
constexpr const char kMappingPrecision[] = "mapping-precision";
constexpr const char kRotate[] = "rotate";
}  // namespace Joystick

namespace Histogram {
constexpr const char kBarsCount[] = "bars-count";
constexpr const char kSigned[] = "signed";
constexpr const char kShift[] = "shift";
constexpr const char kAnimationTriggered[] = "AnimationTriggered";
constexpr const char kSwitchTool[] = "SwitchTool";
constexpr const char kSwitchRestriction[] = "SwitchRestriction";
constexpr const char kReset[] = "Reset";
constexpr const char kAnimate[] = "Animate";
// Sine, sawtooth, square and triangle each have a name for harmonics, and triangle alone has one
// for phases as well. In a sine series the odd harmonics of a triangle wave alternate in sign (1,
// -1/9, 1/25), which amplitudes by themselves do not show.
constexpr const char kSineHarmonics[] = "SineHarmonics";
constexpr const char kSawtoothHarmonics[] = "SawtoothHarmonics";
constexpr const char kSquareHarmonics[] = "SquareHarmonics";
constexpr const char kTriangleHarmonics[] = "TriangleHarmonics";
constexpr const char kTrianglePhases[] = "TrianglePhases";
}  // namespace Histogram

namespace WaveformDisplay {
constexpr const char kWaveColor[] = "wave-color";
constexpr const char kAxisColor[] = "axis-color";
constexpr const char kCentered[] = "centered";
// The capital F matters: Waveform, as in the class name WaveformDisplay, is a different text.
constexpr const char kWaveForm[] = "WaveForm";
constexpr const char kPhase[] = "Phase";
}  // namespace WaveformDisplay

namespace TimeRuler {
constexpr const char kMaxTime[] = "max_time";
constexpr const char kRulerHeight[] = "ruler_height";
constexpr const char kDefaultZoom[] = "default_zoom";
constexpr const char kZoomReset[] = "zoom_reset";
// The one hyphenated text in this group; the four above use underscores, so max_zoom_factor does
// not match.
constexpr const char kMaxZoomFactor[] = "max-zoom-factor";
}  // namespace TimeRuler

namespace DistortionScreen {
constexpr const char kBackgroundColor[] = "background-color";
constexpr const char kCurveColor[] = "curve-color";
}  // namespace DistortionScreen

namespace GalaxyScreen {
constexpr const char kBackgroundColor[] = "background-color";
constexpr const char kAxisColor[] = "axis-color";
}  // namespace GalaxyScreen

namespace ReverbScreen {
constexpr const char kColor[] = "color";
}  // namespace ReverbScreen

namespace VoiceModulator {
constexpr const char kActiveColor[] = "active-color";
}  // namespace VoiceModulator

// The declarative UI's line drawable.
namespace Line {
constexpr const char kLine[] = "line";
constexpr const char kX1[] = "x1";
constexpr const char kY1[] = "y1";
constexpr const char kX2[] = "x2";
constexpr const char kY2[] = "y2";
constexpr const char kLineColor[] = "line-color";
constexpr const char kLineThickness[] = "line-thickness";
constexpr const char kArrowLength[] = "arrow-length";
constexpr const char kArrowWidth[] = "arrow-width";
}  // namespace Line

namespace PartialSelector {
constexpr const char kPartialImgPath[] = "partial-img-path";
// The image and colour sets differ: images cover default, active, selected and disabled, while
// colours cover default, active, hover and selected. This group therefore has no name for a hover
// image or a disabled colour.
constexpr const char kPartialDefaultImg[] = "partial-default-img";
constexpr const char kPartialActiveImg[] = "partial-active-img";
constexpr const char kPartialSelectedImg[] = "partial-selected-img";
constexpr const char kPartialDisabledImg[] = "partial-disabled-img";
constexpr const char kPartialDefaultColor[] = "partial-default-color";
constexpr const char kPartialActiveColor[] = "partial-active-color";
constexpr const char kPartialHoverColor[] = "partial-hover-color";
constexpr const char kPartialSelectedColor[] = "partial-selected-color";
constexpr const char kItemStatus[] = "PartialSelect_ItemStatus";
// The next text starts with this whole one, so the two must be told apart by the complete string;
// a comparison limited to this name's length would accept PartialSelect_LastActiveSignal too.
constexpr const char kLastActive[] = "PartialSelect_LastActive";
constexpr const char kLastActiveSignal[] = "PartialSelect_LastActiveSignal";
constexpr const char kBlink[] = "PartialSelect_Blink";
}  // namespace PartialSelector

namespace KbdRangeSelector {
// In this group the part after the underscore is all lower case, but KbdRuler writes beginEdit and
// endEdit with a capital E. A name such as kbdrange_beginEdit therefore matches none of these
// three.
constexpr const char kBeginEdit[] = "kbdrange_beginedit";
constexpr const char kEndEdit[] = "kbdrange_endedit";
constexpr const char kUpdateParam[] = "kbdrange_updateparam";
}  // namespace KbdRangeSelector

namespace KbdRuler {
constexpr const char kStyle[] = "style";
constexpr const char kKeyboardHeight[] = "keyboard_height";
constexpr const char kBeginEdit[] = "kbdruler_beginEdit";
constexpr const char kEndEdit[] = "kbdruler_endEdit";
constexpr const char kEndEditAll[] = "kbdruler_endEditAll";
}  // namespace KbdRuler

namespace TimeSliceLine {
constexpr const char kMaxTime[] = "max_time";
// Spelt FramChanged in the text as well as in the constant, and since matching is exact, both
// sides of the comparison have to use these letters.
constexpr const char kFramChanged[] = "FramChanged";
constexpr const char kStoreSlice[] = "StoreSlice";
constexpr const char kPasteSlice[] = "PasteSlice";
constexpr const char kDeleteSlice[] = "DeleteSlice";
constexpr const char kResetSelectedSlice[] = "ResetSelectedSlice";
}  // namespace TimeSliceLine

namespace WaveDisplay3d {
constexpr const char kOpenglBgImg[] = "opengl-bg-img";
constexpr const char kUpdate[] = "Update";
}  // namespace WaveDisplay3d

namespace AdditiveWaveformDisplay {
// The same text as Histogram::kAnimate, so the string alone does not say which widget is meant;
// the object it is used with has to tell them apart.
constexpr const char kAnimate[] = "Animate";
}  // namespace AdditiveWaveformDisplay

}  // namespace EditorNames
}  // namespace JuceMeridaneLib
}  // namespace Meridane
