#pragma once
// The texts a host shows for the values of host-visible parameters, and the way back from a
// typed text to a value.
//
// Two sources of texts:
// - IParamValueTexts: texts in the parameter's own unit as the engine formats them
//   ("250.00 ms", "-6.02 dB"); EngineValueTexts asks the engine library.
// - The descriptor's form, for parameters without an engine text: the item text of a discrete
//   parameter; for the seconds kind ("s-ms") the mapped value t as "1.500 s" when t >= 1, else
//   t x 1000 as "250 ms"; otherwise the mapped value with the mapping's precision followed by
//   a blank and the unit text ("3.5 dB"; no blank without a unit text).
//
// Typed texts: the first number in the text counts (a decimal comma is taken too); for the
// seconds kind a "ms" after it means milliseconds. An engine text is inverted by searching the
// value whose text shows that number (FindValueForNumber), so a text the controller gave reads
// back as a value giving the same text.
//
// Pure functions, any thread. IParamValueTexts implementations say their own threads.

#include "wrapperlib/Params/ParamIds.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Meridane {
namespace WrapperLib {

struct ParameterDescriptor;

class IParamValueTexts
{
public:
    virtual ~IParamValueTexts() = default;

    // The text of the parameter at a normalized value; false when this source has none for it.
    virtual bool GetValueText(ParamID inId, const ParameterDescriptor& inDescriptor,
                              float inNormalized, std::string& outText) = 0;
    // The normalized value whose text shows the number typed in inText; false when the
    // parameter has no text here or the text holds no number.
    virtual bool GetValueFromText(ParamID inId, const ParameterDescriptor& inDescriptor,
                                  const std::string& inText, float& outNormalized) = 0;
};

// The descriptor's form of a value (see above). inNormalized is clamped to 0..1.
std::string FormatDescriptorValueText(const ParameterDescriptor& inDescriptor, float inNormalized);

// The normalized value of a typed text in the descriptor's form: for a discrete parameter an
// item text (exact) or an item index; otherwise a number mapped back through the mapping.
// False when the text holds neither.
bool ParseDescriptorValueText(const ParameterDescriptor& inDescriptor, const std::string& inText,
                              float& outNormalized);

// The first number of a text after leading blanks: optional sign, digits with one decimal point
// or comma, optional exponent. False when the text does not begin with one; outEnd is the
// position after it.
bool ParseLeadingNumber(const std::string& inText, double& outNumber, std::size_t& outEnd);

// Every number of a text, in order (the forms of ParseLeadingNumber; a sign counts only when
// no letter or digit stands right before it).
std::vector<double> ExtractNumbers(const std::string& inText);

// The normalized value x in 0..1 whose inNumberAt(x) is nearest to inTarget: a grid of
// kSearchGrid + 1 points, then a bisection in every grid step that brackets the target.
// inNumberAt gives NaN where the text shows no number. False when it never gives a number.
constexpr int kSearchGrid = 128;
bool FindValueForNumber(const std::function<double(float)>& inNumberAt, double inTarget,
                        float& outNormalized);

}  // namespace WrapperLib
}  // namespace Meridane
