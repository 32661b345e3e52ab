/*
 * Lays out and draws a value scale: tick marks with labels at multiples of a step, placed through
 * a mapping so that they follow its curve. Create turns the XML element into a component,
 * ComputeGraduations turns mapping, step, padding and size into mMarks, and PaintComponent and
 * AppendDrawnTexts just read that list. A change to one of those inputs must therefore be followed
 * by ComputeGraduations, as in the setters and ResizeChildren. The size seen in
 * UpdateAfterChildrenLoading becomes the reference for scaling the padding, the minimum distance
 * and the font; until then their scale is 1.
 */
#include "jucemeridanelib/widgets/displays/GraduationComponent.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/params/IParameterController.h"
#include "jucemeridanelib/declarativeui/params/IParameterControllerGenerator.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "basictools/mapping/MappingTools.h"

#include <cmath>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
constexpr const char kClassName[] = "GraduationComponent";
// Tick length of a vertical scale, in reference pixels.
constexpr float kVerticalTick = 8.0f;
}  // namespace

GraduationComponent::GraduationComponent(const std::string& name, int inset,
                                         const MappingTools::Mapping& mapping, float step,
                                         int style, float factor, int minDistance)
    : SmartComponent(name),
      mInset(inset),
      mMapping(mapping),
      mStep(step),
      mStyle(style),
      mFactor(factor),
      mMinDistance(minDistance)
{
    // MarkFont scales the font against the reference size, so the base class must not scale it
    // too, or the labels would be scaled twice.
    SetResizeFont(false);
}

GraduationComponent* GraduationComponent::Create(XmlNode* node, const std::string& name,
                                                 DeclarativeUI::UIBuilder& builder)
{
    namespace Names = EditorNames::Graduation;
    const EditorAttributes read(node, EditorNames::Elements::kGraduation, builder);
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const std::string where = "Graduation component " + name + ": ";

    const int inset = read.Int(Names::kPadding, 0);
    // Stays in use when the element gives no param and no mapping attribute, or when no generator
    // or controller supplies a mapping.
    MappingTools::Mapping mapping(0.0f, 1.0f, MappingTools::GetPotardMapping("linear"));
    const XmlAttribute* param = read.Find(Names::kParam);
    if (param != nullptr)
    {
        const DeclarativeUI::ParametersAttributes record =
            DeclarativeUI::GetParamAttribute(node, name, param, context);
        if (context.mParamControllerGenerator != nullptr)
        {
            // The controller is needed just long enough to copy its mapping into the local one; it
            // is deleted at the end of this block.
            std::unique_ptr<IParameterController> controller(
                context.mParamControllerGenerator->CreateParameterController(record.mId, nullptr,
                                                                             nullptr));
            if (controller != nullptr)
                mapping = controller->GetMapping();
        }
    }
    // One of the three attributes is enough to replace the mapping; those left out become linear,
    // 0 and 1.
    if (read.Find(Names::kMappingType) != nullptr || read.Find(Names::kMappingMin) != nullptr ||
        read.Find(Names::kMappingMax) != nullptr)
    {
        if (param != nullptr)
            WIDGET_THROW(kClassName, where + "can't define " + Names::kMappingType + ", " +
                                         Names::kMappingMin + " or " + Names::kMappingMax + " if " +
                                         Names::kParam + " is defined.");
        mapping = MappingTools::Mapping(read.Float(Names::kMappingMin, 0.0f),
                                        read.Float(Names::kMappingMax, 1.0f),
                                        MappingTools::GetPotardMapping(
                                            read.Text(Names::kMappingType, "linear")));
    }
    // Comes after both sources of the mapping so that it overrides the precision of either one.
    if (read.Find(Names::kMappingPrecision) != nullptr)
        mapping.mPrecision = mapping.mFinePrecision = read.Int(Names::kMappingPrecision, -1);

    const float step = read.Float(Names::kGraduationStep, 0.1f);
    // The negated test also refuses NaN, which a plain "step <= 0" would let through.
    if (!(step > 0.0f))
        WIDGET_THROW(kClassName, where + Names::kGraduationStep + " must be above 0.");
    const int minDistance = read.Int(Names::kMinDistance, 15);
    const float factor = read.Float(Names::kFactor, 1.0f);

    int style = kBottomToTop;
    if (read.Find(Names::kStyle) != nullptr)
    {
        const std::string text = read.Text(Names::kStyle, "");
        // The index found here is stored as the Style value, so these names must stay in the order
        // of the enum.
        const char* const names[] = {Names::kBottomToTop, Names::kTopToBottom, Names::kLeftToRight,
                                     Names::kRightToLeft};
        style = -1;
        for (int i = 0; i < 4; ++i)
            if (text == names[i])
                style = i;
        if (style < 0)
            WIDGET_THROW(kClassName, where + "unknown style '" + text + "'.");
    }
    return new GraduationComponent(name, inset, mapping, step, style, factor, minDistance);
}

