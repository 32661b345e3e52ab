// SmartComponent: the common attributes of a component element of the UI description.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/drawables/DrawableLine.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

#include "basictools/CException.h"

#include <cstdio>
#include <iterator>
#include <map>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

using UIBuilderUtils::GetAttribute;

// "%f": six decimals.
std::string SixDecimals(double value)
{
    // snprintf writes at most 64 characters with the terminator, so a very large number is cut
    // short in the message instead of overrunning the buffer. 12.5 becomes "12.500000".
    char text[64];
    std::snprintf(text, sizeof(text), "%f", value);
    return text;
}

// The reading state of one component: the node, its style, the context copy with the macros.
struct AttributeReader
{
    XmlNode* mNode;
    const XmlNode* mStyle;
    // A reference, not a copy: a value written through Macro is seen by the next Evaluate, and
    // MacroScope can undo it because both work on the same map.
    UIBuilderContext& mContext;
    std::string mNodeName;

    // The style takes part in every lookup made here, so an attribute can come from the predefined
    // style as well as from the element itself.
    const XmlAttribute* Find(const char* name) const { return GetAttribute(name, mNode, mStyle); }

    // The result depends on when this is called, since the expression is computed with the
    // constants as they stand at that moment. The attribute must not be null.
    double Evaluate(const XmlAttribute* attribute) const
    {
        return UIBuilderUtils::Evaluate(AttributeValue(*attribute), mContext);
    }

    std::string Path(const XmlAttribute* attribute) const
    {
        return ReplaceStringConstants(AttributeValue(*attribute), mContext.mStringConstants);
    }

    // Calls apply(value) when the boolean attribute is given.
    template <typename Apply>
    void Bool(const char* name, Apply&& apply) const
    {
        // An absent attribute makes no call, so the component keeps the value it already has
        // instead of being reset to false.
        if (const XmlAttribute* attribute = Find(name))
            apply(GetBoolAttribute(attribute, mNodeName));
    }

    juce::Colour Colour(const XmlAttribute* attribute) const
    {
        return AColour::GetColourFromAttribute(attribute, mContext.mStringConstants);
    }

    // operator[] would insert a missing name with 0. The names used here are already in the map
    // because MacroScope puts them there first, and a name outside kMacros would stay in the
    // context after the reading.
    double& Macro(const char* name) { return mContext.mConstants[name]; }
};

// The size of the background image: its file header, or the bounds of its drawing for an SVG.
bool BackgroundImageSize(SmartComponent& component, double& width, double& height)
{
    // The path comes from the entry that SetImage stored, so the background must be set before
    // this is called. On false, width and height keep the caller's values.
    const std::string path = component.GetBackgroundImagePath();
    if (MeridaneImageManager::IsSvg(path))
    {
        const juce::Drawable* drawing =
            CSingleton<MeridaneImageManager>::GetInstance()->GetDrawable(path);
        if (drawing == nullptr)
            return false;
        const juce::Rectangle<float> bounds = drawing->getDrawableBounds();
        width = bounds.getWidth();
        height = bounds.getHeight();
        return true;
    }
    int w = 0;
    int h = 0;
    if (!component.GetImageSize(SmartComponent::kBackgroundImage, w, h))
        return false;
    width = w;
    height = h;
    return true;
}

// Works on the fractional values, before truncation, and throws before setBounds is reached.
// Touching the edge is allowed: in a parent 200 wide, x 150 with w 50 passes, while x 150.5 with w
// 50 gives 200.5 and fails. A component without a parent has nothing to be checked against.
void CheckBounds(const SmartComponent& component, double x, double y, double w, double h)
{
    const juce::Component* parent = component.getParentComponent();
    if (!component.GetCheckBounds() || parent == nullptr)
        return;
    const std::string name = component.GetComponentName();
    const std::string parentName = parent->getName().toStdString();
    if (x < 0)
        THROW_CEXCEPTION("Position X is negative for component " + name);
    if (y < 0)
        THROW_CEXCEPTION("Position Y is negative for component " + name);
    if (x + w > parent->getWidth())
        THROW_CEXCEPTION("Horizontal Bounds Failure: " + name + " (x:" + SixDecimals(x) +
                         ",w:" + SixDecimals(w) + ")" + " Parent : " + parentName +
                         " (w:" + std::to_string(parent->getWidth()) + ")" + "\n");
    if (y + h > parent->getHeight())
        THROW_CEXCEPTION("Vertical Bounds Failure: " + name + " (y:" + SixDecimals(y) +
                         ",h:" + SixDecimals(h) + ")" + " Parent : " + parentName +
                         " (h:" + std::to_string(parent->getHeight()) + ")" + "\n");
}

