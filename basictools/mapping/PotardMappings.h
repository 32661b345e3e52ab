#pragma once
// The formula and fixed-table knob curves. Each is built by MappingTools::GetPotardMapping
// from its tag; the constructors take the tag and the curve's parameters as already parsed.
//
// Notation: x is the knob position, y the curve output; bipolar curves work on t = 2x - 1 and
// are odd-symmetric about the middle position (Map(1 - x) = 1 - Map(x)).

#include "basictools/mapping/IPotardMapping.h"

namespace Meridane {
namespace MappingTools {

// y = x^p ("linear" is the order 1, "X(p)" any order).
class PolynomialPotardMapping : public IPotardMapping
{
public:
    PolynomialPotardMapping(const std::string& tag, float order);
    float Map(float x) const override;
    float InverseMap(float y) const override;

protected:
    float mOrder;
};

// y = 1 - (1 - x)^p ("InvX(p)").
class InvPolynomialPotardMapping : public IPotardMapping
{
public:
    InvPolynomialPotardMapping(const std::string& tag, float order);
    float Map(float x) const override;
    float InverseMap(float y) const override;

protected:
    float mOrder;
};

// y = (e^(k x) - 1) / (e^k - 1) ("Exp(k)").
class ExponentialPotardMapping : public IPotardMapping
{
public:
    ExponentialPotardMapping(const std::string& tag, float factor);
    float Map(float x) const override;
    float InverseMap(float y) const override;

protected:
    float mFactor;
    float mScale;  // 1 / (e^k - 1)
};

// The exponential curve mirrored about the middle position ("BipolarExp(k)").
class BipolarExpPotardMapping : public ExponentialPotardMapping
{
public:
    BipolarExpPotardMapping(const std::string& tag, float factor);
    float Map(float x) const override;
    float InverseMap(float y) const override;
};

// y = 0.5 + 0.5 sign(t) |t|^p ("BipolarX(p)").
class BipolarPolynomialPotardMapping : public IPotardMapping
{
public:
    BipolarPolynomialPotardMapping(const std::string& tag, float order);
    float Map(float x) const override;
    float InverseMap(float y) const override;

protected:
    float mOrder;
};

// y = 1 - (1 - x)^p, inverted through the logarithm. Base of the variable-centre curve.
class InvPowPotardMapping : public IPotardMapping
{
public:
    InvPowPotardMapping(const std::string& tag, float order);
    float Map(float x) const override;
    float InverseMap(float y) const override;

protected:
    float mOrder;
};

// Two inverse-power halves meeting at the centre c, which maps to itself
// ("BipolarVariableCenterInvPow(p,c)").
class BipolarVariableCenterInvPowPotardMapping : public InvPowPotardMapping
{
public:
    BipolarVariableCenterInvPowPotardMapping(const std::string& tag, float order, float center);
    float Map(float x) const override;
    float InverseMap(float y) const override;

protected:
    float mCenter;
};

// Fifth-order polynomial approximating an audio-taper potentiometer ("PotA"):
// PotA(0.5) = 0.1, PotA(1) = 1. The inverse is found numerically (the curve is increasing).
class PotAMapping : public IPotardMapping
{
public:
    explicit PotAMapping(const std::string& tag);
    float Map(float x) const override;
    float InverseMap(float y) const override;
};

// Envelope times in ms over a fixed 21-point table ("EnveloppeTime"): 11 ms .. 40 s.
// The inverse interpolates the table backwards.
class EnveloppeTimeMapping : public IPotardMapping
{
public:
    explicit EnveloppeTimeMapping(const std::string& tag);
    float Map(float x) const override;
    float InverseMap(float y) const override;
};

// Mixer times in ms over a fixed 10-point table ("MixerTime"): 0 .. 40525 ms.
class MixerTimeMapping : public IPotardMapping
{
public:
    explicit MixerTimeMapping(const std::string& tag);
    float Map(float x) const override;
    float InverseMap(float y) const override;
};

}  // namespace MappingTools
}  // namespace Meridane
