/*
 * Moves components through lists of steps, each going from one rectangle to another in its own
 * time and with its own easing. Create reads the steps into mSteps; the "animate" slot starts a
 * run per component in mRuns, and the timer advances the runs until all have finished. Rectangles
 * are stored as fractions of the root component and turned into pixels when a step starts, so a
 * resized root takes effect from the next step on. In jump mode the components go straight to
 * their end position without a run.
 */
#include "jucemeridanelib/widgets/layout/MultipleStepComponentAnimator.h"

#include "jucemeridanelib/widgets/layout/Easing.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IParameterController.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "basictools/CException.h"
#include "basictools/expression/ArithmeticExpression.h"

#include <algorithm>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

// Ties the optional parameter to the jump mode: an update of the parameter's view passes its value
// on to the owner. The owner holds this object in mBinding, so the reference stays valid.
class MultipleStepComponentAnimator::JumpBinding : public DeclarativeUI::IViewControlled
{
public:
    JumpBinding(MultipleStepComponentAnimator& owner,
                DeclarativeUI::IParameterControllerGenerator* generator, ParamId id)
        : IViewControlled(generator, id, nullptr), mOwner(owner)
    {
    }
    void UpdateViewFromModel(ParamId id) override
    {
        mOwner.UpdateJumpMode(GetParameterController(id)->GetValue());
    }

private:
    MultipleStepComponentAnimator& mOwner;
};

namespace {

std::string Name(const XmlNode* node)
{
    // The size is passed along so that the text does not have to end in a zero byte.
    return std::string(node->name(), node->name_size());
}

// Turns fractions of the root into pixels: x 0.25 in a root 400 wide gives 100.
juce::Rectangle<float> Scaled(const juce::Rectangle<float>& fractions, float w, float h)
{
    return {fractions.getX() * w, fractions.getY() * h, fractions.getWidth() * w,
            fractions.getHeight() * h};
}

// Cuts toward zero instead of rounding, as Interpolate does with its end points, so jumping and
// animating end on the same pixels.
juce::Rectangle<int> Truncated(const juce::Rectangle<float>& r)
{
    return {static_cast<int>(r.getX()), static_cast<int>(r.getY()), static_cast<int>(r.getWidth()),
            static_cast<int>(r.getHeight())};
}

// Ease(t) of the way from `from` to `to` (both truncated), never past `to`.
int Interpolate(int time, double elapsed, float from, float to, int easing)
{
    // Example with linear easing: time 200, elapsed 50, from 10 to 110 gives t = 0.25 and 0.25 *
    // 100 + 10 = 35. `time` must not be 0; Create refuses such steps. `elapsed` may exceed `time`,
    // which is why the result is limited.
    const int a = static_cast<int>(from);
    const int b = static_cast<int>(to);
    const float t = static_cast<float>(elapsed) / static_cast<float>(time);
    return NotBeyond(static_cast<int>(Ease(easing, t) * static_cast<float>(b - a) +
                                      static_cast<float>(a)),
                     a, b);
}

}  // namespace

