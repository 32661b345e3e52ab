#pragma once
// Absolute curves over named breakpoint tables ("StravenTable(<table name>)"). Each table is
// an increasing array of N + 1 floats, interpolated linearly between breakpoints; the curve's
// output is already the final value in the table's [min, max] range.

#include "basictools/mapping/IPotardMapping.h"

#include <string>

namespace Meridane {
namespace Straven {

// Position x in 0..1 -> 0..1 through the table's shape (normalised by its first and last
// values). Non-numbers and x <= 0 give 0, x >= 1 gives 1.
float InterpolateTable(float x, const float* table, float steps);
// The inverse: output y in 0..1 -> position in 0..1 (nearest entry by halving steps, then
// linear within the cell at or below the sought value).
float InverseInterpolateTable(float y, const float* table, float steps);

class StravenPotardMapping : public MappingTools::IPotardMapping
{
public:
    // Number of named tables; ParseTag returns it for a name not in the list.
    static constexpr int kNbTables = 7;

    // `tableIndex` 0..6 selects Strv50Herz, StrvDecayAdjust, StrvHarmonic, Strv100_0,
    // Strv25_000Semitones, Strv30_000, Strv1000_5. Throws CException for any other index.
    StravenPotardMapping(const std::string& tag, int tableIndex);

    float Map(float x) const override;
    float InverseMap(float y) const override;
    bool IsAbsolute() const override { return true; }

    // Index of the table named between the tag's last "(" and last ")"; kNbTables when the
    // name is not one of the tables. Throws CException when the parentheses are missing.
    static int ParseTag(const std::string& tag);

private:
    const float* mTable;
    float mSteps;
    float mMin;
    float mMax;
};

}  // namespace Straven
}  // namespace Meridane
