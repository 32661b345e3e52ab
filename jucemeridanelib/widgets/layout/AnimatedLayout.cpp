/*
 * Packs a container's items along one axis and turns changes of place into timed slides.
 * PlaceAlongAxis walks the items and hands each target to a callable: the plain layout passes it
 * to SetItemBounds, the animator to AnimateItem. Either may call StartMove, which adds to mMoves
 * and starts the timer; timerCallback advances the list by the clock and ends in FinishMoves. A
 * waiting container size (-1 for none) and each item's mVisible carry what was held back
 * meanwhile. The timing must be above 0 before a move runs, since the steps divide by it.
 */
#include "jucemeridanelib/widgets/layout/AnimatedLayout.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/log/CLog.h"
#include "basictools/log/LogCategories.h"

#include <cstdlib>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

namespace {

constexpr const char* kToolbarFile = "toolbarfile";

std::string Name(const XmlNode* node)
{
    return std::string(node->name(), node->name_size());
}

// The timing attributes of an item: true when "title", "time-ms" and "nb-step" are all there.
bool ReadTiming(const XmlNode* item, std::string& title, int& timeMs, int& stepCount)
{
    const XmlAttribute* titleAttribute = item->first_attribute("title");
    const XmlAttribute* time = item->first_attribute("time-ms");
    const XmlAttribute* steps = item->first_attribute("nb-step");
    if (titleAttribute == nullptr || time == nullptr || steps == nullptr)
        return false;
    title = AttributeValue(*titleAttribute);
    timeMs = std::stoi(AttributeValue(*time));
    stepCount = std::stoi(AttributeValue(*steps));
    return true;
}

}  // namespace

AnimatedLayout::AnimatedLayout(const std::string& name, const LayoutAttributes& attributes)
    : Layout(name, attributes)
{
}

AnimatedLayout::~AnimatedLayout()
{
    stopTimer();
    mMoves.clear();
}

AnimatedLayout* AnimatedLayout::Create(XmlNode* node, const std::string& name, UIBuilder& builder)
{
    // The unique_ptr frees the half-built layout if a later child throws; the caller gets the
    // finished one as a raw pointer.
    auto layout = std::make_unique<AnimatedLayout>(name, GetLayoutAttribute(node, name, builder));
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (Name(child) != "smartcomponent")
            throw CException("[LAYOUT] Unknown node " + Name(child),
                             "Meridane::JuceMeridaneLib::AnimatedLayout::Create", 0);
        std::string title;
        int timeMs = 0;
        int stepCount = 0;
        if (ReadTiming(child, title, timeMs, stepCount))
            layout->SetAnimationTiming(title, timeMs, stepCount);
    }
    return layout.release();
}

// One timing serves the whole layout, so the last call with a known title wins: items given 300
// and then 800 ms both slide for 800. Values are checked before the title, so a bad pair throws
// even for an unknown one.
void AnimatedLayout::SetAnimationTiming(const std::string& title, int timeMs, int stepCount)
{
    // Both divide: the timer's interval and the moves' progress.
    if (timeMs <= 0 || stepCount <= 0)
        THROW_CEXCEPTION("Layout " + GetListenerName() + ", item " + title +
                         ": \"time-ms\" and \"nb-step\" must be above 0");
    if (GetItemIndex(title) < 0)
        return;
    mAnimationTime = timeMs;
    mStepCount = stepCount;
}

