#pragma once
// The one numbering of modulation sources and destinations.
//
// A route joins a numbered source to a numbered destination for one voice
// (CTarnix::RouteModulation). The engine core resolves these numbers to module outputs and
// inputs; the processor names them when it turns the matrix, the motion curves and the source
// switches into routes. A destination takes one route or six (CTarnix::SlotsOfDestination).

namespace TarnixEngine {

constexpr int kSourceCount = 36;
constexpr int kDestinationCount = 69;

namespace Source {
constexpr int kOscillator1 = 0;
constexpr int kOscillator1Sync = 1;
constexpr int kOscillator2 = 2;
constexpr int kOscillator3 = 3;
constexpr int kNoise = 4;
constexpr int kFilter = 5;
constexpr int kAmplifier = 6;
constexpr int kFilterEnvelope = 7;
constexpr int kAmplifierEnvelope = 8;
constexpr int kMixer = 9;
constexpr int kModulationMix = 10;
constexpr int kKeyboard = 11;
constexpr int kGate = 12;
constexpr int kModulationWheel = 13;  // one record for every voice
constexpr int kVelocity = 14;
constexpr int kPressure = 15;
constexpr int kPitchWheel = 16;    // one record for every voice
constexpr int kExpression = 17;    // one record for every voice
constexpr int kLfo = 18;           // one record for every voice
constexpr int kMatrixRoute1 = 19;  // .. 26: the outputs of the eight matrix routes
constexpr int kAmplifierSecond = 27;
constexpr int kExternalInput = 28;  // one record for every voice
constexpr int kSpread = 29;
constexpr int kRandom1 = 30;
constexpr int kRandom2 = 31;
constexpr int kCurve1 = 32;  // .. 35: the four motion curves
}  // namespace Source

namespace Destination {
constexpr int kOsc1Fm = 0;
constexpr int kOsc1Bend = 1;
constexpr int kOsc1Pitch = 2;
constexpr int kOsc1Width = 3;
constexpr int kOsc2Fm = 4;
constexpr int kOsc2Bend = 5;
constexpr int kOsc2Width = 6;
constexpr int kOsc2Pitch = 7;
constexpr int kOsc2Sync = 8;
constexpr int kOsc3Fm = 9;
constexpr int kOsc3Bend = 10;
constexpr int kOsc3Width = 11;
constexpr int kOsc3Pitch = 12;
constexpr int kOsc3Sync = 13;
constexpr int kFilterModulationMix = 14;
constexpr int kFilterEnvelope = 15;
constexpr int kFilterCutoff = 16;
constexpr int kFilterResonance = 17;
constexpr int kFilterAudio = 18;
constexpr int kMixerInput0 = 19;  // .. 23: oscillators 1, 2, 3, noise, external input
constexpr int kMixerOsc1 = 19;
constexpr int kMixerOsc2 = 20;
constexpr int kMixerOsc3 = 21;
constexpr int kMixerNoise = 22;
constexpr int kMixerExternal = 23;
constexpr int kMixerModulation1 = 24;
constexpr int kMixerModulation2 = 25;
constexpr int kMixerLevel0 = 26;  // .. 30: the level routes of mixer inputs 0 .. 4
constexpr int kOsc1Level = 26;
constexpr int kOsc2Level = 27;
constexpr int kOsc3Level = 28;
constexpr int kNoiseLevel = 29;
constexpr int kExternalLevel = 30;
constexpr int kAmplifierAudio = 31;
constexpr int kAmplifierGain = 32;
constexpr int kAmplifierLevel = 33;
constexpr int kLfoRate = 34;
constexpr int kLfoAmount = 35;
// 36 .. 45: the envelope inputs, filter bank then amplifier bank for each.
constexpr int kFilterEnvelopeGate = 36;
constexpr int kAmplifierEnvelopeGate = 37;
constexpr int kFilterEnvelopeSustain = 38;
constexpr int kAmplifierEnvelopeSustain = 39;
constexpr int kFilterEnvelopeAttack = 40;
constexpr int kAmplifierEnvelopeAttack = 41;
constexpr int kFilterEnvelopeDecay = 42;
constexpr int kAmplifierEnvelopeDecay = 43;
constexpr int kFilterEnvelopeAmount = 44;
constexpr int kAmplifierEnvelopeAmount = 45;
constexpr int kMatrixInput1 = 46;  // .. 53: the inputs of the eight matrix routes
constexpr int kGlideTime = 54;
constexpr int kModulationMixAmount = 55;
constexpr int kWheelAmount = 56;
// 57 .. 61 reach the same input of several modules at once.
constexpr int kOsc12Pitch = 57;
constexpr int kOsc12Width = 58;
constexpr int kOsc123Pitch = 59;
constexpr int kOsc123Width = 60;
constexpr int kOsc12Level = 61;  // the level routes of mixer inputs 0 and 1
constexpr int kPan = 62;
constexpr int kCurveGate1 = 63;  // .. 66: the gate inputs of the four motion curves
constexpr int kFormantX = 67;
constexpr int kFormantY = 68;
}  // namespace Destination

}  // namespace TarnixEngine
