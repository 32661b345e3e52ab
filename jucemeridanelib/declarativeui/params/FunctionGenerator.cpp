/*
 * Drives a bound parameter with a repeating wave, one value per timer tick. Create turns an XML
 * node into checked attributes and parameter ids; the constructor derives the number of steps in a
 * period from them and starts the timer. Each tick either begins a new period or computes the
 * value at the current phase, then sends it to the first parameter. A second bound parameter, when
 * there is one, sets the period's length and is read again on each tick, before the value is
 * computed. The current value, the counter and the step count carry the wave from one tick to the
 * next.
 */
#include "jucemeridanelib/declarativeui/params/FunctionGenerator.h"

#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "basictools/CException.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

// 2 pi in single precision.
constexpr float kTwoPi = 6.2831855f;

// Callers dereference the result at once, so they rely on CheckRequiredAttribute not returning for
// a null attribute.
const XmlAttribute* Required(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    CheckRequiredAttribute(attribute, __FILE__, __LINE__, name);
    return attribute;
}

}  // namespace

// The name must match exactly, case included. The -1 for an unknown name needs the type constants
// to be non-negative, since the caller tests for a value below zero.
int FunctionGenerator::GetFunctionType(const std::string& name)
{
    static const struct
    {
        const char* mName;
        int mType;
    } kTypes[] = {{"square", kSquare},           {"linear", kLinear},
                  {"exponential", kExponential}, {"sine", kSine},
                  {"cosine", kCosine},           {"random", kRandom},
                  {"pure-sine", kPureSine},      {"pure-cosine", kPureCosine}};
    for (const auto& type : kTypes)
        if (name == type.mName)
            return type.mType;
    return -1;
}

// The increment must be below half the function time in whole numbers: with a function-time of
// 100, 1 to 49 pass. A period read from the XML therefore has at least two steps.
FunctionGeneratorAttributes FunctionGenerator::GetFunctionGeneratorAttributes(const XmlNode* node)
{
    FunctionGeneratorAttributes attributes;
    attributes.mIncrementTime = ParseStrictInt(AttributeValue(*Required(node, "increment-time")));
    attributes.mFunctionTime = ParseStrictInt(AttributeValue(*Required(node, "function-time")));
    // A step of 0 ms or less would divide the period by zero.
    if (attributes.mIncrementTime <= 0 || attributes.mIncrementTime >= attributes.mFunctionTime / 2)
        THROW_CEXCEPTION("Invalid increment time for this action");
    const std::string type = AttributeValue(*Required(node, "function-type"));
    attributes.mFunctionType = GetFunctionType(type);
    if (attributes.mFunctionType < 0)
        THROW_CEXCEPTION("Invalid function type : " + type);
    if (const XmlAttribute* reverse = node->first_attribute("reverse"))
        attributes.mReverse =
            GetBoolAttribute(reverse, std::string(node->name(), node->name_size()));
    if (const XmlAttribute* maxTime = node->first_attribute("max-time"))
        attributes.mMaxTime = ParseStrictInt(AttributeValue(*maxTime));
    // max-val is read only when min-val is there, and is then required. A range of -0.5 to 2 is
    // narrowed to 0 to 1.
    if (const XmlAttribute* minValue = node->first_attribute("min-val"))
    {
        const float min = ParseLenientReal(AttributeValue(*minValue));
        const float max = ParseLenientReal(AttributeValue(*Required(node, "max-val")));
        if (max < min)
            THROW_CEXCEPTION("Invalid range : min is higher than max");
        attributes.mLowerBound = std::max(min, 0.0f);
        attributes.mUpperBound = std::min(max, 1.0f);
    }
    return attributes;
}

FunctionGenerator* FunctionGenerator::Create(XmlNode* node, const std::string& name,
                                             UIBuilderContext& context)
{
    const std::vector<ParamId> ids = BoundIds(GetParametersAttributes(node, name, context));
    return new FunctionGenerator(name, GetFunctionGeneratorAttributes(node),
                                 context.mParamControllerGenerator, ids);
}

FunctionGenerator::FunctionGenerator(const std::string& name,
                                     const FunctionGeneratorAttributes& attributes,
                                     IParameterControllerGenerator* generator,
                                     const std::vector<ParamId>& ids)
    : IViewControlled(generator, ids, nullptr),
      ISmartComponentListener(name),
      mIncrementTime(attributes.mIncrementTime),
      mFunctionTime(attributes.mFunctionTime),
      mMaxTime(attributes.mMaxTime),
      mReverse(attributes.mReverse),
      mLowerBound(attributes.mLowerBound),
      mUpperBound(attributes.mUpperBound),
      mFunctionType(attributes.mFunctionType),
      mConfiguredType(attributes.mFunctionType),
      mParamIds(ids)
{
    if (mParamIds.size() > 2)
        THROW_CEXCEPTION(
            "Too many parameters attached to this function, only 2 parameters can be used");
    if (mParamIds.size() == 2)
        mFunctionTime = FunctionTimeFromSecondParameter();
    mValue = mReverse ? mUpperBound : mLowerBound;
    mStepsPerPeriod = mFunctionTime / mIncrementTime;
    // Started last, once the checks that can throw have passed and the fields the callback reads
    // are set.
    startTimer(mIncrementTime);
}

