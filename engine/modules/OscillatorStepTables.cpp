/*
 * Picks a stored step table by sample rate and serves a second copy of its entries, regrouped by
 * sub-step phase. The first request for rows builds that copy for all three tables in one block. A
 * table's address then finds its section, and the stride must come from the same table.
 */
#include "engine/modules/OscillatorStepTables.h"

namespace TarnixEngine {

namespace {

const OscillatorStepTable kTables[] = {
    {512, 16384, kOscillatorStepTable512},
    {1024, 34950, kOscillatorStepTable1024},
    {2048, 40400, kOscillatorStepTable2048},
};
constexpr int kTableCount = 3;

constexpr int Stride(int factor, int length)
{
    // Rounds up so the longest row fits: 34950 entries at factor 1024 need 35 columns, and rows
    // from 134 on fill 34, leaving a zero at the end.
    return (length + factor - 1) / factor;
}

constexpr int kRowsSize =
    512 * Stride(512, 16384) + 1024 * Stride(1024, 34950) + 2048 * Stride(2048, 40400);

struct StepRows
{
    float mData[kRowsSize] = {};
    int mStart[kTableCount] = {};

    StepRows()
    {
        int start = 0;
        for (int t = 0; t < kTableCount; ++t)
        {
            const OscillatorStepTable& table = kTables[t];
            const int stride = Stride(table.mFactor, table.mLength);
            mStart[t] = start;
            // Entry 2050 of the 1024 table lands in row 2, column 2, at start + 2 * 35 + 2.
            for (int i = 0; i < table.mLength; ++i)
                mData[start + (i % table.mFactor) * stride + i / table.mFactor] = table.mData[i];
            start += table.mFactor * stride;
        }
    }
};

// Matches by address, not content, so pass the reference from OscillatorStepTableForRate; a copy
// would get index 0.
int TableIndex(const OscillatorStepTable& table)
{
    for (int t = 0; t < kTableCount; ++t)
        if (&table == &kTables[t])
            return t;
    return 0;
}

}  // namespace

const OscillatorStepTable& OscillatorStepTableForRate(float sampleRate)
{
    if (sampleRate <= 44100.0f)
        return kTables[0];
    if (sampleRate <= 48000.0f)
        return kTables[1];
    return kTables[2];
}

const float* OscillatorStepRows(const OscillatorStepTable& table)
{
    static const StepRows rows;
    return rows.mData + rows.mStart[TableIndex(table)];
}

int OscillatorStepRowStride(const OscillatorStepTable& table)
{
    return Stride(table.mFactor, table.mLength);
}

}  // namespace TarnixEngine
