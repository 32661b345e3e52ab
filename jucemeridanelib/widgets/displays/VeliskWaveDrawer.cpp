/*
 * Shows a row of picture handles, one per slider, whose heights follow parameter values, and lets
 * the mouse draw across them to set those values. A mouse event is turned into a value and a
 * nearest slider, and the parameter is written; handles are moved by UpdateSliderView, which
 * UpdateViewFromModel calls for a changed parameter. Handle positions are kept in the units of the
 * width at load, and a transform scales them to the current size. When the slider count differs
 * from the number of parameters, the widget is display only: handles rest at the middle and the
 * mouse writes nothing.
 */
#include "jucemeridanelib/widgets/displays/VeliskWaveDrawer.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kClassName = "VeliskWaveDrawer";

// "a/b/c.png" gives "a/b"; a name without a slash is returned whole and so serves as the folder
// itself.
std::string FolderOf(const std::string& image)
{
    const std::size_t slash = image.find_last_of('/');
    return slash == std::string::npos ? image : image.substr(0, slash);
}

// With a differing count the result is just the numbers 0 to nbSliders - 1, placeholders that keep
// the list as long as the row of handles. They are not bound parameters, so code that reads or
// writes values has to check mDisplayOnly first.
std::vector<ParamId> SliderIds(const std::vector<ParamId>& ids, int nbSliders)
{
    if (nbSliders == static_cast<int>(ids.size()))
        return ids;
    std::vector<ParamId> items;
    for (int i = 0; i < std::max(0, nbSliders); ++i)
        items.push_back(static_cast<ParamId>(i));
    return items;
}

}  // namespace

VeliskWaveDrawer::VeliskWaveDrawer(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<ParamId>& ids, const std::string& image,
                                   int nbSliders)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mSliderIds(SliderIds(ids, nbSliders)),
      mNbSliders(nbSliders),
      mDisplayOnly(nbSliders != static_cast<int>(ids.size())),
      mImageFolder(FolderOf(image))
{
}

VeliskWaveDrawer::~VeliskWaveDrawer()
{
    // The binding's slots call into this object: they go before its parts.
    DisconnectIncomingConnections();
}

VeliskWaveDrawer* VeliskWaveDrawer::Create(XmlNode* node, const std::string& name,
                                           DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const XmlAttribute* image = node->first_attribute("image");
    if (image == nullptr)
        WIDGET_THROW(kClassName, "Attribute (" + std::string("image") + ") required not defined");
    const XmlAttribute* sliders = node->first_attribute("nb-sliders");
    if (sliders == nullptr)
        WIDGET_THROW(kClassName,
                     "Attribute (" + std::string("nb-sliders") + ") required not defined");
    const std::vector<ParamId> ids =
        params.mIds.empty() ? std::vector<ParamId>{params.mId} : params.mIds;
    return new VeliskWaveDrawer(name, context.mParamControllerGenerator, ids,
                                AttributeValue(*image), ParseLenientInt(AttributeValue(*sliders)));
}

void VeliskWaveDrawer::UpdateAfterChildrenLoading()
{
    mBaseWidth = getWidth();
    if (mNbSliders <= 0)
    {
        mSlidersLoaded = true;
        return;
    }
    for (int i = 0; i < mNbSliders; ++i)
    {
        // The pictures are numbered from 1, the sliders from 0.
        const std::string path = mImageFolder + "/" + std::to_string(i + 1) + ".png";
        auto handle =
            std::make_unique<SmartComponent>(GetComponentName() + "Slider" + std::to_string(i + 1));
        if (!handle->SetBackgroundImage(path))
            DUI_THROW_AT_FUNCTION("Can't find image " + path + " for " + kElement + " " +
                                  GetComponentName());
        handle->setTopLeftPosition(0, 0);
        // Placed by UpdateSliderView and scaled by ResizeChildren, not by the relative layout.
        handle->SetIsResizing(false);
        addAndMakeVisible(handle.get());
        SmartComponent* registered = handle.release();
        AddChildComponentEntry(registered);
        mSliders.push_back(registered);
        // Dividing by the count, not by the count less one, leaves the last slider short of the
        // full spread: four sliders stand at 0, 1/4, 1/2 and 3/4 of mBaseWidth * kSpread.
        mSliderX.push_back(
            static_cast<int>(std::lround(static_cast<float>(mBaseWidth) * kSpread *
                                         static_cast<float>(i) / static_cast<float>(mNbSliders))));
    }
    mSlidersLoaded = true;
    // Placed only now, when handles and their x positions are complete.
    for (int i = 0; i < mNbSliders; ++i)
        UpdateSliderView(i);
}

void VeliskWaveDrawer::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    // A resize can come before loading, when there is no base width to divide by.
    if (!mSlidersLoaded || mBaseWidth <= 0)
        return;
    const float scale = static_cast<float>(getWidth()) / static_cast<float>(mBaseWidth);
    for (int i = 0; i < static_cast<int>(mSliders.size()); ++i)
    {
        // The transform scales a handle's position as well as its size, so UpdateSliderView has to
        // work in unscaled units.
        mSliders[static_cast<std::size_t>(i)]->setTransform(juce::AffineTransform::scale(scale));
        UpdateSliderView(i);
    }
}

void VeliskWaveDrawer::UpdateViewFromModel(ParamId id)
{
    if (mDisplayOnly)
        return;
    // The loop runs on after a match, so a parameter given to two sliders moves both handles.
    for (int i = 0; i < static_cast<int>(mSliderIds.size()); ++i)
        if (mSliderIds[static_cast<std::size_t>(i)] == id)
            UpdateSliderView(i);
}

