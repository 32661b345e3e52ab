// Routing: the route table, the dispatch of source and destination ids to the modules, the
// engine's own sources and inputs, and the routes rebuilt from the classic switches.
#include "engine/core/CTarnix.h"

namespace TarnixEngine {

namespace {
// The route table is indexed directly by voice, so GetRoute, RouteModulation and UnrouteModulation
// refuse a bad number instead of clamping it; a clamped number would touch the routes of another
// voice.
bool ValidVoice(int voice)
{
    return voice >= 0 && voice < kMaxVoices;
}

// Module input numbers.
constexpr int kOscSyncInput = Oscillator::kInputSync;
constexpr int kOscFmInput = Oscillator::kInputFm;
constexpr int kOscBendInput = Oscillator::kInputBend;
constexpr int kOscPitchInput = Oscillator::kInputPitch;
constexpr int kOscWidthInput = Oscillator::kInputWidth;
constexpr int kOscAudioOutput = Oscillator::kOutputAudio;
constexpr int kOscSyncOutput = Oscillator::kOutputSync;
constexpr int kFilterWheelInput = VoiceFilter::kInputWheel;
constexpr int kFilterEnvelopeInput = VoiceFilter::kInputEnvelope;
constexpr int kFilterCutoffInput = VoiceFilter::kInputCutoffRoute;
constexpr int kFilterResonanceInput = VoiceFilter::kInputResonanceRoute;
constexpr int kFilterAudioInput = VoiceFilter::kInputAudio;
constexpr int kAmplifierAudioInput = VoiceAmplifier::kInputAudio;
constexpr int kAmplifierLevelInput = VoiceAmplifier::kInputLevelRoute;
constexpr int kAmplifierGainInput = VoiceAmplifier::kInputEnvelope;
constexpr int kLfoRateInput = Lfo::kInputRate;
constexpr int kLfoAmountInput = Lfo::kInputAmount;
constexpr int kEnvelopeGateInput = Envelope::kInputGate;
constexpr int kEnvelopeSustainInput = Envelope::kInputSustain;
constexpr int kEnvelopeAttackInput = Envelope::kInputAttack;
constexpr int kEnvelopeDecayInput = Envelope::kInputDecay;
constexpr int kEnvelopeAmountInput = Envelope::kInputAmount;
// Row of the modulation mix among the mixer's outputs; row 0 carries the main mix. The request and
// the release of that source must name the same row, or the release would reach a different
// output.
constexpr int kMixerModulationRow = 5;
}  // namespace

// The number of route slots per destination id: 1 lets a single source hold the input, 6 lets up
// to six routes share it. For oscillator 1, the FM and bend inputs (ids 0 and 1) have one slot,
// the pitch and width inputs (ids 2 and 3) six. The entries stand in the order of the destination
// ids and must not exceed kInputSlots, because callers loop over mRoute up to this count.
int CTarnix::SlotsOfDestination(int destination)
{
    static const unsigned char kSlots[kDestinationCount] = {
        1, 1, 6, 6, 1, 1, 6, 6, 1, 1,  // 0-9
        1, 6, 6, 1, 1, 1, 6, 6, 1, 1,  // 10-19
        1, 1, 1, 1, 1, 1, 6, 6, 6, 6,  // 20-29
        6, 1, 1, 6, 6, 6, 1, 1, 6, 6,  // 30-39
        6, 6, 6, 6, 6, 6, 1, 1, 1, 1,  // 40-49
        1, 1, 1, 1, 6, 6, 6, 6, 6, 6,  // 50-59
        6, 6, 6, 1, 1, 1, 1, 6, 6,     // 60-68
    };
    // Zero slots for an id outside the table means that the slot loops of RouteModulation and
    // SetFixedRoute make no pass, so such an id never indexes mRoute.
    if (destination < 0 || destination >= kDestinationCount)
        return 0;
    return kSlots[destination];
}

// Reads one slot of the table. The result -1 stands both for an empty slot and for arguments out
// of range, so a caller cannot tell the two apart.
int CTarnix::GetRoute(int destination, int voice, int slot) const
{
    if (destination < 0 || destination >= kDestinationCount || !ValidVoice(voice) || slot < 0 ||
        slot >= kInputSlots)
        return -1;
    return mRoute[destination][voice][slot];
}

// Connects a source to a destination for one voice; 0 means done, 1 refused. The source id goes
// into the first free slot and also serves as the key of the connection, which is how
// UnrouteModulation later finds it. There is no check for duplicates: routing the same source
// twice to a six-slot destination takes two slots. SetFixedRoute makes that check for its own
// callers.
int CTarnix::RouteModulation(int source, int destination, int voice)
{
    if (!mInitialised)
        return 1;
    if (!ValidVoice(voice))
        return 1;
    // A negative destination means "nowhere": the source is taken off whatever it feeds in this
    // voice, and the call succeeds even when it fed nothing.
    if (destination < 0)
    {
        UnrouteModulation(-1, source, voice);
        return 0;
    }
    if (source < 0)
        return 1;
    const int slots = SlotsOfDestination(destination);
    // The destination has no upper range check before this point; a count of 0 covers it, so the
    // row address is formed only for a valid id.
    int* table = slots > 0 ? mRoute[destination][voice] : nullptr;
    int free = -1;
    for (int s = 0; s < slots; ++s)
    {
        if (table[s] == -1)
        {
            free = s;
            break;
        }
    }
    // A full destination is refused before the source is requested, because the modules' GetSource
    // calls are paired with ReleaseSource calls and a request without a route would never be
    // released.
    if (free < 0)
        return 1;
    // An unknown source id has no record; nothing is connected.
    ModulationSignal* signal = GetModulationSource(source, voice);
    if (!signal)
        return 1;
    // The slot is written only once a signal exists, so an occupied slot always stands for a
    // source that was requested and must be released when the slot is emptied.
    table[free] = source;
    ConnectDestination(destination, signal, voice, source);
    return 0;
}

// Removes routes of one voice in three ways. With both ids given, that source leaves that
// destination; with a negative destination, the source leaves all destinations; with a negative
// source and a valid destination, the destination is emptied. The scan does not stop at the first
// match, so a source held in two slots is removed from both.
void CTarnix::UnrouteModulation(int destination, int source, int voice)
{
    if (!mInitialised || !ValidVoice(voice) || destination >= kDestinationCount)
        return;
    const int first = destination < 0 ? 0 : destination;
    const int last = destination < 0 ? kDestinationCount - 1 : destination;
    for (int d = first; d <= last; ++d)
    {
        const int slots = SlotsOfDestination(d);
        for (int s = 0; s < slots; ++s)
        {
            const int held = mRoute[d][voice][s];
            if (held == -1)
                continue;
            // A slot is skipped unless it holds the wanted source, or one destination was named
            // with a negative source, which matches anything. With both ids negative nothing
            // matches, since empty slots were passed over above.
            if (held != source && !(destination >= 0 && source < 0))
                continue;
            // The input lets go of the signal before the source is told that a consumer has left.
            // The id is kept in a local because the slot is cleared before the release needs it.
            DisconnectDestination(d, voice, held);
            mRoute[d][voice][s] = -1;
            ReleaseModulationSource(held, voice);
        }
    }
}

// Turns a source id into the signal to read for one voice, or null for an unknown id. Ids of
// single modules are handled by the switch, the matrix routes and curves by their offset from the
// first id of their block, and the rest by GetCoreSource. A successful request has to be matched
// by ReleaseModulationSource with the same id and voice, so a new source needs an entry in both.
ModulationSignal* CTarnix::GetModulationSource(int source, int voice)
{
    if (!mInitialised)
        return nullptr;
    const int v = ClampVoice(voice);
    switch (source)
    {
    case Source::kOscillator1:
        return mOscillator[0].GetSource(kOscAudioOutput, v);
    case Source::kOscillator1Sync:
        return mOscillator[0].GetSource(kOscSyncOutput, v);
    case Source::kOscillator2:
        return mOscillator[1].GetSource(kOscAudioOutput, v);
    case Source::kOscillator3:
        return mOscillator[2].GetSource(kOscAudioOutput, v);
    case Source::kNoise:
        return mNoise.GetSource(v);
    case Source::kFilter:
        return mFilter.GetSource(v);
    case Source::kAmplifier:
        return mAmplifier.GetSource(v);
    case Source::kFilterEnvelope:
        return mEnvelope[0].GetSource(v);
    case Source::kAmplifierEnvelope:
        return mEnvelope[1].GetSource(v);
    case Source::kMixer:
        return mMixer.GetSource(0, v);
    case Source::kModulationMix:
        return mMixer.GetSource(kMixerModulationRow, v);
    case Source::kLfo:
        // The LFO takes no voice here: one signal serves every voice.
        return mLfo.GetSource();
    default:
        break;
    }
    // Matrix routes have consecutive ids, so the offset is the route index: kMatrixRoute1 + 2 asks
    // for matrix output 2.
    if (source >= Source::kMatrixRoute1 &&
        source < Source::kMatrixRoute1 + ModulationMatrix::kRoutes)
        return mMatrix.GetSource(source - Source::kMatrixRoute1, v);
    if (source >= Source::kCurve1 && source < Source::kCurve1 + kCurves)
        return mCurve[source - Source::kCurve1].GetSource(v);
    return GetCoreSource(source, v);
}

// The counterpart of GetModulationSource, with the same split into switch, id blocks and core
// sources. Oscillators, noise and envelopes are told which voice lets go; the filter, amplifier,
// mixer, LFO, matrix and curves are not, so for them a release is not tied to a voice. Call it
// once per cleared slot, as UnrouteModulation does.
void CTarnix::ReleaseModulationSource(int source, int voice)
{
    if (!mInitialised)
        return;
    const int v = ClampVoice(voice);
    switch (source)
    {
    case Source::kOscillator1:
        mOscillator[0].ReleaseSource(kOscAudioOutput, v);
        return;
    case Source::kOscillator1Sync:
        mOscillator[0].ReleaseSource(kOscSyncOutput, v);
        return;
    case Source::kOscillator2:
        mOscillator[1].ReleaseSource(kOscAudioOutput, v);
        return;
    case Source::kOscillator3:
        mOscillator[2].ReleaseSource(kOscAudioOutput, v);
        return;
    case Source::kNoise:
        mNoise.ReleaseSource(v);
        return;
    case Source::kFilter:
        mFilter.ReleaseSource();
        return;
    case Source::kAmplifier:
        mAmplifier.ReleaseSource();
        return;
    case Source::kFilterEnvelope:
        mEnvelope[0].ReleaseSource(v);
        return;
    case Source::kAmplifierEnvelope:
        mEnvelope[1].ReleaseSource(v);
        return;
    case Source::kMixer:
        mMixer.ReleaseSource(0);
        return;
    case Source::kModulationMix:
        mMixer.ReleaseSource(kMixerModulationRow);
        return;
    case Source::kLfo:
        mLfo.ReleaseSource();
        return;
    default:
        break;
    }
    if (source >= Source::kMatrixRoute1 &&
        source < Source::kMatrixRoute1 + ModulationMatrix::kRoutes)
        mMatrix.ReleaseSource(source - Source::kMatrixRoute1);
    else if (source >= Source::kCurve1 && source < Source::kCurve1 + kCurves)
        mCurve[source - Source::kCurve1].ReleaseSource();
    else
        ReleaseCoreSource(source, v);
}

// Gives the address of a signal the engine owns. Keyboard, gate, velocity, pressure, spread and
// the random values live in the voice's own state, while the two wheels, expression and the
// external input are shared, so a change there reaches every voice routed to them.
ModulationSignal* CTarnix::GetCoreSource(int source, int voice)
{
    if (!mInitialised)
        return nullptr;
    VoiceState& v = mVoice[ClampVoice(voice)];
    switch (source)
    {
    case Source::kKeyboard:
        return &v.mKeyboardSignal;
    case Source::kGate:
        return &v.mGateSignal;
    case Source::kModulationWheel:
        return &mWheelSignal;
    case Source::kVelocity:
        return &v.mVelocitySignal;
    case Source::kPressure:
        return &v.mPressureSignal;
    case Source::kPitchWheel:
        return &mPitchWheelSignal;
    case Source::kExpression:
        return &mExpressionSignal;
    case Source::kAmplifierSecond:
        // This is the stored entry itself rather than the address of a member; if it is null,
        // RouteModulation refuses the route just as for an unknown id.
        return mAmplifierOutput[ClampVoice(voice)];
    case Source::kExternalInput:
        return &mExternalSignal;
    case Source::kSpread:
        return &v.mSpreadSignal;
    case Source::kRandom1:
        return &v.mRandom1Signal;
    case Source::kRandom2:
        return &v.mRandom2Signal;
    default:
        return nullptr;
    }
}

void CTarnix::ReleaseCoreSource(int /*source*/, int /*voice*/)
{
    // The engine's own signals count no consumers.
}

// Finds the slots of a destination handled by the engine itself instead of a module. Null means
// that the id is not one of these, and both callers test for it.
RouteSlots* CTarnix::CoreInputOf(int destination, int voice)
{
    VoiceState& v = mVoice[ClampVoice(voice)];
    switch (destination)
    {
    case Destination::kGlideTime:
        return &v.mGlideTimeInput;
    case Destination::kModulationMixAmount:
        return &v.mModulationMixInput;
    case Destination::kWheelAmount:
        return &v.mWheelDepthInput;
    default:
        return nullptr;
    }
}

int CTarnix::ConnectCoreInput(int destination, ModulationSignal* signal, int voice, int key)
{
    RouteSlots* input = CoreInputOf(destination, voice);
    return input != nullptr ? input->Connect(signal, key) : 1;
}

// Removes one source from an engine input, identified by the key it was connected with; an id
// without such an input is ignored.
void CTarnix::DisconnectCoreInput(int destination, int voice, int key)
{
    RouteSlots* input = CoreInputOf(destination, voice);
    if (!input)
        return;
    input->Disconnect(key);
    // Once the last source has left the wheel-depth input, the depth goes back to the wheel
    // control's own target; otherwise the filter and oscillators would keep the depth they were
    // last sent. The test comes after the disconnect, so that the leaving source no longer counts.
    if (destination == Destination::kWheelAmount && input->Empty())
        SetWheelDepth(voice, mControls.mWheelTarget);
}

namespace {
// The envelope destinations come in pairs (filter bank, amplifier bank) per input.
constexpr int kEnvelopeInputs[5] = {kEnvelopeGateInput, kEnvelopeSustainInput, kEnvelopeAttackInput,
                                    kEnvelopeDecayInput, kEnvelopeAmountInput};
// Five inputs for each of two envelopes.
constexpr int kEnvelopeDestinations = 10;
constexpr int kMixerInputDestinations = 7;  // the five inputs and the two modulation-mix inputs
constexpr int kMixerLevelDestinations = 5;
constexpr int kFilterDestinations = 5;
constexpr int kCoreInputDestinations = 3;  // glide time, modulation-mix amount, wheel amount

// The range is half open: with first 10 and count 5 it accepts 10 to 14.
bool InRange(int x, int first, int count)
{
    return x >= first && x < first + count;
}

// Oscillator inputs of the destinations up to Destination::kOsc3Sync, in destination order.
struct OscillatorInput
{
    int mOscillator;
    int mInput;
};
// Indexed directly by destination id, so the order is fixed by the ids and kOsc1Fm must be 0. The
// order differs between oscillators: the first has pitch before width and no sync entry, the other
// two have width before pitch. Id 6, for example, is the width input of oscillator 2.
constexpr OscillatorInput kOscillatorInputs[] = {
    {0, kOscFmInput},    {0, kOscBendInput}, {0, kOscPitchInput}, {0, kOscWidthInput},
    {1, kOscFmInput},    {1, kOscBendInput}, {1, kOscWidthInput}, {1, kOscPitchInput},
    {1, kOscSyncInput},  {2, kOscFmInput},   {2, kOscBendInput},  {2, kOscWidthInput},
    {2, kOscPitchInput}, {2, kOscSyncInput},
};
// Catches an id added or removed without its table entry. It checks the length only; a swap of two
// entries would still compile.
static_assert(sizeof(kOscillatorInputs) / sizeof(kOscillatorInputs[0]) ==
              Destination::kOsc3Sync + 1);
constexpr int kOscillatorDestinations = Destination::kOsc3Sync + 1;
// Filter inputs from Destination::kFilterModulationMix on.
constexpr int kFilterInputs[kFilterDestinations] = {kFilterWheelInput, kFilterEnvelopeInput,
                                                    kFilterCutoffInput, kFilterResonanceInput,
                                                    kFilterAudioInput};

// The destinations that reach the same input of several oscillators: the input and how many
// oscillators, from oscillator 1 on.
struct SharedOscillatorInput
{
    int mInput;
    int mCount;
};
// For other ids the count is 0, so the loops over oscillators in the connect and disconnect paths
// do nothing.
SharedOscillatorInput SharedOscillatorInputOf(int destination)
{
    switch (destination)
    {
    case Destination::kOsc12Pitch:
        return {kOscPitchInput, 2};
    case Destination::kOsc12Width:
        return {kOscWidthInput, 2};
    case Destination::kOsc123Pitch:
        return {kOscPitchInput, 3};
    case Destination::kOsc123Width:
        return {kOscWidthInput, 3};
    default:
        return {0, 0};
    }
}
}  // namespace

// Hands a signal to the input behind a destination id. Blocks of consecutive ids are tried first
// and turned into an input or row by subtracting the first id, so the ids inside a block must stay
// adjacent and in the order of the tables above. Ids outside the blocks go through the switch, and
// an unknown id returns 1. Each branch needs its match in DisconnectDestination.
int CTarnix::ConnectDestination(int destination, ModulationSignal* signal, int voice, int key)
{
    using namespace Destination;
    const int v = ClampVoice(voice);
    const int d = destination;
    if (InRange(d, kOsc1Fm, kOscillatorDestinations))
        return mOscillator[kOscillatorInputs[d].mOscillator].Connect(kOscillatorInputs[d].mInput,
                                                                     signal, v, key);
    if (InRange(d, kFilterModulationMix, kFilterDestinations))
        return mFilter.Connect(kFilterInputs[d - kFilterModulationMix], signal, v, key);
    if (InRange(d, kMixerInput0, kMixerInputDestinations))
        return mMixer.Connect(SourceMixer::kInputRow, signal, d - kMixerInput0, v, key);
    if (InRange(d, kMixerLevel0, kMixerLevelDestinations))
        return mMixer.Connect(SourceMixer::kInputLevelRoute, signal, d - kMixerLevel0, v, key);
    if (InRange(d, kFilterEnvelopeGate, kEnvelopeDestinations))
    {
        // Even offsets belong to the filter envelope, odd ones to the amplifier envelope, and half
        // the offset picks the input. Offset 5 gives envelope 1 and entry 2, the attack input of
        // the amplifier envelope.
        const int i = d - kFilterEnvelopeGate;
        return mEnvelope[i % 2].Connect(kEnvelopeInputs[i / 2], signal, v, key);
    }
    if (InRange(d, kMatrixInput1, ModulationMatrix::kRoutes))
        return mMatrix.Connect(d - kMatrixInput1, signal, v);
    if (InRange(d, kGlideTime, kCoreInputDestinations))
        return ConnectCoreInput(d, signal, v, key);
    if (InRange(d, kCurveGate1, kCurves))
    {
        // The curves and the matrix take no key, unlike the other inputs here, so they are
        // disconnected by voice and index alone.
        mCurve[d - kCurveGate1].Connect(v, signal);
        return 0;
    }
    switch (d)
    {
    case kAmplifierAudio:
        return mAmplifier.Connect(kAmplifierAudioInput, signal, v, key);
    case kAmplifierGain:
        return mAmplifier.Connect(kAmplifierGainInput, signal, v, key);
    case kAmplifierLevel:
        return mAmplifier.Connect(kAmplifierLevelInput, signal, v, key);
    case kLfoRate:
        return mLfo.Connect(kLfoRateInput, signal, v, key);
    case kLfoAmount:
        return mLfo.Connect(kLfoAmountInput, signal, v, key);
    case kOsc12Pitch:
    case kOsc12Width:
    case kOsc123Pitch:
    case kOsc123Width:
    {
        // One route fans out to several oscillators: kOsc123Width connects the same signal under
        // the same key to the width inputs of oscillators 1 to 3. It still takes one table slot
        // and one source request.
        const SharedOscillatorInput shared = SharedOscillatorInputOf(d);
        int result = 0;
        for (int o = 0; o < shared.mCount; ++o)
            result = mOscillator[o].Connect(shared.mInput, signal, v, key);
        return result;
    }
    // One route drives the levels of mixer rows 0 and 1 together.
    case kOsc12Level:
        mMixer.Connect(SourceMixer::kInputLevelRoute, signal, 0, v, key);
        return mMixer.Connect(SourceMixer::kInputLevelRoute, signal, 1, v, key);
    case kPan:
        return mPanner.Connect(signal, v, key);
    case kFormantX:
        return mFormant.Connect(FormantFilter::kInputX, signal, v, key);
    case kFormantY:
        return mFormant.Connect(FormantFilter::kInputY, signal, v, key);
    default:
        return 1;
    }
}

// Undoes ConnectDestination with the same decoding of ids. The key must be the source id used for
// connecting, because it singles out one source among those sharing an input. An unknown id is
// ignored.
void CTarnix::DisconnectDestination(int destination, int voice, int key)
{
    using namespace Destination;
    const int v = ClampVoice(voice);
    const int d = destination;
    if (InRange(d, kOsc1Fm, kOscillatorDestinations))
        mOscillator[kOscillatorInputs[d].mOscillator].Disconnect(kOscillatorInputs[d].mInput, v,
                                                                 key);
    else if (InRange(d, kFilterModulationMix, kFilterDestinations))
        mFilter.Disconnect(kFilterInputs[d - kFilterModulationMix], v, key);
    else if (InRange(d, kMixerInput0, kMixerInputDestinations))
        mMixer.Disconnect(SourceMixer::kInputRow, d - kMixerInput0, v, key);
    else if (InRange(d, kMixerLevel0, kMixerLevelDestinations))
        mMixer.Disconnect(SourceMixer::kInputLevelRoute, d - kMixerLevel0, v, key);
    else if (InRange(d, kFilterEnvelopeGate, kEnvelopeDestinations))
    {
        // The split must equal the one used for connecting, or the wrong envelope would lose its
        // source.
        const int i = d - kFilterEnvelopeGate;
        mEnvelope[i % 2].Disconnect(kEnvelopeInputs[i / 2], v, key);
    }
    else if (InRange(d, kMatrixInput1, ModulationMatrix::kRoutes))
        mMatrix.Disconnect(d - kMatrixInput1, v);
    else if (InRange(d, kGlideTime, kCoreInputDestinations))
        DisconnectCoreInput(d, v, key);
    else if (InRange(d, kCurveGate1, kCurves))
        mCurve[d - kCurveGate1].Disconnect(v);
    else
    {
        switch (d)
        {
        case kAmplifierAudio:
            mAmplifier.Disconnect(kAmplifierAudioInput, v, key);
            break;
        case kAmplifierGain:
            mAmplifier.Disconnect(kAmplifierGainInput, v, key);
            break;
        case kAmplifierLevel:
            mAmplifier.Disconnect(kAmplifierLevelInput, v, key);
            break;
        case kLfoRate:
            mLfo.Disconnect(kLfoRateInput, v, key);
            break;
        case kLfoAmount:
            mLfo.Disconnect(kLfoAmountInput, v, key);
            break;
        case kOsc12Pitch:
        case kOsc12Width:
        case kOsc123Pitch:
        case kOsc123Width:
        {
            // The fan-out is undone on the same oscillators, so that none keeps reading a source
            // about to be released.
            const SharedOscillatorInput shared = SharedOscillatorInputOf(d);
            for (int o = 0; o < shared.mCount; ++o)
                mOscillator[o].Disconnect(shared.mInput, v, key);
            break;
        }
        case kOsc12Level:
            mMixer.Disconnect(SourceMixer::kInputLevelRoute, 0, v, key);
            mMixer.Disconnect(SourceMixer::kInputLevelRoute, 1, v, key);
            break;
        case kPan:
            mPanner.Disconnect(v, key);
            break;
        case kFormantX:
            mFormant.Disconnect(FormantFilter::kInputX, v, key);
            break;
        case kFormantY:
            mFormant.Disconnect(FormantFilter::kInputY, v, key);
            break;
        default:
            break;
        }
    }
}

// Brings one route that follows a switch into the wanted state, and may be called repeatedly.
// Switching off removes only the given source, so a different source holding the destination
// stays. The voice must already be valid, since the table is read here without a check; both
// update functions below see to that or go through RouteModulation.
void CTarnix::SetFixedRoute(int source, int destination, int voice, bool on)
{
    if (!on)
    {
        UnrouteModulation(destination, source, voice);
        return;
    }
    // Single-slot destinations are taken only when free; multi-slot ones get the source once.
    const int slots = SlotsOfDestination(destination);
    // Without this test, each repeated call would take another slot of a six-slot destination.
    for (int s = 0; s < slots; ++s)
        if (mRoute[destination][voice][s] == source)
            return;
    RouteModulation(source, destination, voice);
}

// Derives the classic modulation routes from the voice's two switches. Oscillator 3 and noise feed
// the modulation mix, which in turn feeds the FM inputs of oscillators 1 and 2, the filter, or
// both. Run it after either switch changes.
void CTarnix::UpdateModulationRoutes(int voice)
{
    if (!ValidVoice(voice))
        return;
    const VoiceState& v = mVoice[voice];
    // The mix needs its inputs as soon as one switch is on. With only filter modulation set,
    // oscillator 3 and noise are routed to the mix, the mix to the filter, and the two FM routes
    // are removed.
    const bool either = v.mFilterModulation || v.mOscModulation;
    SetFixedRoute(Source::kOscillator3, Destination::kMixerModulation1, voice, either);
    SetFixedRoute(Source::kNoise, Destination::kMixerModulation2, voice, either);
    SetFixedRoute(Source::kModulationMix, Destination::kOsc1Fm, voice, v.mOscModulation != 0);
    SetFixedRoute(Source::kModulationMix, Destination::kOsc2Fm, voice, v.mOscModulation != 0);
    SetFixedRoute(Source::kModulationMix, Destination::kFilterModulationMix, voice,
                  v.mFilterModulation != 0);
}

// Routes the pitch wheel to the oscillators while bending is active and takes those routes away
// when it ends. The flags in mBendRouted remember which destinations were handled, so repeated
// calls do not route again.
void CTarnix::UpdatePitchBendRoutes(int voice)
{
    if (!ValidVoice(voice))
        return;
    VoiceState& v = mVoice[voice];
    // Flags: 0 oscillator 1, 1 oscillator 3, 2 oscillator 2.
    static const int kBendDestination[3] = {Destination::kOsc1Bend, Destination::kOsc3Bend,
                                            Destination::kOsc2Bend};
    if (mControls.mBendActive)
    {
        // Same order as kBendDestination, with oscillator 3 before oscillator 2. Oscillator 1
        // always follows the wheel; the others do so only when their keyboard flag is set.
        const bool wanted[3] = {true, v.mKeybOsc3 != 0, v.mKeybOsc2 != 0};
        for (int i = 0; i < 3; ++i)
        {
            if (!wanted[i])
                continue;
            if (!v.mBendRouted[i])
                RouteModulation(Source::kPitchWheel, kBendDestination[i], voice);
            v.mBendRouted[i] = 1;
        }
    }
    else
    {
        for (int i = 0; i < 3; ++i)
        {
            // Destinations without a flag are left alone, whatever source they hold.
            if (v.mBendRouted[i])
            {
                UnrouteModulation(kBendDestination[i], Source::kPitchWheel, voice);
                v.mBendRouted[i] = 0;
            }
        }
    }
}

// Sends one curved wheel position to the filter and all oscillators of a voice, with opposite
// signs. At x = 0.5 WheelCurve gives 0.1, so the filter receives -0.1 and the oscillators an FM
// amount of 0.1. The command records are members that are reused, so the voice has to be set
// before each use.
void CTarnix::SetWheelDepth(int voice, float x)
{
    const int v = ClampVoice(voice);
    const float c = WheelCurve(x);
    mFilterCommand.mVoice = v;
    mFilterCommand.mWheelDepth = -c;
    mFilter.HandleCommand(mFilterCommand, VoiceFilter::kCommandWheelDepth);
    mOscillatorCommand.mVoice = v;
    mOscillatorCommand.mFmAmount = c;
    for (Oscillator& oscillator : mOscillator)
        oscillator.HandleCommand(mOscillatorCommand, Oscillator::kCommandFmAmount);
}

}  // namespace TarnixEngine