// Works in three parts: a mark at the start value, the multiples of the step that are far enough
// from the mark before, then a mark at the end value, which may push out the last multiple. Marks
// are stored in order from start to end, and the distance tests rely on that.
void GraduationComponent::ComputeGraduations()
{
    mMarks.clear();
    // SetStep does not check its value, and the division by the step below needs one that is not
    // 0. The old marks are already cleared, so nothing is drawn.
    if (!(mStep > 0.0f))
        return;
    const bool horizontal = IsHorizontal();
    const int size = horizontal ? getWidth() : getHeight();
    const int reference = horizontal ? mReferenceWidth : mReferenceHeight;
    // Scale against the reference size. With a reference height of 90, a height of 180 and a
    // padding of 4, d is 2, near is 8, g is 164 and far is 172.
    const float d = reference > 0 ? static_cast<float>(size) / static_cast<float>(reference) : 1.0f;
    const float g = static_cast<float>(size) - 2.0f * static_cast<float>(mInset) * d;
    const int near = static_cast<int>(static_cast<float>(mInset) * d);
    const int far = static_cast<int>(static_cast<float>(mInset) * d + g);
    const int minDistance = static_cast<int>(static_cast<float>(mMinDistance) * d);
    // Pixel positions grow downwards and to the right, so a scale that rises upwards or to the
    // left starts at the far end and subtracts its offsets.
    const bool fromFar = RunsFromFarEnd();
    const int start = fromFar ? far : near;
    const int end = fromFar ? near : far;

    const float vStart = mMapping.NormalizedToValue(0.0f);
    const float vEnd = mMapping.NormalizedToValue(1.0f);
    // A mapping may run downwards. The step then takes a negative sign, so that counting k up
    // still moves from vStart towards vEnd.
    const float step = vStart > vEnd ? -mStep : mStep;
    const float low = std::min(vStart, vEnd);
    const float high = std::max(vStart, vEnd);
    // The factor changes the label and not the position: with a factor of 0.001 the mark of the
    // value 1000 is labelled as 1.
    mMarks.push_back({start, vStart * mFactor});

    // Multiples of the step, counted so that no rounding accumulates.
    long long k = static_cast<long long>(vStart / step);
    // The cast cuts towards zero, so the first multiple can lie on or before the start, which has
    // its mark already. With a rising scale from 25 and a step of 10, k is 2 and 20 is skipped for
    // 30; from -25, k is -2 and -20 is kept.
    if (mMapping.ValueToNormalized(static_cast<float>(k) * step) <= 0.0f)
        ++k;
    for (float w = static_cast<float>(k) * step; w >= low && w <= high;
         w = static_cast<float>(++k) * step)
    {
        const int offset = static_cast<int>(g * mMapping.ValueToNormalized(w));
        const int position = fromFar ? start - offset : start + offset;
        // Compared with the last mark kept, not the last multiple tried. For 0 to 1 linear, bottom
        // to top, with g 82, start 86, step 0.1 and a distance of 15: 0.1 lands on 78, 8 pixels
        // away, and is dropped; 0.2 lands on 70, 16 away, and is kept.
        if (std::abs(position - mMarks.back().mPosition) > minDistance)
            mMarks.push_back({position, w * mFactor});
    }
    // The end mark wins over a multiple that is too close to it, including one that falls on the
    // end itself. The size test protects the start mark, so both ends remain even on a very short
    // scale.
    if (mMarks.size() > 1 && std::abs(end - mMarks.back().mPosition) < minDistance)
        mMarks.pop_back();
    mMarks.push_back({end, vEnd * mFactor});
}

void GraduationComponent::SetStep(float step)
{
    mStep = step;
    ComputeGraduations();
    repaint();
}

void GraduationComponent::SetMapping(const MappingTools::Mapping& mapping)
{
    mMapping = mapping;
    ComputeGraduations();
    repaint();
}

