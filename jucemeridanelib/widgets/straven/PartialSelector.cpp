/*
 * Keeps a row of list items and a set of bound parameters in step, in both directions. Clicks and
 * keys go to the list, whose selection SetLastActive writes to the parameters; a parameter change
 * comes back through UpdateViewFromModel, which has UpdateItem choose the affected looks again.
 * UpdateItem works from the parameters, the pointer and the shared any-third-flag value, not from
 * its earlier results, so it can be called whenever one of these may have changed. Blinking lies
 * on top of this: a timer swaps pictures for a while, then hands the item back to UpdateItem.
 */
#include "jucemeridanelib/widgets/straven/PartialSelector.h"

#include "jucemeridanelib/widgets/EditGesture.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/components/MouseState.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::PartialSelector;
constexpr const char* kClassName = "straven/PartialSelector";
constexpr int kShortList = 1 + PartialSelector::kNbPartials;
constexpr int kFullList = 1 + 3 * PartialSelector::kNbPartials;

}  // namespace

PartialSelector::PartialSelector(const std::string& name, const Looks& looks,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<ParamId>& ids)
    : SCList(name), IViewControlled(generator, ids, this), mParamIds(ids), mLooks(looks)
{
    // SetLastActive indexes the first 13 ids without a check, so a shorter list must not get past
    // here. A count from 14 to 36 would cut a flag group short: 20 ids would give second flags to
    // the first seven partials alone.
    const int count = static_cast<int>(ids.size());
    if (count != kShortList && count < kFullList)
        WIDGET_THROW(kClassName, "Partial selector needs " + std::to_string(kShortList) + " or " +
                                     std::to_string(kFullList) + " parameters, not " +
                                     std::to_string(count));
    RegisterSlot<void(const std::string&, int)>(Names::kLastActive,
                                                DeclarativeUI::e_void_string_int,
                                                [this](const std::string&, int item) {
                                                    SetLastActive(item);
                                                });
    RegisterSlot<void(int)>(Names::kBlink, DeclarativeUI::e_void_int,
                            [this](int item) { Blink(item); });
    RegisterSignal(Names::kItemStatus, DeclarativeUI::e_void_int_int, &mItemStatus);
    RegisterSignal(Names::kLastActiveSignal, DeclarativeUI::e_void_int, &mLastActiveSignal);
}

PartialSelector::~PartialSelector()
{
    // The timer callback and the slots use this object's members, so both are cut off while those
    // members still exist.
    stopTimer();
    DisconnectIncomingConnections();
}

PartialSelector* PartialSelector::Create(XmlNode* node, const std::string& name,
                                         DeclarativeUI::UIBuilder& builder)
{
    const EditorAttributes reader(node, EditorNames::Elements::kPartialSelector, builder);
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    Looks looks;
    // The presence of the folder attribute alone chooses image mode; the colour attributes are
    // then not read, and the looks keep their transparent initial colours.
    if (reader.Find(Names::kPartialImgPath) != nullptr)
    {
        looks.mUseImages = true;
        looks.mFolder =
            DeclarativeUI::ReplaceStringConstants(reader.Text(Names::kPartialImgPath, ""),
                                                  builder.GetContext().mStringConstants);
        if (reader.Find(Names::kPartialDefaultImg) == nullptr)
            WIDGET_THROW(kClassName, "Partial Editor - Missing default image suffix");
        looks.mDefault = reader.Text(Names::kPartialDefaultImg, "");
        looks.mSelected = reader.Text(Names::kPartialSelectedImg, looks.mDefault);
        looks.mDisabled = reader.Text(Names::kPartialDisabledImg, looks.mDefault);
        looks.mActive = reader.Text(Names::kPartialActiveImg, looks.mDefault);
    }
    else
    {
        looks.mSelectedColour = reader.Colour(Names::kPartialSelectedColor, looks.mSelectedColour);
        looks.mDefaultColour = reader.Colour(Names::kPartialDefaultColor, looks.mDefaultColour);
        looks.mActiveColour = reader.Colour(Names::kPartialActiveColor, looks.mActiveColour);
        looks.mHoverColour = reader.Colour(Names::kPartialHoverColor, looks.mHoverColour);
    }
    // Held by a unique_ptr so that a throw while the remaining attributes are read frees the
    // widget; ownership passes to the caller at the release.
    auto selector =
        std::make_unique<PartialSelector>(name, looks,
                                          builder.GetContext().mParamControllerGenerator,
                                          params.mIds);
    if (const XmlAttribute* allow = node->first_attribute("allow-empty-selection"))
        selector->AllowEmptySelection(GetBoolAttribute(allow, "partialselector"));
    if (const XmlAttribute* multi = node->first_attribute("multi-select-order"))
        selector->SetMultiSelect(GetBoolAttribute(multi, "partialselector"));
    selector->InitMidiAssignables(builder.GetMidiAssignmentManager(), selector.get());
    return selector.release();
}