// Builds the animator from the description and throws on unknown nodes, unknown components and
// step times below 1. The root found here is the one the step fractions refer to.
MultipleStepComponentAnimator* MultipleStepComponentAnimator::Create(XmlNode* node,
                                                                     const std::string& name,
                                                                     UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    SmartComponent* root = builder.GetRootComponent();
    if (const XmlAttribute* component = node->first_attribute("component"))
    {
        const std::string wanted = AttributeValue(*component);
        root = root == nullptr ? nullptr : root->FindChildComponent(wanted, true, -1);
        if (root == nullptr)
            THROW_CEXCEPTION("The Animator root component " + wanted + " has not been found.");
    }
    // The parameter is optional.
    const ParamId paramId = node->first_attribute("param") == nullptr
                                ? kNoParamId
                                : DeclarativeUI::GetParametersAttributes(node, name, context).mId;
    // Held by a unique_ptr until the end, so an exception from a faulty step frees the half-built
    // animator.
    auto animator =
        std::make_unique<MultipleStepComponentAnimator>(name, root,
                                                        context.mParamControllerGenerator, paramId);
    // Values may be arithmetic expressions using the description's constants. A missing attribute
    // counts as 0.
    auto fraction = [&](const XmlNode* step, const char* attribute) {
        const XmlAttribute* found = step->first_attribute(attribute);
        return found == nullptr
                   ? 0.0f
                   : static_cast<float>(ArithmeticExpression::evaluate(AttributeValue(*found),
                                                                       context.mConstants));
    };
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (Name(child) != "smartcomponent")
            throw CException("[MultipleStepComponentAnimator] Unknown node " + Name(child),
                             "Meridane::JuceMeridaneLib::MultipleStepComponentAnimator::Create", 0);
        const XmlAttribute* title = child->first_attribute("title");
        for (XmlNode* stepNode = child->first_node("step"); stepNode != nullptr;
             stepNode = stepNode->next_sibling("step"))
        {
            AnimationStep step;
            const XmlAttribute* time = stepNode->first_attribute("time-ms");
            // The time is cut to whole milliseconds for the check below, so 0.5 is refused just
            // like 0.
            if (time != nullptr)
                step.mTime = std::stof(AttributeValue(*time));
            if (const XmlAttribute* easing = stepNode->first_attribute("easing"))
                step.mEasing = GetEasingType(AttributeValue(*easing));
            step.mInitial = {fraction(stepNode, "initial-pos-x"),
                             fraction(stepNode, "initial-pos-y"),
                             fraction(stepNode, "initial-width"),
                             fraction(stepNode, "initial-height")};
            step.mFinal = {fraction(stepNode, "final-pos-x"), fraction(stepNode, "final-pos-y"),
                           fraction(stepNode, "final-width"), fraction(stepNode, "final-height")};
            if (const XmlAttribute* toFront = stepNode->first_attribute("to-front"))
                step.mToFront = GetBoolAttribute(toFront, Name(stepNode));
            if (const XmlAttribute* image = stepNode->first_attribute("draw-as-image"))
                step.mDrawAsImage =
                    ParseBoolAttributeValue(AttributeValue(*image), name, "draw-as-image");
            // A step without a time, or under an element without a title, is dropped without an
            // error. Its other attributes have been read by then, so a malformed one can still
            // throw.
            if (title == nullptr || time == nullptr)
                continue;
            // The interpolation divides by the step's time.
            if (static_cast<int>(step.mTime) <= 0)
                THROW_CEXCEPTION("[MultipleStepComponentAnimator] " + name +
                                 ": a step's \"time-ms\" must be at least 1");
            const std::string wanted =
                DeclarativeUI::ReplaceStringConstants(AttributeValue(*title),
                                                      context.mStringConstants);
            // Looked up from the builder's root, not from the "component" root, so an animated
            // component may sit outside the latter.
            SmartComponent* component =
                builder.GetRootComponent() == nullptr
                    ? nullptr
                    : builder.GetRootComponent()->FindChildComponent(wanted, true, -1);
            if (component == nullptr)
                throw CException("[MultipleStepComponentAnimator] Unknown component " + wanted,
                                 "Meridane::JuceMeridaneLib::MultipleStepComponentAnimator::Create",
                                 0);
            animator->AddStep(component, step);
        }
    }
    // Ownership passes to the caller.
    return animator.release();
}

MultipleStepComponentAnimator::MultipleStepComponentAnimator(
    const std::string& name, SmartComponent* root,
    DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId)
    : ISmartComponentListener(name), mRoot(root)
{
    // Without a parameter there is no binding, and the jump mode keeps its initial value.
    if (paramId != kNoParamId)
        mBinding = std::make_unique<JumpBinding>(*this, generator, paramId);
    RegisterSignal("mscompanim_isrunning", DeclarativeUI::e_void_int, &mIsRunning);
    RegisterSlot<void(int)>("animate", DeclarativeUI::e_void_int,
                            [this](int direction) { Animate(direction); });
}

MultipleStepComponentAnimator::~MultipleStepComponentAnimator()
{
    // Stopped first, so that no tick works on steps and runs that are being torn down.
    stopTimer();
    DisconnectIncomingConnections();
    for (auto& [component, steps] : mSteps)
        component->RemoveListener(this);
}

