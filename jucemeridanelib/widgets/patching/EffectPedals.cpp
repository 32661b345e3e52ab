/*
 * Builds the cable pictures once, then switches them on and off. Create reads the attributes and
 * constructs the widget. UpdateAfterChildrenLoading then sorts the XML children into pedals and
 * effects, adds a piece for each possible cable and turns the slot width into a fraction of the
 * board's width. From then on UpdateViewFromModel works from the parameters' current items: it
 * resolves duplicate effects, places the views, lists the active positions in mChain and shows the
 * cables that join them. ResizeChildren runs it again, and mLoaded holds it back until the pieces
 * exist.
 */
#include "jucemeridanelib/widgets/patching/EffectPedals.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "basictools/log/LogCategories.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::EffectPedals;
namespace Utils = DeclarativeUI::UIBuilderUtils;
using DeclarativeUI::SmartComponent;
constexpr const char* kClassName = "EffectPedals";
constexpr const char kNoStompName[] = "No Stomp Cable";
constexpr const char kNoStompDirectName[] = "No Stomp Direct Cable";

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

EffectPedalsAttributes EffectPedals::GetEffectPedalsAttribute(XmlNode* node,
                                                              DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const XmlNode* style = Utils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                     context.mPredefinedStyles);
    // Looks in the node and in the predefined style, and leaves the target untouched when neither
    // has the attribute. The result lets callers add an extension only to a path that was given,
    // so an absent picture stays an empty string, which the loading code takes as no picture.
    auto path = [&](const char* name, std::string& to) {
        const XmlAttribute* found = Utils::GetAttribute(name, node, style);
        if (found != nullptr)
            to = DeclarativeUI::ReplaceStringConstants(AttributeValue(*found),
                                                       context.mStringConstants);
        return found != nullptr;
    };
    // Numbers start at 1: a base of "out" with a count of 3 gives out1.png, out2.png and out3.png,
    // so index i holds picture i + 1. An absent attribute leaves the list empty.
    auto numbered = [&](const char* name, int count, std::vector<std::string>& to) {
        std::string base;
        if (path(name, base))
            for (int i = 1; i <= count; ++i)
                to.push_back(base + std::to_string(i) + ".png");
    };
    EffectPedalsAttributes attributes;
    if (path(Names::kCableInImgPath, attributes.mInCable))
        attributes.mInCable += "1.png";
    const XmlAttribute* slots = Utils::GetAttribute(Names::kNbSlots, node, style);
    CheckRequiredAttribute(slots, "jucemeridanelib/widgets/EffectPedals", __LINE__,
                           Names::kNbSlots);
    // Read before the numbered lists, whose lengths depend on it.
    attributes.mNbSlots = ParseStrictInt(AttributeValue(*slots));
    const XmlAttribute* width = Utils::GetAttribute(Names::kSlotWidth, node, style);
    CheckRequiredAttribute(width, "jucemeridanelib/widgets/EffectPedals", __LINE__,
                           Names::kSlotWidth);
    attributes.mSlotWidth = Utils::EvaluateInt(AttributeValue(*width), context);
    numbered(Names::kCableOutImgPath, attributes.mNbSlots, attributes.mOutCables);
    numbered(Names::kCableDirectOutImgPath, attributes.mNbSlots, attributes.mDirectOutCables);
    // One fewer than the slots, because links are numbered by distance: among 4 positions the
    // longest link runs from 0 to 3, a distance of 3.
    numbered(Names::kCableLinkImgPath, attributes.mNbSlots - 1, attributes.mLinkCables);
    if (path(Names::kCableNoStompImgPath, attributes.mNoStomp))
        attributes.mNoStomp += ".png";
    if (path(Names::kCableNoStompDirectImgPath, attributes.mNoStompDirect))
        attributes.mNoStompDirect += ".png";
    return attributes;
}

EffectPedals* EffectPedals::Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const EffectPedalsAttributes attributes = GetEffectPedalsAttribute(node, builder);
    // Owned by a unique_ptr until the set-up is done, so an exception on the way frees the widget.
    // The caller then receives the raw pointer.
    auto pedals = std::make_unique<EffectPedals>(name, context.mParamControllerGenerator,
                                                 params.mIds, attributes);
    pedals->InitMidiAssignables(builder.GetMidiAssignmentManager(), pedals.get());
    return pedals.release();
}