// Needs a container, which both callers check. In a horizontal row, visible widths of 100, 50 and
// 80 are placed at x 0, 100 and 150, each keeping its own y. A hidden item is placed too but adds
// no length, so the next item gets the same position.
template <typename Place>
void AnimatedLayout::PlaceAlongAxis(int w, int h, const char* function, Place&& place)
{
    mContainer->SetSize(w, h);
    int position = 0;
    for (LayoutItem& item : mItems)
    {
        SmartComponent& component = *item.mComponent;
        mContainer->SetChildRelativeBounds(&component, mHorizontal ? position : component.getX(),
                                           mHorizontal ? component.getY() : position,
                                           component.getWidth(), component.getHeight());
        // In this pass just a visible toolbar file component advances the position: with a 30
        // pixel one first in a vertical layout, the items after it get a relative y of 30.
        if (component.mVisible && component.GetComponentName() == kToolbarFile)
            position += Length(component);
    }
    SetLayoutSize(w, h);
    position = 0;
    CLog* log = CSingleton<CLog>::GetInstance();
    for (LayoutItem& item : mItems)
    {
        SmartComponent& component = *item.mComponent;
        place(item, mHorizontal ? position : component.getX(),
              mHorizontal ? component.getY() : position, component.getWidth(),
              component.getHeight());
        if (component.mVisible)
        {
            position += Length(component);
            log->Log(kLogGui, CLog::kInfo, DeclarativeUI::LogLocation{__FILE__, __LINE__, function},
                     mHorizontal ? "update width of layout " : "update height of layout ", position,
                     " by adding component ", component.GetComponentName());
        }
    }
}

void AnimatedLayout::ResizeLayout(SmartComponent*)
{
    if (mContainer == nullptr)
        return;
    const int w = mHorizontal ? GetLayoutWidth() : mContainer->getWidth();
    const int h = mHorizontal ? mContainer->getHeight() : GetLayoutHeight();
    PlaceAlongAxis(w, h, "void Meridane::JuceMeridaneLib::AnimatedLayout::ResizeLayout()",
                   [this](LayoutItem& item, int x, int y, int iw, int ih) {
                       SetItemBounds(item, x, y, iw, ih);
                   });
    // Nothing slides: what waited for the end of the moves happens now.
    if (mMoves.empty())
        FinishMoves();
}

void AnimatedLayout::SetItemBounds(LayoutItem& item, int x, int y, int w, int h)
{
    SmartComponent& component = *item.mComponent;
    if (component.getBounds() == juce::Rectangle<int>(x, y, w, h))
        return;
    const int index = GetItemIndex(component.GetComponentName());
    if (index == 0 || !mMotion.mIsShown(component) || mInitialising)
    {
        component.setBounds(x, y, w, h);
        return;
    }
    // The size changes at once and the position alone slides; setSize keeps the top left corner,
    // so getPosition still gives the starting place.
    component.setSize(w, h);
    StartMove(index, component.getPosition(), {x, y});
}

void AnimatedLayout::StartMove(int itemIndex, juce::Point<int> from, juce::Point<int> to)
{
    // The timer restarts at 1 ms so that the first step comes almost at once. The move's clock
    // starts in timerCallback, so the wait before that step does not count as progress.
    stopTimer();
    MoveAnimation move;
    move.mFromX = from.x;
    move.mFromY = from.y;
    move.mToX = to.x;
    move.mToY = to.y;
    move.mStep = 0;
    move.mItemIndex = itemIndex;
    mMoves.push_back(move);
    startTimer(1);
}

void AnimatedLayout::SetLayoutSize(int w, int h)
{
    // One smaller side holds back both: a 400 x 300 container asked for 500 x 200 stays as it is
    // and both numbers wait. Shrinking early would cut off items still sliding out of the part
    // that goes.
    if (!mInitialising && (w < mContainer->getWidth() || h < mContainer->getHeight()))
    {
        mPendingWidth = w;
        mPendingHeight = h;
        return;
    }
    mContainer->setSize(w, h);
}

bool AnimatedLayout::onSmartComponentVisibilityChanging(SmartComponent* component, bool visible)
{
    if (!mListenComps)
        return true;
    // Without a tabbed group the items are packed again before the change goes through; mVisible,
    // not JUCE's own flag, decides what takes up room.
    if (mTabbedGroup == nullptr)
    {
        ResizeLayout(component);
        return true;
    }
    // Hiding waits for the moves' end (FinishMoves).
    return visible || !component->isVisible();
}

void AnimatedLayout::timerCallback()
{
    if (mMoves.empty())
        return;
    const std::int64_t now = mMotion.mNow();
    bool done = true;
    for (MoveAnimation& move : mMoves)
    {
        if (move.IsFinished())
            continue;
        if (move.mLastTick == 0)
            move.mLastTick = now;
        AnimateStep(move, now);
        done = done && move.IsFinished();
    }
    if (!done)
    {
        // The 1 ms timer from StartMove repeats, so this interval serves when the callback is
        // entered with the timer stopped. The defaults give 500 / 10 = 50 ms.
        if (!isTimerRunning())
            startTimer(mAnimationTime / mStepCount);
        return;
    }
    FinishMoves();
}

