#include "engine/modules/OscillatorStepTables.h"

namespace TarnixEngine {

const OscillatorStepTable& OscillatorStepTableForRate(float sampleRate)
{
    static const OscillatorStepTable kTables[] = {
        {512, 16384, kOscillatorStepTable512},
        {1024, 34950, kOscillatorStepTable1024},
        {2048, 40400, kOscillatorStepTable2048},
    };
    if (sampleRate <= 44100.0f)
        return kTables[0];
    if (sampleRate <= 48000.0f)
        return kTables[1];
    return kTables[2];
}

}  // namespace TarnixEngine