// Steps play in the order they are added. The component is listened to once, at its first step,
// matching the single RemoveListener in the destructor. A component therefore has at least one
// step in mSteps, which StartAnimation relies on for front() and back().
void MultipleStepComponentAnimator::AddStep(SmartComponent* component, const AnimationStep& step)
{
    auto& steps = mSteps[component];
    if (steps.empty())
        component->AddListener(this);
    steps.push_back(step);
}

// Drops the component's run and steps, so neither the timer nor the destructor reaches it again.
// Losing the root makes later Animate calls do nothing.
void MultipleStepComponentAnimator::onSmartComponentDeleted(SmartComponent* component)
{
    mRuns.erase(component);
    mSteps.erase(component);
    if (component == mRoot)
        mRoot = nullptr;
}

// Any value above 0 switches jumping on: 0.3 does, while 0 and negative values do not.
void MultipleStepComponentAnimator::UpdateJumpMode(float value)
{
    mJumpMode = std::clamp(value, 0.0f, 1.0f) > 0.0f;
}

// Direction 1 plays the steps forward, 0 backward. The direct call of timerCallback draws the
// first frame at once instead of one timer interval later.
void MultipleStepComponentAnimator::Animate(int direction)
{
    if (mRoot == nullptr)
        return;
    stopTimer();
    for (auto& [component, steps] : mSteps)
        StartAnimation(component, direction);
    timerCallback();
}

// Needs a root. The second call places the component relative to the root, which need not be its
// direct parent.
void MultipleStepComponentAnimator::ApplyBounds(SmartComponent& component,
                                                juce::Rectangle<int> bounds)
{
    component.setBounds(bounds);
    mRoot->SetChildRelativeBounds(&component, bounds.getX(), bounds.getY(), bounds.getWidth(),
                                  bounds.getHeight());
}

// Chooses between jumping, starting a new run and turning a current one around.
void MultipleStepComponentAnimator::StartAnimation(SmartComponent* component, int direction)
{
    const std::vector<AnimationStep>& steps = mSteps[component];
    const float w = static_cast<float>(mRoot->getWidth());
    const float h = static_cast<float>(mRoot->getHeight());
    if (mJumpMode)
    {
        // Only the outermost step matters when jumping: forward ends at the last step's final
        // rectangle, backward at the first step's initial one.
        const AnimationStep& step = direction != 0 ? steps.back() : steps.front();
        if (step.mToFront)
            component->toFront(false);
        ApplyBounds(*component,
                    Truncated(Scaled(direction != 0 ? step.mFinal : step.mInitial, w, h)));
        return;
    }
    const auto run = mRuns.find(component);
    if (run == mRuns.end())
    {
        if (steps.front().mDrawAsImage)
            component->SetDrawAsImage(true);
        // Starts one place outside the list, because StartStep moves on before it reads. With
        // three steps, forward goes from -1 to 0 and backward from 3 to 2.
        StartStep(component, direction, direction != 0 ? -1 : static_cast<int>(steps.size()));
        return;
    }
    // A call during a running step turns it around whatever `direction` says. Ends are swapped and
    // the time is mirrored so the motion continues from where it is: at 50 of 200 ms on a linear
    // way from 0 to 100 the value is 25, and reversed it is at 150 of 200 on the way from 100 to
    // 0, again 25. A finished run still waiting for the others is left alone.
    if (run->second.mRunning)
    {
        StepRun& reversed = run->second;
        reversed.mDirection = 1 - reversed.mDirection;
        std::swap(reversed.mFrom, reversed.mTo);
        reversed.mElapsed = reversed.mTime - reversed.mElapsed;
    }
}