void AnimatedLayout::AnimateStep(MoveAnimation& move, std::int64_t now)
{
    if ((move.mFromX == move.mToX && move.mFromY == move.mToY) || move.mItemIndex < 0 ||
        move.mItemIndex >= static_cast<int>(mItems.size()))
    {
        move.Finish();
        return;
    }
    move.mElapsed += ElapsedMilliseconds(move.mLastTick, now);
    move.mLastTick = now;
    // Progress follows the clock, not the count of steps, so late callbacks make bigger jumps but
    // not a slower slide. From x 0 to 200 in 500 ms, 125 ms give t = 0.25 and x = 50. The last
    // step has t above 1, such as 520 / 500 = 1.04 and x = 208, so NotBeyond is handed both ends.
    const double t = move.mElapsed / static_cast<double>(mAnimationTime);
    const int x = NotBeyond(static_cast<int>((move.mToX - move.mFromX) * t + move.mFromX),
                            move.mFromX, move.mToX);
    const int y = NotBeyond(static_cast<int>((move.mToY - move.mFromY) * t + move.mFromY),
                            move.mFromY, move.mToY);
    SmartComponent& component = *mItems[static_cast<std::size_t>(move.mItemIndex)].mComponent;
    component.setTopLeftPosition(x, y);
    component.repaint();
    if (move.mElapsed <= mAnimationTime)
    {
        ++move.mStep;
        return;
    }
    // The first move to run out applies the waiting size; later calls find -1 unless a new size
    // has come in since.
    ApplyPendingSize();
    move.Finish();
}

void AnimatedLayout::ApplyPendingSize()
{
    if (mPendingWidth == -1 || mPendingHeight == -1 || mContainer == nullptr)
        return;
    // Copied and reset before setSize, so a layout pass set off by the resize cannot apply the
    // same size again.
    const int w = mPendingWidth;
    const int h = mPendingHeight;
    mPendingWidth = -1;
    mPendingHeight = -1;
    mContainer->setSize(w, h);
}

void AnimatedLayout::FinishMoves()
{
    // List and timer are cleared before the container is resized, so a move started in response to
    // that resize is not wiped.
    mMoves.clear();
    stopTimer();
    ApplyPendingSize();
    // The qualified call sets JUCE's own flag, passing by an override in SmartComponent, and
    // brings it in line with mVisible.
    for (LayoutItem& item : mItems)
        item.mComponent->juce::Component::setVisible(item.mComponent->mVisible);
}

// ---- ComponentAnimator ---------------------------------------------------------------------

ComponentAnimator::ComponentAnimator(const std::string& name, const LayoutAttributes& attributes)
    : AnimatedLayout(name, attributes)
{
    for (LayoutItem& item : mItems)
        item.mComponent->SetIsResizing(true);
    RegisterSlot<void()>("animate", DeclarativeUI::e_void_void,
                         [this] { AnimateLayout(mContainer); });
}

ComponentAnimator* ComponentAnimator::Create(XmlNode* node, const std::string& name,
                                             UIBuilder& builder)
{
    auto animator =
        std::make_unique<ComponentAnimator>(name, GetLayoutAttribute(node, name, builder));
    const auto& constants = builder.GetContext().mConstants;
    // A missing attribute counts as 0, the left or top edge; a given one may be an expression over
    // the builder's constants.
    auto fraction = [&](const XmlNode* item, const char* attribute) {
        const XmlAttribute* found = item->first_attribute(attribute);
        return found == nullptr
                   ? 0.0f
                   : static_cast<float>(
                         ArithmeticExpression::evaluate(AttributeValue(*found), constants));
    };
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (Name(child) != "smartcomponent")
            throw CException("[ComponentAnimator] Unknown node " + Name(child),
                             "Meridane::JuceMeridaneLib::ComponentAnimator::Create", 0);
        ItemPositions positions;
        positions.mInitialX = fraction(child, "initial-pos-x");
        positions.mInitialY = fraction(child, "initial-pos-y");
        positions.mFinalX = fraction(child, "final-pos-x");
        positions.mFinalY = fraction(child, "final-pos-y");
        std::string title;
        int timeMs = 0;
        int stepCount = 0;
        // Without a complete timing the positions are dropped, and the item slides to its spot in
        // the packed row instead.
        if (ReadTiming(child, title, timeMs, stepCount))
            animator->SetItemAnimation(title, timeMs, stepCount, positions);
    }
    return animator.release();
}