void GraduationComponent::SetMargin(int pixels)
{
    mInset = pixels;
    ComputeGraduations();
    repaint();
}

// The value is not checked: one outside the Style range is laid out like kTopToBottom, since both
// layout tests are then false.
void GraduationComponent::SetDirection(int direction)
{
    mStyle = direction;
    ComputeGraduations();
    repaint();
}

void GraduationComponent::UpdateAfterChildrenLoading()
{
    // On the first load the references are still 0, so the marks are computed at scale 1, which is
    // also the scale that the references stored next give for this size.
    ComputeGraduations();
    mReferenceHeight = getHeight();
    mReferenceWidth = getWidth();
}

void GraduationComponent::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    ComputeGraduations();
}

// Scales the font along the axis of the scale only: a horizontal one follows the width, a vertical
// one the height. Without a reference the font stays as it is.
juce::Font GraduationComponent::MarkFont() const
{
    juce::Font font = GetFont();
    if (IsHorizontal())
    {
        if (mReferenceWidth > 0)
            font.setHeight(font.getHeight() * static_cast<float>(getWidth()) /
                           static_cast<float>(mReferenceWidth));
    }
    else if (mReferenceHeight > 0)
        font.setHeight(font.getHeight() * static_cast<float>(getHeight()) /
                       static_cast<float>(mReferenceHeight));
    return font;
}

// Has to use the same font, label text and line height as PaintComponent, or the reported texts
// would differ from those on screen.
void GraduationComponent::AppendDrawnTexts(std::vector<DrawnText>& ioTexts) const
{
    const juce::Font font = MarkFont();
    const int lineHeight = static_cast<int>(std::ceil(font.getHeight()));
    for (const Mark& mark : mMarks)
    {
        DrawnText text;
        const juce::String label = Utf8ToJuceString(LabelText(mark.mValue));
        text.mText = label.toStdString();
        text.mFontHeight = font.getHeight();
        text.mWidth = font.getStringWidthFloat(label);
        if (IsHorizontal())
            text.mBox = {static_cast<float>(mark.mPosition) - text.mWidth / 2.0f, 0.0f, text.mWidth,
                         static_cast<float>(getHeight())};
        else
            text.mBox = {0.0f, static_cast<float>(mark.mPosition - lineHeight / 2),
                         static_cast<float>(getWidth()), static_cast<float>(lineHeight)};
        ioTexts.push_back(text);
    }
}

void GraduationComponent::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    g.setColour(GetTextColour());
    const juce::Font font = MarkFont();
    const juce::Justification justification(GetTextJustification());
    if (IsHorizontal())
    {
        g.setFont(font);
        for (const Mark& mark : mMarks)
        {
            g.fillRect(mark.mPosition, 0, 1, 2);
            const juce::String text = Utf8ToJuceString(LabelText(mark.mValue));
            // The spare pixel leaves room for the rounding of the width; the box is centred on the
            // tick.
            const int w = font.getStringWidth(text) + 1;
            g.drawText(text, mark.mPosition - w / 2, 0, w, getHeight(), justification, false);
        }
        return;
    }
    const float a = mReferenceHeight > 0
                        ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight)
                        : 1.0f;
    g.setFont(font);
    const int tick = static_cast<int>(kVerticalTick * a);
    const int lineHeight = static_cast<int>(std::ceil(font.getHeight()));
    // Left justified labels put the ticks on the left edge and the text after them; any other
    // justification puts the ticks on the right edge and the text before them.
    const bool left = justification.testFlags(juce::Justification::left);
    for (const Mark& mark : mMarks)
    {
        const juce::String text = Utf8ToJuceString(LabelText(mark.mValue));
        const int top = mark.mPosition - lineHeight / 2;
        if (left)
        {
            g.fillRect(0, mark.mPosition, tick, 1);
            // The text starts one and a half ticks from the edge: a tick of 8 pixels puts it at
            // 12, which leaves a gap of 4.
            const int x = static_cast<int>(1.5f * static_cast<float>(tick));
            g.drawText(text, x, top, getWidth() - x, lineHeight, justification, false);
        }
        else
        {
            g.fillRect(getWidth() - tick, mark.mPosition, tick, 1);
            const int labelEnd = getWidth() - static_cast<int>(1.5f * static_cast<float>(tick));
            g.drawText(text, 0, top, labelEnd, lineHeight, justification, false);
        }
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
