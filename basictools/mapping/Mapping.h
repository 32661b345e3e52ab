#pragma once
// The value mapping of a parameter or a widget: the parameter's range, its response curve and
// the number of decimals its value is shown with. Owned by value by parameter descriptors and
// widgets and copied freely; copies share the curve, which lives in the curve factory's cache
// for the life of the process.
//
// The conversions are pure and may run on any thread, the audio thread included.

#include "basictools/mapping/IPotardMapping.h"

#include <string>

namespace Meridane {
namespace MappingTools {

class Mapping
{
public:
    // min 0, max 1, automatic precisions, the curve of the tag "linear".
    Mapping();
    Mapping(float min, float max, IPotardMapping* curve);
    Mapping(const Mapping&) = default;
    Mapping& operator=(const Mapping&) = default;
    virtual ~Mapping() = default;

    // Displayed value -> knob position in 0..1 (non-numbers give 0). The value is clamped to
    // [min, max] first unless the curve is absolute; equal bounds give the position of 0.
    virtual float ValueToNormalized(float value) const;
    // Knob position (clamped to 0..1, non-numbers as 0) -> displayed value, scaled to
    // [min, max] unless the curve is absolute.
    virtual float NormalizedToValue(float position) const;

    // The value as text with the precision (or, when `fine`, the fine precision) decimals.
    // Precision -1 picks by magnitude: 2 decimals for 0, 3 below 1, 2 below 10, 1 below 100,
    // none from 100 on. The value is first rounded to that many decimals; a result smaller
    // than 2^-52 in magnitude prints as 0.
    std::string GetValueText(float value, bool fine) const;
    // The part of `value` that only the fine precision shows: the fine text read back minus
    // the normal text read back.
    float GetFineStep(float value) const;
    // A value text read back (leading blanks and a sign allowed, reading stops at the first
    // character that is no part of the number, "." as the decimal point whatever the process's
    // locale); no number gives 0, a magnitude beyond the float range an infinity of its sign.
    static float ReadValueText(const std::string& text);

    float mMin;
    float mMax;
    int mPrecision;                  // decimals shown; -1 automatic
    int mFinePrecision;              // decimals shown while fine-editing; -1 automatic
    IPotardMapping* mPotardMapping;  // not owned
};

}  // namespace MappingTools
}  // namespace Meridane
