/*
 * Builds a table from engine parameter id to a step rule and step count, and turns a stored float
 * into the step that rule gives. A caller takes a Steps entry from SteppedParameters and passes
 * its rule to StepOf, which answers with a step counted from 0. Some rules call the engine's own
 * StepRules helpers, so a change there shows up here at once; the others spell their thresholds
 * out in StepOf. The table is built anew on each call, so callers share no state.
 */
#pragma once
// How the engine's parameter routing reads the stored value of each parameter it takes in
// steps: the step rule and the step count per engine parameter id, and the step a stored value
// falls into. The product's contents tests check the discrete items against these steps.

#include "engine/processor/EngineParamIds.h"
#include "engine/processor/ProgramRecord.h"
#include "engine/processor/ValueCurves.h"

#include <map>

namespace TarnixTest {

namespace EngineSteps {
namespace Ids = Meridane::Processor::ParamIds;
namespace StepRules = Meridane::Processor::StepRules;
using Meridane::Processor::ProgramRecord;

// How the engine's parameter routing reads a stored value in steps.
enum class Rule
{
    kSwitch,
    kThirds,
    kFifths,
    kSixths,
    kSevenths,
    kChoice,
    kVoices,
    // The stored value is first converted by ProgramRecord and only then read in sevenths.
    kLegacyLfoWave,
    // Only 1.0 itself counts as on; 0.99 and 1.5 both give step 0.
    kExactlyOne,
    // The value is truncated first, so 1.5 still counts as on while 0.99 does not.
    kWholeOne,
};

// The count is kept beside the rule because the rule alone does not fix it: kChoice is used with
// 3, 8, 16 and 36 steps.
struct Steps
{
    Rule rule;
    int count;
};

// The engine parameters read in steps, with their step counts.
inline std::map<int, Steps> SteppedParameters()
{
    // Entries are written by assignment, so an id set twice keeps the rule set last.
    std::map<int, Steps> steps;
    for (int id : {Ids::ON_GLIDE,        Ids::ON_RELEASE,        Ids::PEDAL_GLIDE,
                   Ids::PEDAL_RELEASE,   Ids::ON_A440,           Ids::ARP_SYNC,
                   Ids::ARP_PLAY,        Ids::ON_CHORUS,         Ids::ON_DELAI,
                   Ids::SYNC_DELAI,      Ids::PITCH_BEND_ACTIF,  Ids::TRAPPE_MODUL,
                   Ids::KEYB_OSC3,       Ids::MODUL_OSC,         Ids::SYNCHRO_OSC1,
                   Ids::ON_OSC1,         Ids::ON_OSC2,           Ids::ON_OSC3,
                   Ids::ON_NOISE,        Ids::ON_ROSE,           Ids::MODUL_FILTRE,
                   Ids::KEYB_FOLLOW1_ON, Ids::KEYB_FOLLOW2_ON,   Ids::POLY_ON,
                   Ids::UNISSON_ON,      Ids::SOFT_DIST,         Ids::LFO_SYNC,
                   Ids::KEYB_OSC2,       Ids::FORMANT_LFO_ON,    Ids::OVERLOAD_ON,
                   Ids::HOLD_CONTROL,    Ids::ON_MOTION_RECORDER})
        steps[id] = {Rule::kSwitch, 2};
    for (int id : {Ids::ARP_HOLD, Ids::TYPE_CHORUS, Ids::ON_EXT, Ids::MODE_LEGATO})
        steps[id] = {Rule::kThirds, 3};
    for (int id : {Ids::ARP_MODE, Ids::ARP_OCTAVE, Ids::ARP_REPEAT})
        steps[id] = {Rule::kFifths, 5};
    for (int id :
         {Ids::RANGE_OSC1, Ids::RANGE_OSC2, Ids::WAVE_OSC1, Ids::WAVE_OSC2, Ids::WAVE_OSC3})
        steps[id] = {Rule::kSixths, 6};
    steps[Ids::RANGE_OSC3] = {Rule::kSevenths, 7};
    steps[Ids::LFO_WAVE_EXT] = {Rule::kSevenths, 7};
    steps[Ids::LFO_WAVE] = {Rule::kLegacyLfoWave, 6};
    steps[Ids::MODE_ZONE] = {Rule::kChoice, 3};
    steps[Ids::NBR_VOIES] = {Rule::kVoices, 10};
    // Outputs and inputs of the routes alternate, so each route lies 2 ids after the previous one:
    // route 3 is at offset 6.
    for (int route = 0; route < 8; ++route)
    {
        steps[Ids::MODULATION01_OUTPUT + 2 * route] = {Rule::kChoice, 36};
        steps[Ids::MODULATION01_INPUT + 2 * route] = {Rule::kChoice, 16};
    }
    // The curves repeat the same group of parameters every 12 ids: the destination of curve index
    // 2 is COURBE1_DEST + 24.
    for (int curve = 0; curve < 4; ++curve)
    {
        steps[Ids::COURBE1_DEST + 12 * curve] = {Rule::kChoice, 36};
        steps[Ids::COURBE1_LOOP + 12 * curve] = {Rule::kSwitch, 2};
        steps[Ids::COURBE1_QUANT + 12 * curve] = {Rule::kChoice, 8};
        steps[Ids::COURBE1_READ + 12 * curve] = {Rule::kSwitch, 2};
        steps[Ids::COURBE1_WRITE + 12 * curve] = {Rule::kSwitch, 2};
    }
    steps[Ids::PANIC] = {Rule::kExactlyOne, 2};
    steps[Ids::MOTION_REC_START_STOP] = {Rule::kExactlyOne, 2};
    steps[Ids::ON_FORMANT_FILTER] = {Rule::kWholeOne, 2};
    return steps;
}

// The step the engine takes for a stored value.
inline int StepOf(Rule rule, float stored)
{
    switch (rule)
    {
    case Rule::kSwitch:
        return StepRules::IsOn(stored) ? 1 : 0;
    case Rule::kThirds:
        return StepRules::Thirds(stored);
    case Rule::kFifths:
        // A value on a boundary belongs to the upper step: 0.2f gives 1. Values below 0 fall into
        // step 0 and values above 1 into step 4.
        return stored < 0.2f ? 0 : stored < 0.4f ? 1 : stored < 0.6f ? 2 : stored < 0.8f ? 3 : 4;
    case Rule::kSixths:
        return StepRules::Sixths(stored);
    case Rule::kSevenths:
        return StepRules::Sevenths(stored);
    case Rule::kChoice:
        return StepRules::Choice(stored);
    case Rule::kVoices:
    {
        // Voice counts 1..8, 16 and 32 in item order.
        const int voices = stored < 8.0f    ? static_cast<int>(stored + 1.0f)
                           : stored == 8.0f ? 16
                           : stored == 9.0f ? 32
                                            : 1;
        // Turns the voice count back into an item index: a stored 3.0 is 4 voices and step 3, 8.0
        // is 16 voices and step 8, 9.0 is 32 voices and step 9. A stored 8.5 matches no case
        // above, counts as 1 voice and gives step 0.
        return voices <= 8 ? voices - 1 : voices == 16 ? 8 : 9;
    }
    case Rule::kLegacyLfoWave:
    {
        ProgramRecord program;
        program.mLfoWave = stored;
        program.mLfoWaveExt = -1.0f;
        // The step is read from the field this call resolves, so the legacy conversion stays the
        // engine's own and is not copied here.
        program.ResolveLfoWaveExt();
        return StepRules::Sevenths(program.mLfoWaveExt);
    }
    case Rule::kExactlyOne:
        return stored == 1.0f ? 1 : 0;
    case Rule::kWholeOne:
        return static_cast<int>(stored) == 1 ? 1 : 0;
    }
    // Reached only by a value outside the enumerators, since every case above returns.
    return -1;
}

}  // namespace EngineSteps

using EngineSteps::Rule;
using EngineSteps::StepOf;
using EngineSteps::SteppedParameters;
using EngineSteps::Steps;

}  // namespace TarnixTest