// An index past the bound ids reads as 0, which lets the short list work without special cases:
// with 13 ids the flags at 13 to 36 all read as clear, so no partial takes the disabled look.
float PartialSelector::Value(int listIndex)
{
    if (listIndex < 0 || listIndex >= static_cast<int>(mParamIds.size()))
        return 0.0f;
    return GetParameterController(mParamIds[static_cast<std::size_t>(listIndex)])->GetValue();
}

// File numbers start at 1: item 0 with suffix "_on" gives "<folder>/1_on.png".
std::string PartialSelector::ImagePath(int item, const std::string& suffix) const
{
    return mLooks.mFolder + "/" + std::to_string(item + 1) + suffix + ".png";
}

// Gives -1 for a component that is not one of the items; UpdateItem ignores that value, so the
// mouse handlers can pass it on unchecked.
int PartialSelector::IndexOf(const DeclarativeUI::SmartComponent* component) const
{
    const std::vector<Item>& items = GetItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].mComponent == component)
            return static_cast<int>(i);
    return -1;
}

void PartialSelector::UpdateAfterChildrenLoading()
{
    // Read before the list is set up and before SetLastActive writes this parameter, so that the
    // partial restored below is the one the model held on entry. Index 0 becomes item -1, meaning
    // none.
    const int current = GetParameterController(mParamIds[0])->GetDiscreteIndex();
    SCList::UpdateAfterChildrenLoading();
    const int items = static_cast<int>(GetItems().size());
    if (items < kNbPartials)
        WIDGET_THROW(kClassName, "Partial selector needs " + std::to_string(kNbPartials) +
                                     " items, not " + std::to_string(items));
    SetActiveItem(current - 1, false);
    SetLastActive(current - 1);
    // Gives every item its first look directly, without relying on a parameter change to bring it.
    for (int i = 0; i < kNbPartials; ++i)
        UpdateItem(i);
}

void PartialSelector::UpdateItem(int item)
{
    // Also drops updates that arrive before the items exist, since GetComponentAt needs a loaded
    // item.
    if (item < 0 || item >= kNbPartials || item >= static_cast<int>(GetItems().size()))
        return;
    DeclarativeUI::SmartComponent* component = GetComponentAt(item);
    const int current = GetParameterController(mParamIds[0])->GetDiscreteIndex();
    const float selected = Value(1 + item);
    const float third = Value(mThirdFlagsIndex + item);
    const float second = Value(mSecondFlagsIndex + item);
    juce::Colour colour = mLooks.mDefaultColour;
    std::string suffix = mLooks.mDefault;
    int code = kDefaultLook;
    // The tests run in order of priority, so the current partial looks active even when its
    // selected flag is set too.
    if (current == item + 1)
    {
        colour = mLooks.mActiveColour;
        suffix = mLooks.mActive;
        code = kActiveLook;
    }
    else if (selected != 0.0f)
    {
        colour = mLooks.mSelectedColour;
        suffix = mLooks.mSelected;
        code = kSelectedLook;
    }
    else if (third != 0.0f || (!mAnyThirdFlagSet && second == 0.0f))
    {
        // Hover has a colour but no picture: in image mode the default picture stays and only the
        // reported code changes to 2.
        if (DeclarativeUI::IsPointerOver(*component))
        {
            colour = mLooks.mHoverColour;
            code = kHoverLook;
        }
    }
    else
        suffix = mLooks.mDisabled;
    // The disabled look keeps code 0 and the default colour, so it differs from the default look
    // only by its picture.
    mLookCodes[static_cast<std::size_t>(item)] = code;
    mItemStatus(item, code);
    if (mLooks.mUseImages)
        component->SetBackgroundImage(ImagePath(item, suffix));
    else
        component->SetBackgroundColour(colour);
    component->repaint();
}

