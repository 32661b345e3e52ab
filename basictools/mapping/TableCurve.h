#pragma once
// Knob curves read from a table of points: a knob position x in 0..1 is mapped through the
// n + 1 points table[0] .. table[N] (N = n truncated to an integer), interpolated linearly
// between neighbouring points and normalised by the first and the last point. The inverse
// finds the knob position that gives a value, for a table whose points increase.
//
// Stateless; any thread, the audio thread included (no allocation, no lock, no throw). The
// table is read, never written; the caller guarantees it holds N + 1 points.

namespace Meridane {
namespace Straven {

// x >= 1 gives 1; x <= 0 or not a number gives 0. A non-integer n puts the last point at
// N / n: positions beyond it give 1 (nothing past table[N] is read). A table with fewer than
// two points (n below 1, or not a number) or with equal first and last points gives 0.
float TableCurveMap(float x, const float* table, float n);

// y >= 1 gives 1; y <= 0 or not a number gives 0. Searches the point nearest to the target
// value by halving steps from the largest power of two not above N, returns a point's own
// position when it holds the target exactly, and otherwise interpolates within the cell at or
// below the target. A table with fewer than two points gives 0.
float TableCurveInverseMap(float y, const float* table, float n);

}  // namespace Straven
}  // namespace Meridane
