#pragma once
// FunctionGenerator: the "function-generator" action, a modulation source living in the editor.
// Every increment time it computes the next value of a periodic function between two bounds and
// sets its first parameter to it; a second parameter, when bound, sets the period.
//
//   <function-generator title="Wobble" param="LFO_DEPTH" function-type="sine"
//                       increment-time="20" function-time="1000" min-val="0.2" max-val="0.8"/>
//
// Attributes: "increment-time" and "function-time" (ms, decimal, required; the increment must be
// above 0 and below half the function time), "function-type" (required: "square", "linear",
// "exponential", "sine", "cosine", "random", "pure-sine", "pure-cosine"), "reverse" ("0" or "1":
// ramps run downwards and start at the upper bound), "max-time" (the period while the second
// parameter is at 0, default 10000), "min-val" with its required "max-val" (default 0 and 1,
// held to 0..1). With a second parameter at v the period is
// (max time - increment) x (1 - v) + increment; a period of a single step degrades to square.
//
// The first period computes the values for steps 0 .. N (N = period / increment), every later
// one starts with a new-period tick (square flips, sine restarts at the middle, the rest at
// their starting bound) followed by steps 1 .. N. Pure sine and pure cosine swing around 0, not
// around the middle of the range.
//
// The timer starts with the object and ticks until it is destroyed with the interface; tests
// call timerCallback directly. Message thread only.

#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"
#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "basictools/xml/XmlTools.h"

#include <juce_events/juce_events.h>

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

struct FunctionGeneratorAttributes
{
    int mFunctionTime = 0;
    int mIncrementTime = 0;
    int mMaxTime = 10000;
    int mFunctionType = 0;
    bool mReverse = false;
    float mLowerBound = 0.0f;
    float mUpperBound = 1.0f;
};

class FunctionGenerator : public IViewControlled,
                          public ISmartComponentListener,
                          public Slots,
                          public juce::Timer
{
public:
    enum FunctionType
    {
        kSquare = 0,
        kLinear = 1,
        kExponential = 2,
        kSine = 3,
        kCosine = 4,
        kPureSine = 5,
        kPureCosine = 6,
        kRandom = 7,
    };

    // Reads the parameter attributes and the generator's; the builder owns the result.
    static FunctionGenerator* Create(XmlNode* node, const std::string& name,
                                     UIBuilderContext& context);
    // Throws "Attribute (" + name + ") required not defined", "Invalid increment time for this
    // action", "Invalid function type : " + name, "Invalid range : min is higher than max".
    static FunctionGeneratorAttributes GetFunctionGeneratorAttributes(const XmlNode* node);
    // The type of a "function-type" name; -1 for any other text.
    static int GetFunctionType(const std::string& name);

    // Throws "Too many parameters attached to this function, only 2 parameters can be used"
    // beyond two ids, and the binding's errors. Starts the timer.
    FunctionGenerator(const std::string& name, const FunctionGeneratorAttributes& attributes,
                      IParameterControllerGenerator* generator, const std::vector<ParamId>& ids);
    ~FunctionGenerator() override;

    // Parameter changes reach the generator only through its own reads.
    void UpdateViewFromModel(ParamId) override {}
    void OnParamAttached(ParamId, float) override {}
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}

    // One tick: the period from the second parameter, then the next value to the first.
    void timerCallback() override;

    float GetValue() const { return mValue; }
    int GetFunctionTime() const { return mFunctionTime; }
    int GetStepsPerPeriod() const { return mStepsPerPeriod; }
    int GetCurrentFunctionType() const { return mFunctionType; }

private:
    // The period from the second parameter's value.
    int FunctionTimeFromSecondParameter();
    void UpdateFunctionTime();
    void StartPeriod();
    void ComputeValue();

    float mValue = 0.0f;
    int mCounter = 0;
    int mIncrementTime;
    int mFunctionTime;
    int mMaxTime;
    bool mReverse;
    float mLowerBound;
    float mUpperBound;
    int mStepsPerPeriod = 0;
    int mFunctionType;
    int mConfiguredType;
    std::vector<ParamId> mParamIds;
};

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