void ComponentAnimator::SetItemAnimation(const std::string& title, int timeMs, int stepCount,
                                         const ItemPositions& positions)
{
    // Comes first so that a refused timing throws before any position is stored; a repeated title
    // replaces its earlier positions.
    SetAnimationTiming(title, timeMs, stepCount);
    if (GetItemIndex(title) >= 0)
        mItemPositions[title] = positions;
}

int ComponentAnimator::GetLayoutHeight()
{
    return mContainer == nullptr ? 0 : mContainer->getHeight();
}

int ComponentAnimator::GetLayoutWidth()
{
    return mContainer == nullptr ? 0 : mContainer->getWidth();
}

void ComponentAnimator::SetItemBounds(LayoutItem& item, int x, int y, int w, int h)
{
    // Goes straight to Layout's placing and skips the slide of AnimatedLayout, since here
    // AnimateItem starts the moves.
    Layout::SetItemBounds(item, x, y, w, h);
}

void ComponentAnimator::AnimateLayout(SmartComponent*)
{
    if (mContainer == nullptr)
        return;
    PlaceAlongAxis(mContainer->getWidth(), mContainer->getHeight(),
                   "void Meridane::JuceMeridaneLib::ComponentAnimator::AnimateLayout()",
                   [this](LayoutItem& item, int x, int y, int w, int h) {
                       AnimateItem(item, x, y, w, h);
                   });
}

void ComponentAnimator::AnimateItem(LayoutItem& item, int x, int y, int w, int h)
{
    SmartComponent& component = *item.mComponent;
    const std::string name = component.GetComponentName();
    const int index = GetItemIndex(name);
    component.setSize(w, h);
    for (MoveAnimation& move : mMoves)
        if (!move.IsFinished() && move.mItemIndex == index)
        {
            // A second trigger during the move sends the item back from where it is.
            std::swap(move.mFromX, move.mToX);
            std::swap(move.mFromY, move.mToY);
            // Mirroring the time keeps the item in place: from 0 to 200 in 500 ms, 125 ms put it
            // at 50. With the ends swapped, 375 ms give t = 0.75 and 200 - 150 = 50 again.
            move.mElapsed = mAnimationTime - move.mElapsed;
            stopTimer();
            startTimer(1);
            return;
        }
    juce::Point<int> from = component.getPosition();
    juce::Point<int> to{x, y};
    const auto positions = mItemPositions.find(name);
    if (positions != mItemPositions.end())
    {
        const float W = static_cast<float>(mContainer->getWidth());
        const float H = static_cast<float>(mContainer->getHeight());
        const juce::Point<int> initial{static_cast<int>(W * positions->second.mInitialX),
                                       static_cast<int>(H * positions->second.mInitialY)};
        const juce::Point<int> final{static_cast<int>(W * positions->second.mFinalX),
                                     static_cast<int>(H * positions->second.mFinalY)};
        // The present place picks the direction, with 10 pixels of slack on each axis. In a
        // container 1000 wide, fractions 0 and 0.5 give x 0 and 500: an item at 4 still counts as
        // at the start and heads for 500, one at 500 goes back to 0.
        const bool awayFromInitial = std::abs(component.getX() - initial.x) > 10 ||
                                     std::abs(component.getY() - initial.y) > 10;
        from = awayFromInitial ? final : initial;
        to = awayFromInitial ? initial : final;
    }
    if (to == component.getPosition())
        return;
    StartMove(index, from, to);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