// Must run after setBounds, because each drawable is given the component's width and height before
// its own attributes are read. Drawables are added in document order, and those added before an
// exception stay on the component.
void ReadGraphics(XmlNode* graphics, SmartComponent& component, const UIBuilderContext& context)
{
    for (XmlNode* child = graphics->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text between the elements are nodes too; without this test they would be
        // asked for a title.
        if (child->type() != rapidxml::node_element)
            continue;
        const XmlAttribute* titleAttribute = child->first_attribute("title");
        CheckRequiredAttribute(titleAttribute, __FILE__, __LINE__, "title");
        const std::string title =
            ReplaceStringConstants(AttributeValue(*titleAttribute), context.mStringConstants);
        const std::string kind(child->name(), child->name_size());
        if (kind == "drawable")
        {
            // The unique_ptr frees the drawable if reading its attributes throws. It is released
            // only once the drawable is complete and handed to the component.
            auto drawable = std::make_unique<ADrawable>(title);
            drawable->SetSize(component.getWidth(), component.getHeight());
            drawable->GetDrawableAttribute(child, context, false);
            component.AddDrawable(drawable.release());
        }
        else if (kind == "line")
        {
            auto line = std::make_unique<DrawableLine>(title);
            line->SetSize(component.getWidth(), component.getHeight());
            line->GetDrawableLineAttribute(child, context);
            component.AddDrawable(line.release());
        }
        else
        {
            THROW_CEXCEPTION("Unknown drawable type : " + kind + " for drawable " + title);
        }
    }
}

// The names that MacroScope saves and restores. A macro newly set by the reading must be listed
// here, otherwise its value would leak into the next component read with the same context.
constexpr const char* const kMacros[] = {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"};

// Gives the position macros of one component to a context and puts the earlier values back when
// the reading ends, also by an exception (a macro that was absent is removed again).
class MacroScope
{
public:
    explicit MacroScope(std::map<std::string, double>& constants) : mConstants(constants)
    {
        for (std::size_t i = 0; i < std::size(kMacros); ++i)
        {
            // emplace does not overwrite: a macro already in the map keeps its value and is marked
            // as present, while an absent one starts at -1, the mark for "not known" that the
            // offset step tests.
            const auto found = constants.emplace(kMacros[i], -1.0);
            mWasPresent[i] = !found.second;
            mSaved[i] = found.first->second;
        }
    }
    ~MacroScope()
    {
        for (std::size_t i = 0; i < std::size(kMacros); ++i)
        {
            if (mWasPresent[i])
                mConstants[kMacros[i]] = mSaved[i];
            else
                mConstants.erase(kMacros[i]);
        }
    }
    // A copy would restore the same map a second time when it is destroyed, possibly over newer
    // values.
    MacroScope(const MacroScope&) = delete;
    MacroScope& operator=(const MacroScope&) = delete;

private:
    std::map<std::string, double>& mConstants;
    double mSaved[std::size(kMacros)] = {};
    bool mWasPresent[std::size(kMacros)] = {};
};

}  // namespace

void SmartComponent::GetSmartComponentAttribute(XmlNode* node, SmartComponent* component,
                                                const UIBuilderContext& context)
{
    // The reading writes macros into its context, so a caller with a const context gets a private
    // copy. ReadSmartComponentAttribute can be called directly when the context may be modified
    // for the duration of the call.
    UIBuilderContext copy = context;
    ReadSmartComponentAttribute(node, component, copy);
}