// The initialisers run before the size check in the body, so those that index ids test its size
// themselves. The raw no-stomp pointers can be taken from their owners here because the class
// declares the owners first.
EffectPedals::EffectPedals(const std::string& name,
                           DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<ParamId>& ids,
                           const EffectPedalsAttributes& attributes)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mRoutingId(ids.size() > 0 ? ids[0] : 0),
      mPedalId(ids.size() > 1 ? ids[1] : 0),
      mPositions(static_cast<int>(ids.size()) - 1),
      mSlotWidth(static_cast<float>(attributes.mSlotWidth)),
      mAttributes(attributes),
      mOwnedNoStomp(std::make_unique<SmartComponent>(kNoStompName)),
      mOwnedNoStompDirect(std::make_unique<SmartComponent>(kNoStompDirectName)),
      mNoStomp(mOwnedNoStomp.get()),
      mNoStompDirect(mOwnedNoStompDirect.get())
{
    if (ids.size() < 2)
        WIDGET_THROW(kClassName,
                     "Effect Pedals - This component needs a routing and a pedal "
                     "parameter, not " +
                         std::to_string(ids.size()) + " parameters");
    // Chain position p uses the out pictures p + 1: nb-slots must cover every position.
    if (attributes.mNbSlots < mPositions)
        WIDGET_THROW(kClassName, "Effect Pedals - nb-slots " + std::to_string(attributes.mNbSlots) +
                                     " is below the number of chain positions " +
                                     std::to_string(mPositions));
    // Needs the size check above, since begin() + 2 is valid only with two or more ids. Five ids
    // give 4 positions and three slots, which are chain positions 1 to 3.
    mSlotIds.assign(ids.begin() + 2, ids.end());
}

EffectPedals::~EffectPedals()
{
    // Runs while the members still exist, so that no incoming connection reaches a partly
    // destroyed widget.
    DisconnectIncomingConnections();
}

int EffectPedals::Item(ParamId id)
{
    return GetParameterController(id)->GetDiscreteIndex();
}

// Returns an unparented raw pointer that the caller has to hand on to place. Without an image the
// piece is still created, so the cable lists have no gaps. It ignores the mouse, which leaves
// clicks to what lies beneath.
SmartComponent* EffectPedals::AddPiece(const std::string& name, const std::string& image)
{
    auto piece = std::make_unique<SmartComponent>(name);
    if (!image.empty())
        piece->SetBackgroundImage(image);
    piece->setInterceptsMouseClicks(false, false);
    return piece.release();
}

