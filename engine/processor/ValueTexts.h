#pragma once
// Readable texts of parameter values, in each parameter's own unit: a time in milliseconds, a
// tempo division, a wave name with its width, a switch state.
//
// The texts are computed from the stored values in the program record with the same curves
// that the parameter routing sends to the engine, so text and sound agree; the envelope and
// glide texts show the display tables of the curves (25000 ms at the top of every envelope
// time), and the vocal filter's texts show the settings the filter holds. A parameter without a
// text (and an id without a row) gives the empty text.
//
// The processor formats into its 256-byte value-text buffer after every parameter change, on
// the thread that applies parameter changes (the audio thread); nothing here allocates, locks
// or logs.

#include "engine/processor/ParamDescriptorMap.h"
#include "engine/processor/ProgramRecord.h"

#include <cstddef>

namespace Meridane {
namespace Processor {

// The vocal filter's current settings, as the value texts show them.
class IFormantReadout
{
public:
    virtual int GetFormantOn() const = 0;
    virtual float GetFormantMix() const = 0;        // dry/wet, 0..1
    virtual float GetFormantResonance() const = 0;  // bandwidth value 5 x (1 - q) + 0.05
    virtual float GetFormantLfoRate() const = 0;
    virtual int GetFormantLfoOn() const = 0;

protected:
    ~IFormantReadout() = default;
};

// The settings the parameter routing hands the vocal filter, derived from the stored values:
// on = ON_FORMANT_FILTER truncated, mix = FORMANT_DRY_WET limited to 0..1, resonance from
// FORMANT_Q limited to 0..1, the LFO rate as stored, LFO on above 0.5. Stands in for the
// engine's own read-back wherever the filter itself is not at hand.
class StoredFormantReadout final : public IFormantReadout
{
public:
    explicit StoredFormantReadout(const ProgramRecord& program) : mProgram(program) {}

    int GetFormantOn() const override;
    float GetFormantMix() const override;
    float GetFormantResonance() const override;
    float GetFormantLfoRate() const override;
    int GetFormantLfoOn() const override;

private:
    const ProgramRecord& mProgram;
};

class ValueTexts
{
public:
    static constexpr size_t kTextSize = 256;

    // All three are the processor's and must outlive this object; `params` must be built.
    ValueTexts(const ProgramRecord& program, const ParamDescriptorMap& params,
               const IFormantReadout& formant);

    // Clears the kTextSize bytes of `text` and writes the value text of parameter `id`.
    void UpdateParamValueText(int id, char* text) const;

    // "<coarse> semi-tone, Fine : <fine>" of oscillator 2 or 3.
    void FormatOsc2TuneText(char* text) const;
    void FormatOsc3TuneText(char* text) const;
    // "<wave name>, Width : <width>" of oscillator 1, 2 or 3; no width is changed.
    void FormatOsc1WaveText(char* text) const;
    void FormatOsc2WaveText(char* text) const;
    void FormatOsc3WaveText(char* text) const;
    // The quantisation step of a motion curve: 0 "Off", 1 "/16" .. 7 "/2"; otherwise "".
    static const char* GetQuantizeText(int steps);
    // A tempo division: "Tempo" for 1, else "Tempo*%.1f" or "Tempo/%.1f" of its magnitude.
    static void FormatDivisionText(float division, char* text);

private:
    void FormatTuneText(float coarse, bool wideCoarse, float fine, char* text) const;
    // The texts of one family of parameters each; false for an id of another family.
    // Continuous controls (levels, times, rates, the filter, the matrix amounts, the vocal
    // filter's mix and resonance):
    bool FormatControlText(int id, float v, char* text) const;
    // The oscillators' tune, wave and range, and the noise and external-input sources:
    bool FormatSourceText(int id, float v, char* text) const;
    // The arpeggiator, pitch bend, legato, LFO wave, the vocal filter's LFO and switch, and the
    // motion curves:
    bool FormatPerformanceText(int id, float v, char* text) const;

    const ProgramRecord& mProgram;
    const ParamDescriptorMap& mParams;
    const IFormantReadout& mFormant;
};

}  // namespace Processor
}  // namespace Meridane