// Each step builds on the earlier ones: parent and sibling fill the macros, image or sibling gives
// a default size, then x, y, w and h are evaluated with what is known so far and checked before
// setBounds. The drawings come last because they take the final size. A failure throws, and
// settings already made on the component, such as its images, stay.
void SmartComponent::ReadSmartComponentAttribute(XmlNode* node, SmartComponent* component,
                                                 UIBuilderContext& context)
{
    if (node == nullptr || component == nullptr)
        THROW_CEXCEPTION("Node or component null when reading the common attributes");
    SmartComponent& c = *component;
    const std::string name = c.GetComponentName();

    // 1-2. Style, and the macros of this component for the time of the reading.
    const MacroScope macros(context.mConstants);
    AttributeReader r{node,
                      UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                         context.mPredefinedStyles),
                      context, std::string(node->name(), node->name_size())};

    // 3. The parent and the sibling registered last.
    if (const juce::Component* parent = c.getParentComponent())
    {
        r.Macro("PW") = parent->getWidth();
        r.Macro("PH") = parent->getHeight();
        // The parent may be a plain JUCE component. It then still gives PW and PH, but no sibling
        // macros.
        const auto* smartParent = dynamic_cast<const SmartComponent*>(parent);
        if (smartParent != nullptr && smartParent->GetNbChildren() > 0)
        {
            const SmartComponent* previous = smartParent->GetPreviousComponent();
            if (previous == nullptr)
                THROW_CEXCEPTION("Error when getting previous component of component " + name);
            r.Macro("PXB") = previous->getX();
            r.Macro("PXE") = previous->getX() + previous->getWidth();
            r.Macro("PYB") = previous->getY();
            r.Macro("PYE") = previous->getY() + previous->getHeight();
        }
    }

    // 4. Background image; its size is the default size.
    bool hasDefaultSize = true;
    // Without an image or offsets, the size the component already has is the default. If that is
    // 0, a missing "w" or "h" ends in the exceptions below.
    double dw = c.getWidth();
    double dh = c.getHeight();
    if (const XmlAttribute* bgImage = r.Find(kBackgroundImage))
    {
        const std::string path = r.Path(bgImage);
        if (!c.SetImage(kBackgroundImage, path, true))
            THROW_CEXCEPTION("Can't find background image " + AttributeValue(*bgImage) +
                             " for component " + name);
        c.SetSizeFromImage(kBackgroundImage);
        // The hover image starts as the same picture. A hover attribute of its own, read in step
        // 12, replaces this entry, so this call has to come first.
        c.SetImage(kBackgroundHoverImage, path, true);
        // An image whose size cannot be read gives no default: "w" and "h" are then required.
        hasDefaultSize = BackgroundImageSize(c, dw, dh);
    }

    // 5. Offsets from the previous sibling.
    const XmlAttribute* offsetX = r.Find("offset-x");
    const XmlAttribute* offsetY = r.Find("offset-y");
    bool hasPosition = false;
    double x = -1;
    double y = -1;
    if (offsetX != nullptr || offsetY != nullptr)
    {
        // With no earlier sibling the offsets count from 0. Left at -1, an offset-x of 10 would
        // give 9.
        if (r.Macro("PXB") == -1)
            r.Macro("PXB") = r.Macro("PYB") = r.Macro("PXE") = r.Macro("PYE") = 0;
        // A given offset counts from the sibling's end, a missing one aligns with its start. For a
        // sibling at x 20 with width 100, PXB is 20 and PXE 120: offset-x 10 gives x 130, and
        // without offset-x x is 20.
        x = offsetX != nullptr ? r.Evaluate(offsetX) + r.Macro("PXE") : r.Macro("PXB");
        y = offsetY != nullptr ? r.Evaluate(offsetY) + r.Macro("PYE") : r.Macro("PYB");
        // The sibling's size now replaces the default from the image or the component. With no
        // sibling both values are 0, so "w" and "h" must then be given.
        dw = r.Macro("PXE") - r.Macro("PXB");
        dh = r.Macro("PYE") - r.Macro("PYB");
        hasDefaultSize = true;
        hasPosition = true;
    }

    // 6. Position.
    const XmlAttribute* xAttribute = r.Find("x");
    if (!hasPosition)
        CheckRequiredAttribute(xAttribute, __FILE__, __LINE__, "x");
    // An explicit "x" wins over the position from the offsets, but the default size taken from the
    // sibling remains.
    if (xAttribute != nullptr)
        x = r.Evaluate(xAttribute);
    const XmlAttribute* yAttribute = r.Find("y");
    if (!hasPosition)
        CheckRequiredAttribute(yAttribute, __FILE__, __LINE__, "y");
    if (yAttribute != nullptr)
        y = r.Evaluate(yAttribute);

    // 7-8. Size; "FILL" is the room left.
    r.Macro("FILL") = r.Macro("PW") - x;
    const XmlAttribute* wAttribute = r.Find("w");
    if (!hasDefaultSize)
        CheckRequiredAttribute(wAttribute, __FILE__, __LINE__, "w");
    const double w = wAttribute != nullptr ? r.Evaluate(wAttribute) : dw;
    // Written as a negation so that NaN, which fails every comparison, is rejected as well.
    if (!(w > 0))
        THROW_CEXCEPTION("Width is negative or null for component " + name);
    r.Macro("FILL") = r.Macro("PH") - y;
    const XmlAttribute* hAttribute = r.Find("h");
    if (!hasDefaultSize)
        CheckRequiredAttribute(hAttribute, __FILE__, __LINE__, "h");
    const double h = hAttribute != nullptr ? r.Evaluate(hAttribute) : dh;
    if (!(h > 0))
        THROW_CEXCEPTION("Height is negative or null for component " + name);

    // 9. Flags read before the bounds.
    r.Bool("check-bounds", [&](bool on) { c.SetCheckBounds(on); });
    r.Bool("should-save-bounds", [&](bool on) { c.SetShouldSaveBounds(on); });
    r.Bool("is-resizing", [&](bool on) { c.SetIsResizing(on); });
    r.Bool("save-buffer-to-image", [&](bool on) { c.setBufferedToImage(on); });
    r.Bool("is-opaque", [&](bool on) { c.setOpaque(on); });

    // 10-11. Bounds check, then the bounds (fractional values only truncated here).
    CheckBounds(c, x, y, w, h);
    const std::string what = "Bounds of component " + name;
    // The four values are truncated one by one, so the right edge can differ from the exact sum: x
    // 10.7 with w 20.6 becomes 10 and 20, ending at 30 and not 31.
    c.setBounds(UIBuilderUtils::TruncateToInt(x, what), UIBuilderUtils::TruncateToInt(y, what),
                UIBuilderUtils::TruncateToInt(w, what), UIBuilderUtils::TruncateToInt(h, what));

    // 12. The remaining attributes.
    r.Bool("alpha-hit-test", [&](bool on) { c.mAlphaHitTestOff = !on; });
    if (const XmlAttribute* threshold = r.Find("alpha-hit-test-threshold"))
        c.mAlphaHitTestThreshold = ParseLenientReal(AttributeValue(*threshold));
    if (const XmlAttribute* intercept = r.Find("intercept-mouse"))
    {
        // Only an explicit false has an effect. Children then stop receiving clicks too, unless
        // allow-click-on-children is true.
        if (!GetBoolAttribute(intercept, r.mNodeName))
        {
            const XmlAttribute* children = r.Find("allow-click-on-children");
            c.setInterceptsMouseClicks(false, children != nullptr &&
                                                  GetBoolAttribute(children, r.mNodeName));
        }
    }
    if (const XmlAttribute* hover = r.Find(kBackgroundHoverImage))
    {
        if (!c.SetImage(kBackgroundHoverImage, r.Path(hover), true))
            THROW_CEXCEPTION("Can't find background image hover " + AttributeValue(*hover) +
                             " for component " + name);
    }
    if (const XmlAttribute* colour = r.Find("fg-color"))
        c.SetForegroundColour(r.Colour(colour));
    if (const XmlAttribute* colour = r.Find("hover-color"))
        c.SetHoverColour(r.Colour(colour));
    if (const XmlAttribute* colour = r.Find("disable-color"))
        c.mDisableColour = r.Colour(colour);
    r.Bool("disable", [&](bool on) { c.setEnabled(!on); });
    // The URL is passed on as written, without the replacement of string constants that the
    // tooltip gets.
    if (const XmlAttribute* url = r.Find("url"))
        c.SetUrl(AttributeValue(*url));
    if (const XmlAttribute* tooltip = r.Find("tooltip"))
        c.SetTooltip(r.Path(tooltip));  // a repeated block's aliases ("Macro @M") filled
    // The value is looked up with the numeric constants, so it can depend on the context. A false
    // result does not open the component; it leaves the visibility alone.
    if (const XmlAttribute* hide = r.Find("hide"))
        if (GetMappedAttributeValue(hide, r.mNodeName, r.mContext.mConstants))
            c.CloseComponent(std::string());
    if (r.mContext.mSlotUI)
        r.Bool("hide-if-hosted", [&](bool on) {
            if (on)
                c.CloseComponent(std::string());
        });
    r.Bool("dropshadow", [&](bool on) {
        // JUCE keeps only the pointer and does not own the effect, so the shadow must live as long
        // as the component uses it.
        if (on)
            c.setComponentEffect(&c.GetDropShadow());
    });

    // 13. The component's own drawing.
    c.ADrawable::SetSize(c.getWidth(), c.getHeight());
    // The position macros are still set for this and for the extra drawables. FILL now holds the
    // room left in height, the last value given to it.
    c.GetDrawableAttribute(node, r.mContext, true);

    // 14. Extra drawables.
    if (XmlNode* graphics = node->first_node("graphics"))
        ReadGraphics(graphics, c, r.mContext);
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