void PartialSelector::UpdateViewFromModel(ParamId id)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), id);
    if (found == mParamIds.end())
        return;
    // The position in the id list tells what changed: 0 is the current partial, 1 to 12 a selected
    // flag, and anything above a second or third flag. Position 5 therefore refreshes item 4
    // alone.
    const int n = static_cast<int>(found - mParamIds.begin());
    if (n == 0)
    {
        // The partial that was current loses its look as well.
        for (int i = 0; i < kNbPartials; ++i)
            UpdateItem(i);
    }
    else if (n <= kNbPartials)
        UpdateItem(n - 1);
    else
    {
        // One third flag can change the look of other partials: once any is set, a partial without
        // its own shows as disabled unless it is current or selected. The shared value is
        // therefore worked out first and all twelve items are refreshed after it.
        mAnyThirdFlagSet = false;
        for (int k = 0; k < kNbPartials && !mAnyThirdFlagSet; ++k)
            mAnyThirdFlagSet = Value(mThirdFlagsIndex + k) == 1.0f;
        for (int i = 0; i < kNbPartials; ++i)
            UpdateItem(i);
    }
    repaint();
}

// Reads the list's selection as it stands, so the list must have updated it before this runs. The
// signal goes out before the parameters are written, so a receiver that reads them at once can
// still find the old values.
void PartialSelector::SetLastActive(int item)
{
    mLastActiveSignal(item);
    const int n = GetParameterController(mParamIds[0])->GetNbItems();
    // Scales the discrete index to 0 ... 1: with 13 values, item 4 is index 5 and gives 5 / 12,
    // about 0.417. Item -1 gives 0, no current partial. The test avoids a division by zero when
    // the parameter has a single value.
    SetParamValue(mParamIds[0],
                  n - 1 > 0 ? static_cast<float>(item + 1) / static_cast<float>(n - 1) : 0.0f,
                  true);
    const std::vector<int>& selection = GetSelection();
    for (int i = 0; i < kNbPartials; ++i)
    {
        const bool on = std::find(selection.begin(), selection.end(), i) != selection.end();
        SetParamValue(mParamIds[static_cast<std::size_t>(1 + i)], on ? 1.0f : 0.0f, true);
    }
}

void PartialSelector::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                              const juce::MouseEvent& event)
{
    if (IndexOf(component) >= 0)
        GetParameterController(mParamIds[0])->SelectForMidiLearn(event.mods.isRightButtonDown());
    // Tested after the offer above, so that if the click itself starts a learn state, it does not
    // also change the selection.
    if (AnyLearning(*this, mParamIds))
        return;
    SCList::onSmartComponentClicked(component, event);
}

bool PartialSelector::keyPressed(const juce::KeyPress& key)
{
    if (AnyLearning(*this, mParamIds))
        return false;
    return SCList::keyPressed(key);
}

void PartialSelector::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                                 const juce::MouseEvent& event)
{
    // The base class goes first, so that the look chosen by UpdateItem is the one that remains.
    SCList::onSmartComponentMouseEnter(component, event);
    UpdateItem(IndexOf(component));
}

void PartialSelector::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent& event)
{
    SCList::onSmartComponentMouseExit(component, event);
    UpdateItem(IndexOf(component));
}

void PartialSelector::Blink(int item)
{
    if (item < 0 || item >= kNbPartials)
        return;
    // A repeated call starts the item's full time again. A running timer is left alone, because
    // restarting it would delay the next tick of other blinking items.
    mBlinkCountdown[static_cast<std::size_t>(item)] = kBlinkMs;
    if (!isTimerRunning())
        startTimer(kBlinkPeriodMs);
}

void PartialSelector::timerCallback()
{
    // At least 1, since a period of 0 would make the modulo below divide by zero and the countdown
    // never fall.
    const int period = std::max(1, getTimerInterval());
    bool blinking = false;
    for (int i = 0; i < kNbPartials; ++i)
    {
        int& countdown = mBlinkCountdown[static_cast<std::size_t>(i)];
        if (countdown <= 0)
        {
            // Brings back the normal look on the tick after the countdown has reached 0. Items
            // that are not blinking pass here on each tick too.
            UpdateItem(i);
            continue;
        }
        blinking = true;
        if (i < static_cast<int>(GetItems().size()))
        {
            DeclarativeUI::SmartComponent* component = GetComponentAt(i);
            // With 800 ms and a 200 ms period the ticks see 800, 600, 400 and 200; modulo 400
            // these give 0, 200, 0 and 200, so the pictures run disabled, active, disabled,
            // active.
            if (mLooks.mUseImages)
                component->SetBackgroundImage(ImagePath(i, countdown % (2 * period) != 0
                                                               ? mLooks.mActive
                                                               : mLooks.mDisabled));
            component->repaint();
        }
        countdown -= period;
    }
    // Stops only on a tick that found every countdown used up, so the last item to finish has had
    // its look restored by then.
    if (!blinking)
        stopTimer();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
