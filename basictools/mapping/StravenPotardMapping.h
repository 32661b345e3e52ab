#pragma once
// Absolute curves over named breakpoint tables ("StravenTable(<table name>)"). Each table is
// an increasing array of N + 1 floats, interpolated linearly between breakpoints; the curve's
// output is already the final value in the table's [min, max] range.

#include "basictools/mapping/IPotardMapping.h"

#include <string>

namespace Meridane {
namespace Straven {

// TableCurveMap and TableCurveInverseMap (TableCurve.h) under the names the curve uses.
float InterpolateTable(float x, const float* table, float steps);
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
    // name is not one of the tables. Throws CException when the parentheses are missing or
    // text follows the closing one.
    static int ParseTag(const std::string& tag);

private:
    const float* mTable;
    float mSteps;
    float mMin;
    float mMax;
};

}  // namespace Straven
}  // namespace Meridane