// Value 1 puts the handle at the top, 0 at the bottom. With a height of 300, a scale of 1.5 and a
// handle 20 high, the travel is 200 - 20 = 180, so value 0.25 gives y = 135. The x is stretched as
// the value falls, up to 1 + kPerspective times its base at 0; the first slider has base 0 and
// stays at the left edge.
void VeliskWaveDrawer::UpdateSliderView(int index)
{
    if (index < 0 || index >= static_cast<int>(mSliders.size()) || mBaseWidth <= 0)
        return;
    const float value =
        mDisplayOnly ? 0.5f : GetParamNormalizedValue(mSliderIds[static_cast<std::size_t>(index)]);
    SmartComponent& handle = *mSliders[static_cast<std::size_t>(index)];
    const float scale = static_cast<float>(getWidth()) / static_cast<float>(mBaseWidth);
    const float y =
        (static_cast<float>(getHeight()) / scale - static_cast<float>(handle.getHeight())) *
        (1.0f - value);
    const float x = static_cast<float>(mSliderX[static_cast<std::size_t>(index)]) *
                    (1.0f + kPerspective * (1.0f - value));
    handle.setTopLeftPosition(static_cast<int>(x), static_cast<int>(y));
}

// Applies the same stretch as UpdateSliderView, with the pointer's height in place of 1 - value,
// so the pointer is compared with where each handle would stand at that height. Both must change
// together, or a click would pick a neighbour. On a tie the lower index wins. The result 0 for an
// empty row is not a valid index, so callers check for sliders first.
int VeliskWaveDrawer::FindNearestSlider(float x, float y) const
{
    if (mSliderX.empty() || getHeight() <= 0 || mBaseWidth <= 0)
        return 0;
    const float scale = static_cast<float>(getWidth()) / static_cast<float>(mBaseWidth);
    const float referenceX = x / scale;
    int nearest = 0;
    float best = 0.0f;
    for (int i = 0; i < static_cast<int>(mSliderX.size()); ++i)
    {
        const int sliderX =
            static_cast<int>((y / static_cast<float>(getHeight()) * kPerspective + 1.0f) *
                             static_cast<float>(mSliderX[static_cast<std::size_t>(i)]));
        const float distance = std::fabs(referenceX - static_cast<float>(sliderX));
        if (i == 0 || distance < best)
        {
            best = distance;
            nearest = i;
        }
    }
    return std::clamp(nearest, 0, mNbSliders - 1);
}

void VeliskWaveDrawer::Draw(const juce::MouseEvent& event)
{
    if (mDisplayOnly || mSliders.empty() || getHeight() <= 0)
        return;
    // The clamp holds a drag that leaves the component at the end values; y = 75 of 300 gives
    // 0.75.
    const float value =
        1.0f - std::clamp(event.position.y / static_cast<float>(getHeight()), 0.0f, 1.0f);
    const bool ctrl = event.mods.isCtrlDown();
    int slider = 0;
    // Ctrl keeps the slider found first, so a drag can wander sideways and still change that one
    // alone. The first event without Ctrl drops the lock and goes back to the nearest slider.
    if (mLockedSlider >= 0 && mLockedSlider < mNbSliders)
    {
        if (ctrl)
        {
            slider = mLockedSlider;
        }
        else
        {
            mLockedSlider = -1;
            slider = FindNearestSlider(event.position.x, event.position.y);
        }
    }
    else
    {
        slider = FindNearestSlider(event.position.x, event.position.y);
        if (ctrl)
            mLockedSlider = slider;
    }
    SetParamValue(mSliderIds[static_cast<std::size_t>(slider)], value, true);
}

void VeliskWaveDrawer::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    Draw(event);
}

void VeliskWaveDrawer::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    Draw(event);
}

// Returns the nearest slider to its default, or the whole row with Shift. The presses of the
// double click have already gone through Draw, so this replaces the value they wrote. A Ctrl lock
// is not consulted here.
void VeliskWaveDrawer::mouseDoubleClick(const juce::MouseEvent& event)
{
    SmartComponent::mouseDoubleClick(event);
    if (mDisplayOnly || mSliders.empty())
        return;
    if (event.mods.isShiftDown())
    {
        for (ParamId id : mSliderIds)
            SetParamValue(id, GetParameterController(id)->GetDefaultValue(), true);
        return;
    }
    const ParamId id =
        mSliderIds[static_cast<std::size_t>(FindNearestSlider(event.position.x, event.position.y))];
    SetParamValue(id, GetParameterController(id)->GetDefaultValue(), true);
}

DeclarativeUI::SmartComponent* VeliskWaveDrawer::GetSlider(int index) const
{
    return index >= 0 && index < static_cast<int>(mSliders.size())
               ? mSliders[static_cast<std::size_t>(index)]
               : nullptr;
}

// The x is in load-width units, before the stretch and the scaling; an index out of range gives 0,
// which is also the first slider's place.
int VeliskWaveDrawer::GetSliderX(int index) const
{
    return index >= 0 && index < static_cast<int>(mSliderX.size())
               ? mSliderX[static_cast<std::size_t>(index)]
               : 0;
}

// On a display-only widget this returns the placeholder number, not a bound parameter.
ParamId VeliskWaveDrawer::GetSliderId(int index) const
{
    return index >= 0 && index < static_cast<int>(mSliderIds.size())
               ? mSliderIds[static_cast<std::size_t>(index)]
               : kNoParamId;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
