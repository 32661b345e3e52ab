#pragma once
// "animated-layout": a Layout (Layout.h) whose items slide to their new places instead of
// jumping there, and "component-animator": items that slide, on the slot "animate", between
// two places given as fractions of the container or back into a packed row.
//
//   <animated-layout title="Fold" component="Panel" horizontal="0">
//     <smartcomponent title="Header"/>
//     <smartcomponent title="Details" time-ms="300" nb-step="10"/>
//   </animated-layout>
//
//   <component-animator title="Drawer" component="Panel" horizontal="1">
//     <smartcomponent title="Sheet" time-ms="250" nb-step="10" initial-pos-x="0"
//                     final-pos-x="0.5"/>
//   </component-animator>
//
// A move is linear in time over the animation time ("time-ms", default 500; "nb-step" only
// sets the timer's interval once a move has run). "time-ms" and "nb-step" of 0 (or below) are
// refused with CException. The first item, an item not shown and everything while the
// description is initialised are placed at once. A container that grows takes its size at
// once; one that shrinks keeps its size until the last move ends. With a tabbed group, hiding a
// shown item is held back until the moves end.
//
// The timer runs only while something moves; the moves read MotionEnvironment's clock, and
// "shown" is its ShownTest (tests set both and call timerCallback themselves).
//
// Message thread only.

#include "jucemeridanelib/widgets/Motion.h"
#include "jucemeridanelib/widgets/layout/Layout.h"

#include <map>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class AnimatedLayout : public Layout, public juce::Timer
{
public:
    static constexpr int kDefaultTimeMs = 500;
    static constexpr int kDefaultStepCount = 10;

    AnimatedLayout(const std::string& name, const LayoutAttributes& attributes);
    ~AnimatedLayout() override;

    static AnimatedLayout* Create(XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder);
    // Sets the timing of the whole layout when one of its items is named `title`. Throws
    // CException when either value is not above 0.
    void SetAnimationTiming(const std::string& title, int timeMs, int stepCount);

    void ResizeLayout(DeclarativeUI::SmartComponent* reference) override;
    void SetItemBounds(LayoutItem& item, int x, int y, int w, int h) override;
    void SetLayoutSize(int w, int h) override;
    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component,
                                            bool visible) override;
    void timerCallback() override;

    void SetMotionEnvironment(MotionEnvironment environment) { mMotion = std::move(environment); }
    int GetAnimationTime() const { return mAnimationTime; }
    int GetStepCount() const { return mStepCount; }
    bool IsMoving() const { return !mMoves.empty(); }

protected:
    void StartMove(int itemIndex, juce::Point<int> from, juce::Point<int> to);
    void AnimateStep(MoveAnimation& move, std::int64_t now);
    // Ends the moves: the pending size and the held-back hidings take effect.
    void FinishMoves();
    void ApplyPendingSize();
    // The placement passes shared with ComponentAnimator::AnimateLayout: relative bounds, the
    // container's size, then `place` for each item at its position along the axis.
    template <typename Place>
    void PlaceAlongAxis(int w, int h, const char* function, Place&& place);

    MotionEnvironment mMotion;
    int mPendingWidth = -1;
    int mPendingHeight = -1;
    int mAnimationTime = kDefaultTimeMs;
    int mStepCount = kDefaultStepCount;
    std::vector<MoveAnimation> mMoves;
};

class ComponentAnimator : public AnimatedLayout
{
public:
    // Fractions of the container's width (x) and height (y).
    struct ItemPositions
    {
        float mInitialX = 0.0f;
        float mInitialY = 0.0f;
        float mFinalX = 0.0f;
        float mFinalY = 0.0f;
    };

    ComponentAnimator(const std::string& name, const LayoutAttributes& attributes);

    static ComponentAnimator* Create(XmlNode* node, const std::string& name,
                                     DeclarativeUI::UIBuilder& builder);
    void SetItemAnimation(const std::string& title, int timeMs, int stepCount,
                          const ItemPositions& positions);

    void ResizeItems(bool) override {}
    void ResizeLayout(DeclarativeUI::SmartComponent*) override {}
    int GetLayoutHeight() override;
    int GetLayoutWidth() override;
    void SetItemBounds(LayoutItem& item, int x, int y, int w, int h) override;

    // The slot "animate".
    void AnimateLayout(DeclarativeUI::SmartComponent* reference);
    void AnimateItem(LayoutItem& item, int x, int y, int w, int h);

private:
    std::map<std::string, ItemPositions> mItemPositions;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