// Expects to run once: mSlotWidth comes in as pixels and leaves as a fraction, and the piece lists
// are appended to.
void EffectPedals::UpdateAfterChildrenLoading()
{
    // Finished before any cable is added, so that only the loaded children are sorted. Their order
    // gives the item numbers: the third effect child is item 2. A name with both words counts as a
    // pedal, and a child with neither is hidden too.
    for (int i = 0; i < GetNbChildren(); ++i)
    {
        SmartComponent* child = GetChild(i);
        if (child == nullptr)
            continue;
        const std::string name = child->GetComponentName();
        if (Contains(name, "Pedal"))
            mPedals.push_back(child);
        else if (Contains(name, "Effect"))
            mEffects.push_back(child);
        child->setVisible(false);
        child->setAlwaysOnTop(true);
    }
    const int width = getWidth();
    // A slot width of 160 on a board 800 wide becomes 0.2, so slots keep their proportion after a
    // resize. A width of zero gives 0 rather than a division by zero.
    mSlotWidth = width > 0 ? mSlotWidth / static_cast<float>(width) : 0.0f;
    const float step = static_cast<float>(width) * mSlotWidth;
    const int j = static_cast<int>(step);
    // The first pedal anchors the cables: u is its right edge and k its top, both 0 without
    // pedals.
    const int u = mPedals.empty() ? 0 : mPedals[0]->getRight();
    const int k = mPedals.empty() ? 0 : mPedals[0]->getY();

    // Registers the piece both as a JUCE child and as a child entry. It becomes visible here, and
    // the UpdateViewFromModel call that ends the loading hides the cables not in use.
    auto place = [this](SmartComponent* piece, juce::Rectangle<int> bounds, bool onTop) {
        piece->setBounds(bounds);
        addAndMakeVisible(piece);
        AddChildComponentEntry(piece);
        if (onTop)
            piece->toFront(false);
        else
            piece->toBack();
    };
    auto imageSize = [](SmartComponent* piece) {
        int w = 0;
        int h = 0;
        piece->GetImageSize(DeclarativeUI::SmartComponent::kBackgroundImage, w, h);
        return juce::Point<int>(w, h);
    };
    // An index without a picture gives an empty name, as when the path attribute was left out, so
    // the piece is still made and later indexing stays valid.
    auto at = [](const std::vector<std::string>& list, int index) {
        return index >= 0 && static_cast<std::size_t>(index) < list.size()
                   ? list[static_cast<std::size_t>(index)]
                   : std::string();
    };
    // Row i gets one link for each later position, in column later - i - 1. With 4 positions the
    // rows hold 3, 2, 1 and 0 links.
    mLinkCables.assign(static_cast<std::size_t>(mPositions), {});
    for (int i = 0; i < mPositions; ++i)
    {
        SmartComponent* in = AddPiece("In Cable " + std::to_string(i), mAttributes.mInCable);
        const juce::Point<int> inSize = imageSize(in);
        // The bottom edge stands at k + j / 6 whatever the picture's height: with k 100, j 160 and
        // a height of 40, the top is 100 + 26 - 40 = 86.
        place(in,
              {static_cast<int>(step * static_cast<float>(i)), k + j / 6 - inSize.y, inSize.x,
               inSize.y},
              true);
        mInCables.push_back(in);
        for (int later = i + 1; later < mPositions; ++later)
        {
            SmartComponent* link =
                AddPiece("Link Cable " + std::to_string(i) + " to " + std::to_string(later),
                         at(mAttributes.mLinkCables, later - i - 1));
            const juce::Point<int> size = imageSize(link);
            place(link,
                  {static_cast<int>(step * static_cast<float>(i) + static_cast<float>(u - j / 2)),
                   k - j / 4, size.x, size.y},
                  true);
            mLinkCables[static_cast<std::size_t>(i)].push_back(link);
        }
        const std::string outName = "Out Cable " + std::to_string(i);
        SmartComponent* out = AddPiece(outName, at(mAttributes.mOutCables, i));
        const juce::Point<int> outSize = imageSize(out);
        place(out, {u - j / 2, k - j / 3 - 12, outSize.x + 20, outSize.y + 10}, true);
        mOutCables.push_back(out);
        // Shares its component name with the routed cable, so GetShownCables adds a suffix to tell
        // them apart. Its bounds use the routed picture's size.
        SmartComponent* direct = AddPiece(outName, at(mAttributes.mDirectOutCables, i));
        place(direct, {u - j / 2, k - j / 3 - 12, outSize.x + 20, outSize.y + 10}, false);
        mDirectOutCables.push_back(direct);
    }
    if (!mAttributes.mNoStomp.empty())
        mNoStomp->SetBackgroundImage(mAttributes.mNoStomp);
    if (!mAttributes.mNoStompDirect.empty())
        mNoStompDirect->SetBackgroundImage(mAttributes.mNoStompDirect);
    const juce::Point<int> noStomp = imageSize(mNoStomp);
    // Until this release the unique_ptr frees the piece if loading never happens; afterwards
    // mNoStomp still points to it. With a step of 160 the corner is at 320 + 53 + 128 = 501 and 64
    // + 8 = 72.
    place(mOwnedNoStomp.release(),
          {static_cast<int>(2.0f * step + static_cast<float>(j / 3)) + 128, 2 * j / 5 + 8,
           noStomp.x + 20, noStomp.y + 10},
          false);
    const juce::Point<int> noStompDirect = imageSize(mNoStompDirect);
    place(mOwnedNoStompDirect.release(),
          {static_cast<int>(2.0f * step + 30.0f) + 128, 2 * j / 5 + 8, noStompDirect.x + 20,
           noStompDirect.y + 10},
          false);
    // Set last, because UpdateViewFromModel indexes the cable lists and needs them filled.
    mLoaded = true;
    UpdateViewFromModel(0);
}

void EffectPedals::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    // Effect positions depend on the width, so they are worked out again once the base class has
    // done its resize.
    if (!mPedals.empty() && !mEffects.empty())
        UpdateViewFromModel(0);
}

void EffectPedals::HideAllCables()
{
    auto hide = [](const std::vector<SmartComponent*>& pieces) {
        for (SmartComponent* piece : pieces)
            piece->setVisible(false);
    };
    hide(mInCables);
    for (const auto& links : mLinkCables)
        hide(links);
    hide(mOutCables);
    hide(mDirectOutCables);
    mNoStomp->setVisible(false);
    mNoStompDirect->setVisible(false);
}