FunctionGenerator::~FunctionGenerator()
{
    // Stopped first, so that no tick reaches a partly destroyed object.
    stopTimer();
    DisconnectIncomingConnections();
}

// A higher parameter value gives a shorter period: 0 gives mMaxTime, 1 gives mIncrementTime. With
// 1000 and 10, a value of 0.5 gives 990 * 0.5 + 10 = 505 ms.
int FunctionGenerator::FunctionTimeFromSecondParameter()
{
    const float v = GetParameterController(mParamIds[1])->GetValue();
    return static_cast<int>(static_cast<float>(mMaxTime - mIncrementTime) * (1.0f - v) +
                            static_cast<float>(mIncrementTime));
}

void FunctionGenerator::UpdateFunctionTime()
{
    mFunctionTime = FunctionTimeFromSecondParameter();
    mStepsPerPeriod = mFunctionTime / mIncrementTime;
    // One step or none leaves no room for a curve, so the value flips between the bounds instead.
    // mConfiguredType keeps the chosen shape, which returns when the period grows.
    mFunctionType = mStepsPerPeriod > 1 ? mConfiguredType : kSquare;
}

void FunctionGenerator::timerCallback()
{
    // The message loop's boundary: a parameter that refuses the value is logged, not thrown.
    try
    {
        if (mParamIds.size() == 2)
            UpdateFunctionTime();
        // With 10 steps, the tick that starts a period leaves the counter at 1, the next ten
        // compute phases 0.1 to 1.0, and the one after starts again: 11 ticks in all.
        if (mCounter > mStepsPerPeriod)
            StartPeriod();
        else
            ComputeValue();
        // Advanced before the value is sent, so a parameter that throws does not hold the wave at
        // one step.
        ++mCounter;
        SetParamValue(mParamIds[0], mValue, true);
    }
    catch (const std::exception& error)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "Function generator ", GetListenerName(), ": ",
                        error.what());
    }
}

// Sine starts midway because sin(0) is 0, and cosine at the upper bound because cos(0) is 1;
// mReverse changes neither.
void FunctionGenerator::StartPeriod()
{
    mCounter = 0;
    if (mFunctionType == kSquare)
        mValue = mValue == mLowerBound ? mUpperBound : mLowerBound;
    else if (mFunctionType == kSine)
        mValue = mLowerBound + (mUpperBound - mLowerBound) * 0.5f;
    else if (mFunctionType == kCosine || mReverse)
        mValue = mUpperBound;
    else
        mValue = mLowerBound;
}

void FunctionGenerator::ComputeValue()
{
    const float lo = mLowerBound;
    const float hi = mUpperBound;
    const float phase = mStepsPerPeriod > 0
                            ? static_cast<float>(mCounter) / static_cast<float>(mStepsPerPeriod)
                            : 0.0f;
    switch (mFunctionType)
    {
    case kSquare:
        // Flips on each tick, whatever the period. A value between the bounds, left by a curve
        // that has just become square, goes to the lower bound first.
        mValue = mValue != lo ? lo : hi;
        break;
    case kLinear:
        // With bounds 0.2 and 0.8, phase 0.25 gives 0.35, or 0.65 in reverse.
        mValue = mReverse ? hi - phase * (hi - lo) : phase * (hi - lo) + lo;
        break;
    case kExponential:
    {
        // The decay ends at exp(-5), about 0.007, so the curve stops just short of its far bound.
        // With bounds 0 and 1, phase 0.5 gives about 0.918, or 0.082 in reverse.
        const float e = std::exp(-5.0f * phase);
        mValue = mReverse ? e * (hi - lo) + lo : (1.0f - e) * (hi - lo) + lo;
        mValue = std::clamp(mValue, lo, hi);
        break;
    }
    case kSine:
        // Scaled to swing between the bounds: with 0.2 and 0.8, phase 0.25 gives (0.6 + 1.0) * 0.5
        // = 0.8.
        mValue = (std::sin(kTwoPi * phase) * (hi - lo) + (hi + lo)) * 0.5f;
        break;
    case kCosine:
        mValue = (std::cos(kTwoPi * phase) * (hi - lo) + (hi + lo)) * 0.5f;
        break;
    case kPureSine:
        // Centred on zero, not between the bounds: with 0 and 1, phase 0.75 gives -1.
        mValue = std::sin(kTwoPi * phase) * (hi - lo);
        break;
    case kPureCosine:
        mValue = std::cos(kTwoPi * phase) * (hi - lo);
        break;
    case kRandom:
        mValue = juce::Random::getSystemRandom().nextFloat() * (hi - lo) + lo;
        break;
    default:
        break;
    }
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
