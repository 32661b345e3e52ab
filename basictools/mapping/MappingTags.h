#pragma once
// Tags of the knob-response curves. A curve tag in a parameter description or a widget
// attribute is one of these names, optionally followed by numeric parameters in parentheses
// (Exp(4), BipolarVariableCenterInvPow(2,0.3)). Compared exactly and case-sensitively.

inline constexpr char kMappingLinear[] = "linear";
inline constexpr char kMappingX[] = "X";
inline constexpr char kMappingInvX[] = "InvX";
inline constexpr char kMappingExp[] = "Exp";
inline constexpr char kMappingBipolarExp[] = "BipolarExp";
inline constexpr char kMappingBipolarX[] = "BipolarX";
inline constexpr char kMappingBipolarVariableCenterInvPow[] = "BipolarVariableCenterInvPow";
inline constexpr char kMappingStravenTable[] = "StravenTable";
inline constexpr char kMappingPotA[] = "PotA";
inline constexpr char kMappingEnveloppeTime[] = "EnveloppeTime";
inline constexpr char kMappingMixerTime[] = "MixerTime";