// Each call rebuilds the whole view; the id matters only for the search for duplicates.
void EffectPedals::UpdateViewFromModel(ParamId id)
{
    if (!mLoaded)
        return;
    // The slot that changed keeps the effect. If the slots hold 2, 0 and 2 and the third has just
    // changed, the first is written back to 0. This comes first because the views and the chain
    // below read the items again.
    if (std::find(mSlotIds.begin(), mSlotIds.end(), id) != mSlotIds.end())
    {
        const int chosen = Item(id);
        for (ParamId other : mSlotIds)
            if (other != id && Item(other) == chosen)
                SetParamValue(other, 0.0f, false);
    }
    auto outOfList = [this](const char* list, int index) {
        DUI_LOG_LOCATED(kLogParameters, CLog::kError, "Effect Pedals - Index out of the ", list,
                        "\n[LOG] ## ", "getName()", " = ", GetComponentName(), "\n[LOG] ## ",
                        "index", " = ", index);
    };
    for (SmartComponent* pedal : mPedals)
        pedal->setVisible(false);
    const int pedal = Item(mPedalId);
    if (pedal >= 0 && static_cast<std::size_t>(pedal) < mPedals.size())
        mPedals[static_cast<std::size_t>(pedal)]->setVisible(true);
    else
        outOfList("pedals", pedal);
    for (SmartComponent* view : mEffects)
        view->setVisible(false);
    const float step = static_cast<float>(getWidth()) * mSlotWidth;
    for (std::size_t s = 0; s < mSlotIds.size(); ++s)
    {
        const int chosen = Item(mSlotIds[s]);
        if (chosen < 0 || static_cast<std::size_t>(chosen) >= mEffects.size())
        {
            outOfList("effects", chosen);
            continue;
        }
        SmartComponent* view = mEffects[static_cast<std::size_t>(chosen)];
        // s + 1 because position 0 belongs to the pedal. With a fraction of 0.2 and a width of 800
        // the first slot's view stands at 160 + 10 = 170; at a width of 400 it stands at 90.
        view->setTopLeftPosition(static_cast<int>(step * static_cast<float>(s + 1)) + 10,
                                 view->getY());
        view->setVisible(true);
    }

    // Positions are added in rising order, which the link lookup below relies on. Pedal item 0
    // with slot items 3, 0 and 1 gives the chain 1, 3.
    mChain.clear();
    if (pedal != 0)
        mChain.push_back(0);
    for (std::size_t s = 0; s < mSlotIds.size(); ++s)
        if (Item(mSlotIds[s]) != 0)
            mChain.push_back(static_cast<int>(s) + 1);
    HideAllCables();
    const bool routed = Item(mRoutingId) != 0;
    if (mChain.empty())
    {
        SmartComponent* none = routed ? mNoStomp : mNoStompDirect;
        none->setVisible(true);
        none->toBack();
    }
    else
    {
        // The chain 1, 3 shows In Cable 1, then row 1, column 3 - 1 - 1 = 1, which is Link Cable 1
        // to 3, and then the out cable of position 3. A chain of one position has no link.
        mInCables[static_cast<std::size_t>(mChain.front())]->setVisible(true);
        for (std::size_t c = 0; c + 1 < mChain.size(); ++c)
            mLinkCables[static_cast<std::size_t>(mChain[c])]
                       [static_cast<std::size_t>(mChain[c + 1] - mChain[c] - 1)]
                           ->setVisible(true);
        const auto last = static_cast<std::size_t>(mChain.back());
        (routed ? mOutCables : mDirectOutCables)[last]->setVisible(true);
    }
    repaint();
}

// isVisible reads each piece's own flag, so the answer does not depend on the board itself being
// on screen.
std::vector<std::string> EffectPedals::GetShownCables() const
{
    std::vector<std::string> shown;
    auto add = [&shown](const std::vector<SmartComponent*>& pieces, const std::string& suffix) {
        for (SmartComponent* piece : pieces)
            if (piece->isVisible())
                shown.push_back(piece->GetComponentName() + suffix);
    };
    add(mInCables, "");
    for (const auto& links : mLinkCables)
        add(links, "");
    add(mOutCables, "");
    add(mDirectOutCables, " direct");
    add({mNoStomp, mNoStompDirect}, "");
    return shown;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