// Loads the neighbour of currentIndex in the given direction into the component's run, or closes
// the run when there is none.
void MultipleStepComponentAnimator::StartStep(SmartComponent* component, int direction,
                                              int currentIndex)
{
    const std::vector<AnimationStep>& steps = mSteps[component];
    const int next = direction == 1 ? currentIndex + 1 : currentIndex - 1;
    // Creates the entry on the first step. When called during a timer tick the entry already
    // exists, so the loop over mRuns does not gain an element.
    StepRun& run = mRuns[component];
    run.mDirection = direction;
    if (next >= 0 && next < static_cast<int>(steps.size()))
    {
        const AnimationStep& step = steps[static_cast<std::size_t>(next)];
        const float w = static_cast<float>(mRoot->getWidth());
        const float h = static_cast<float>(mRoot->getHeight());
        const bool forward = direction != 0;
        run.mStepIndex = next;
        run.mFrom = Scaled(forward ? step.mInitial : step.mFinal, w, h);
        run.mTo = Scaled(forward ? step.mFinal : step.mInitial, w, h);
        run.mTime = step.mTime;
        run.mEasing = step.mEasing;
        // Zero means "no tick yet"; timerCallback then takes the current time, and the step begins
        // with nothing elapsed. Time by which the previous step overran is not carried over.
        run.mLastTick = 0;
        run.mElapsed = 0.0;
        run.mRunning = true;
        if (step.mToFront)
            component->toFront(false);
        return;
    }
    // The closed run stays in mRuns with mRunning false until every run has ended. Drawing as an
    // image, switched on by StartAnimation from the first step's setting, is switched off by the
    // same setting.
    run.mFrom = {-1.0f, -1.0f, -1.0f, -1.0f};
    run.mTo = run.mFrom;
    run.mTime = 0.0f;
    run.mEasing = 0;
    run.mElapsed = 0.0;
    run.mRunning = false;
    if (!steps.empty() && steps.front().mDrawAsImage)
        component->SetDrawAsImage(false);
}

// Adds the time since the last tick, places the component and moves on once the step's time is
// over.
void MultipleStepComponentAnimator::AnimateStep(SmartComponent* component, StepRun& run,
                                                std::int64_t now)
{
    run.mElapsed += ElapsedMilliseconds(run.mLastTick, now);
    run.mLastTick = now;
    if (run.mFrom.getX() != run.mTo.getX() || run.mFrom.getY() != run.mTo.getY())
    {
        const int time = static_cast<int>(run.mTime);
        const int height = Interpolate(time, run.mElapsed, run.mFrom.getHeight(),
                                       run.mTo.getHeight(), run.mEasing);
        const int width =
            Interpolate(time, run.mElapsed, run.mFrom.getWidth(), run.mTo.getWidth(), run.mEasing);
        const int y =
            Interpolate(time, run.mElapsed, run.mFrom.getY(), run.mTo.getY(), run.mEasing);
        const int x =
            Interpolate(time, run.mElapsed, run.mFrom.getX(), run.mTo.getX(), run.mEasing);
        ApplyBounds(*component, {x, y, width, height});
        component->repaint();
    }
    // Checked after placing, because StartStep overwrites the rectangles of this same run. A tick
    // exactly at the step's time still belongs to the step; the change comes on a later one.
    if (run.mElapsed > run.mTime)
        StartStep(component, run.mDirection, run.mStepIndex);
}

// Advances every run by one tick, all with the same `now`, so that components starting together
// stay in step. Also called directly by Animate.
void MultipleStepComponentAnimator::timerCallback()
{
    if (mRuns.empty())
        return;
    const std::int64_t now = mMotion.mNow();
    bool anyRunning = false;
    for (auto& [component, run] : mRuns)
    {
        if (run.mRunning)
        {
            if (run.mLastTick == 0)
                run.mLastTick = now;
            AnimateStep(component, run, now);
            // Keeps the ticks coming while something moves. The signal is sent for each running
            // component on each tick, so receivers must accept repeated values of 1.
            startTimer(kTickMs);
            mIsRunning(1);
        }
        // Read after AnimateStep, which may just have closed the run.
        anyRunning = anyRunning || run.mRunning;
    }
    if (anyRunning)
        return;
    // The runs are cleared only when all have ended, which lets the next Animate start afresh.
    // Clearing and stopping come before the signal, so a receiver that starts a new animation in
    // response finds no old state.
    mRuns.clear();
    stopTimer();
    mIsRunning(0);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
