// UIBuilder: resolutions and screen fitting, the bounds file of saved component positions, and
// the about box.

#include "jucemeridanelib/declarativeui/builder/IAboutPanel.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include "jucemeridanelib/Preset/SafeFileWriter.h"

#include "basictools/CException.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include <rapidxml/rapidxml_print.hpp>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

// The save functions and LoadComponentsBounds share these element and attribute names. Changing
// one makes positions in existing files unreachable.
constexpr const char* kBoundsRoot = "rootnode";
constexpr const char* kBoundsComponent = "component";
constexpr const char* kBoundsTitle = "title";
constexpr const char* kAboutPanel = "AboutPanel";

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

// Cuts towards zero: 2.9 gives 2 and -2.9 gives -2. Sizes and positions in this file are converted
// this way, so they do not round up past the space they were computed for.
int Truncate(double value)
{
    return static_cast<int>(value);
}

// A position as "%f" writes it, whatever the process's locale.
std::string FixedSix(double value)
{
    // Roomy enough for a screen coordinate times a display scale with six decimals: 150 * 1.25
    // becomes "187.500000".
    char text[64];
    const std::to_chars_result result =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

// A saved coordinate: leading blanks and a sign, then a finite number up to the first other
// character (as the standard conversion reads it, in any locale); nothing when unreadable.
std::optional<float> ReadCoordinate(const std::string& text)
{
    std::size_t start = text.find_first_not_of(" \t\n\r\f\v");
    // Text that is empty or all blanks has no character to start from.
    if (start == std::string::npos)
        return std::nullopt;
    if (text[start] == '+')
        ++start;
    float value = 0.0f;
    const std::from_chars_result result =
        std::from_chars(text.data() + start, text.data() + text.size(), value);
    // The end pointer is deliberately left out of the test, so "12.5px" reads as 12.5. Infinity
    // and NaN parse without error and are refused here.
    if (result.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

XmlNode* AddElement(XmlDocument& document, XmlNode* parent, const char* name)
{
    // rapidxml keeps the name pointer without copying the text, so the name must live as long as
    // the document. The callers pass constants.
    XmlNode* node = document.allocate_node(rapidxml::node_element, name);
    parent->append_node(node);
    return node;
}

void AddAttribute(XmlDocument& document, XmlNode* node, const char* name, const std::string& value)
{
    // The value is copied into the document's own memory, because the caller's string is often a
    // temporary that is gone before printing. The copy includes the terminating zero, which
    // rapidxml needs to measure a value passed with length 0. The name length 0 likewise tells it
    // to measure the name.
    node->append_attribute(
        document.allocate_attribute(name, document.allocate_string(value.c_str(), value.size() + 1),
                                    0, value.size()));
}

// Writes an element for each component it visits, even one without a saved position, because
// ApplyEntry finds nested components by following the same nesting.
void WriteComponent(XmlDocument& document, XmlNode* parent, SmartComponent& component, double scale)
{
    XmlNode* node = AddElement(document, parent, kBoundsComponent);
    AddAttribute(document, node, kBoundsTitle, component.GetComponentName());
    if (component.GetShouldSaveBounds())
    {
        // Multiplying by the display scale makes the file independent of it: x = 100 at scale 1.5
        // is stored as 150 and loads as 75 at scale 2.
        AddAttribute(document, node, "x", FixedSix(component.getX() * scale));
        AddAttribute(document, node, "y", FixedSix(component.getY() * scale));
    }
    for (int i = 0; i < component.GetNbChildren(); ++i)
        if (SmartComponent* child = component.GetChild(i))
            WriteComponent(document, node, *child, scale);
}

// The registered child of that name directly below the parent.
SmartComponent* DirectChild(const SmartComponent& parent, const std::string& name)
{
    // Grandchildren are not searched, and the first match wins among children of the same name.
    for (int i = 0; i < parent.GetNbChildren(); ++i)
        if (SmartComponent* child = parent.GetChild(i))
            if (child->GetComponentName() == name)
                return child;
    return nullptr;
}

// Counterpart of WriteComponent: matches an element to a child of the parent by title, applies its
// position, then descends with that child as the new parent.
void ApplyEntry(XmlNode* element, SmartComponent& parent, double scale)
{
    const XmlAttribute* title = element->first_attribute(kBoundsTitle);
    CheckRequiredAttribute(title, __FILE__, __LINE__, kBoundsTitle);
    SmartComponent* child = DirectChild(parent, AttributeValue(*title));
    // An entry for a component that no longer exists is dropped together with everything nested in
    // it.
    if (child == nullptr)
        return;
    const XmlAttribute* x = element->first_attribute("x");
    const XmlAttribute* y = element->first_attribute("y");
    if (child->GetShouldSaveBounds() && x != nullptr && y != nullptr)
    {
        const std::optional<float> savedX = ReadCoordinate(AttributeValue(*x));
        const std::optional<float> savedY = ReadCoordinate(AttributeValue(*y));
        // Both coordinates must be readable, so a component is never moved along one axis alone.
        if (savedX && savedY)
        {
            const int left = Truncate(*savedX / scale);
            const int top = Truncate(*savedY / scale);
            // The file holds positions without sizes, so the current width and height are passed
            // on. The parent's relative bounds and the component itself get the same position to
            // keep them in step.
            parent.SetChildRelativeBounds(child, left, top, child->getWidth(), child->getHeight());
            child->setTopLeftPosition(left, top);
        }
        else
        {
            DUI_LOG_LOCATED(kLogGui, CLog::kError,
                            "Unreadable saved position (x:", AttributeValue(*x),
                            ",y:", AttributeValue(*y), ") of ", child->GetComponentName(),
                            ": its position is kept");
        }
    }
    // Nested entries are applied even when this component has no saved position or an unreadable
    // one.
    for (XmlNode* nested = element->first_node(kBoundsComponent); nested != nullptr;
         nested = nested->next_sibling(kBoundsComponent))
        ApplyEntry(nested, *child, scale);
}

}  // namespace

std::shared_ptr<const IDisplays> UIBuilder::GetDisplays() const
{
    return mDisplays != nullptr ? mDisplays : GetDefaultDisplays();
}

// Picks the display under the centre of the root component, which settles the case of a window
// lying across two displays. When asked, it also gives the distance from the top of the usable
// area to the top of the root.
DisplayArea UIBuilder::RootDisplay(int* rootTop) const
{
    const std::shared_ptr<const IDisplays> displays = GetDisplays();
    if (mRootComponent == nullptr)
    {
        // Without a root component there is no position to ask about, so the display at the origin
        // stands in.
        if (rootTop != nullptr)
            *rootTop = 0;
        return displays->GetDisplayAt({});
    }
    const juce::Point<int> centre =
        mRootComponent->localPointToGlobal(mRootComponent->getLocalBounds().getCentre());
    const DisplayArea display = displays->GetDisplayAt(centre);
    if (rootTop != nullptr)
    {
        // The factor brings the screen position into the units of the user area before its top is
        // subtracted: 300 * 0.5 - 30 gives 120.
        const int screenTop = mRootComponent->localPointToGlobal(juce::Point<int>()).y;
        *rootTop = Truncate(screenTop * display.mScreenToArea) - display.mUserArea.getY();
    }
    return display;
}

void UIBuilder::ApplyResolutionSize(const Resolution& resolution, double scale)
{
    if (mRootComponent == nullptr)
        return;
    // Resolutions are divided by the display scale to get component units: a width of 1200 at
    // scale 1.5 becomes 800.
    mRootComponent->setSize(Truncate(resolution.mW / scale), Truncate(resolution.mH / scale));
    mRootComponent->SetImageSize(resolution.mName, resolution.mPath);
}

// Expects the items of the size parameter in the same order as the list of resolutions, because
// the index of one is used for the other.
void UIBuilder::SetSizeParameter(std::size_t index)
{
    const std::unique_ptr<IParameterController> controller(
        CreateParameterController(mContext.mSizeParamId, nullptr, nullptr));
    if (!controller)
        return;
    const int count = controller->GetNbItems();
    // Spreads the indices over 0 to 1: index 2 of 5 items gives 2 / 4 = 0.5. A single item gives 0
    // and avoids a division by zero.
    const float value =
        count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
    // An unchanged value is not written again, which spares the parameter's listeners a needless
    // call.
    if (controller->GetValue() != value)
        controller->SetValue(value, true);
}

void UIBuilder::SetResolution(const std::string& name)
{
    const std::vector<Resolution>& resolutions = mContext.mResolutions;
    int rootTop = 0;
    const DisplayArea display = RootDisplay(&rootTop);
    const double scale = display.mScale;
    if (name == mContext.mCurrentResolution)
        return;
    // Stored before the size parameter is written: if a listener answers by asking for the same
    // resolution, the test above ends that nested call at once.
    mContext.mCurrentResolution = name;

    const auto found = std::find_if(resolutions.begin(), resolutions.end(),
                                    [&name](const Resolution& r) { return r.mName == name; });
    if (found == resolutions.end())
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "Resolution ", name, " not found in UIBuilder");
        // An unknown name falls back to the size of the last resolution, leaving the size
        // parameter, fonts and images as they are.
        if (!resolutions.empty() && mRootComponent != nullptr)
            mRootComponent->setSize(Truncate(resolutions.back().mW / scale),
                                    Truncate(resolutions.back().mH / scale));
        return;
    }
    // A copy, so that the values below do not depend on what listeners do while the size parameter
    // changes.
    const Resolution resolution = *found;
    if (mContext.mSizeParamId != kNoParamId)
        SetSizeParameter(static_cast<std::size_t>(found - resolutions.begin()));

    CSingleton<MeridaneImageManager>::GetInstance()->SetImageSizeName(resolution.mPath);

    ALookAndFeel& lookAndFeel = *CSingleton<ALookAndFeel>::GetInstance();
    const juce::Font base = lookAndFeel.GetDefaultFont();
    // The last resolution is the reference for font sizes. The fallback of 1 avoids a division by
    // zero.
    const double reference = resolutions.back().mW > 0 ? resolutions.back().mW : 1;
    // At scale 1 with a reference width of 2000, a resolution 1000 wide leaves the font height as
    // it is and one 2000 wide doubles it.
    lookAndFeel.SetDefaultFont(base.withHeight(
        static_cast<float>(base.getHeight() * 2.0 / scale * (resolution.mW / reference))));

    if (mRootComponent == nullptr)
        return;
    const int width = Truncate(resolution.mW / scale);
    const int naturalHeight = Truncate(resolution.mH / scale);
    // Carries the current proportions over to the new width, so a root of 800 x 600 going to 1200
    // gets 900. Working in double avoids an integer division, and a root without width uses the
    // resolution's own height.
    const int keptAspectHeight = mRootComponent->getWidth() > 0
                                     ? Truncate(static_cast<double>(mRootComponent->getHeight()) *
                                                width / mRootComponent->getWidth())
                                     : naturalHeight;
    int available = 0;
    if (mContext.mNKSHost)
    {
        // In this mode the root component states its own limit, and neither the screen nor a
        // window frame is considered.
        available = mRootComponent->GetMaxHeight();
    }
    else
    {
        // The room from the top of the root down to the bottom of the user area, such as 1000 -
        // 100 = 900. Below a parent component the window's borders and caption are taken off as
        // well.
        available = display.mUserArea.getHeight() - rootTop;
        if (mRootComponent->getParentComponent() != nullptr)
        {
            const WindowFrameMetrics frame = GetDisplays()->GetWindowFrame();
            available -= 2 * frame.mPaddedBorderWidth + frame.mCaptionHeight;
        }
    }
    // The larger of the two heights is wanted, but the available room has the last word: 800 and
    // 900 with 850 available give 850. The width is not limited here.
    mRootComponent->setSize(width, std::min(available, std::max(naturalHeight, keptAspectHeight)));
    mRootComponent->SetImageSize(resolution.mName, resolution.mPath);
}

void UIBuilder::FitToScreen()
{
    const DisplayArea display = RootDisplay(nullptr);
    const WindowFrameMetrics frame = GetDisplays()->GetWindowFrame();
    const double scale = display.mScale;
    // The user area is multiplied by the scale because resolutions are compared in unscaled
    // pixels: 1280 at scale 1.5 allows 1920. The frame is subtracted first, while it is in the
    // units of the area.
    FitResolution(Truncate(display.mUserArea.getWidth() * scale),
                  Truncate((display.mUserArea.getHeight() - 2 * frame.mPaddedBorderWidth -
                            frame.mCaptionHeight) *
                           scale),
                  scale);
}

void UIBuilder::FitResolution(int maxWidth, int maxHeight, double scale)
{
    const std::vector<Resolution>& resolutions = mContext.mResolutions;
    if (resolutions.empty())
        return;
    auto fits = [maxWidth, maxHeight](const Resolution& r) {
        // Strictly smaller on both axes: a resolution exactly as large as the limit does not fit.
        return r.mW < maxWidth && r.mH < maxHeight;
    };
    if (mContext.mSizeParamId != kNoParamId)
    {
        const std::unique_ptr<IParameterController> controller(
            CreateParameterController(mContext.mSizeParamId, nullptr, nullptr));
        const int index = controller ? controller->GetDiscreteIndex() : -1;
        // The size already selected by the parameter is kept if it fits, even when a later one
        // would fit too. The index is checked because the parameter may have more items than there
        // are resolutions, and -1 stands for no controller.
        if (index >= 0 && static_cast<std::size_t>(index) < resolutions.size() &&
            fits(resolutions[static_cast<std::size_t>(index)]))
        {
            ApplyResolutionSize(resolutions[static_cast<std::size_t>(index)], scale);
            return;
        }
    }
    // The last fitting entry wins, whatever its size, so the order of the list matters. With a
    // limit of 1300 x 800, the list 800 x 500, 1200 x 700, 1600 x 1000 gives the second. If
    // nothing fits, the first is used.
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < resolutions.size(); ++i)
        if (fits(resolutions[i]))
            chosen = i;
    // Copied: the size parameter's listeners may apply a resolution meanwhile.
    const Resolution resolution = resolutions[chosen];
    Log().Log(kLogGui, CLog::kNotice, "[XML] Set Current size to ", resolution.mName);
    if (mContext.mSizeParamId != kNoParamId)
        SetSizeParameter(chosen);
    // Comes after the parameter change, so the chosen size prevails over one set by a listener.
    ApplyResolutionSize(resolution, scale);
}

bool UIBuilder::WriteBoundsDocument(const std::string& path, const std::string& text)
{
    // The first callback writes the text and the second reads the file back and compares it in
    // full, so a shortened or altered file does not count as written.
    const SafeWriteResult result = ReplaceFileSafely(
        path, [&text](std::ostream& out) { out << text; },
        [&text](std::istream& in) {
            std::ostringstream readBack;
            readBack << in.rdbuf();
            return readBack.str() == text;
        });
    if (!result.Succeeded())
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "Cannot write the bounds file ", path, " : ",
                        result.mError);
        return false;
    }
    return true;
}

bool UIBuilder::SaveComponentsBounds(const std::string& path)
{
    if (mRootComponent == nullptr)
        return false;
    XmlDocument document;
    XmlNode* root = AddElement(document, &document, kBoundsRoot);
    // The root component gets the single top entry, and LoadComponentsBounds starts from the
    // entries inside it.
    WriteComponent(document, root, *mRootComponent, RootDisplay(nullptr).mScale);
    std::string text;
    rapidxml::print(std::back_inserter(text), document);
    return WriteBoundsDocument(path, text);
}

bool UIBuilder::SaveRootComponentPosition(const std::string& path)
{
    if (mRootComponent == nullptr)
        return false;
    XmlDocument document;
    XmlNode* root = AddElement(document, &document, kBoundsRoot);
    XmlNode* component = AddElement(document, root, kBoundsComponent);
    AddAttribute(document, component, kBoundsTitle, mRootComponent->GetComponentName());
    // Stored as whole numbers without the display scale, unlike the positions written by
    // WriteComponent.
    AddAttribute(document, component, "x", std::to_string(mRootComponent->getX()));
    AddAttribute(document, component, "y", std::to_string(mRootComponent->getY()));
    std::string text;
    rapidxml::print(std::back_inserter(text), document);
    return WriteBoundsDocument(path, text);
}

bool UIBuilder::LoadComponentsBounds(const std::string& path)
{
    if (mRootComponent == nullptr)
        return false;
    XmlDocument document;
    // Parsed rapidxml nodes can point into the text they came from, so the buffer has to stay
    // alive while the entries are read.
    std::string buffer;
    XmlNode* root = nullptr;
    // Covers the loading alone. An exception raised while entries are applied goes on to the
    // caller.
    try
    {
        root = LoadXmlRootNode(path, document, buffer);
    }
    catch (const std::exception& error)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "Unreadable bounds file ", path, " : ",
                        error.what());
        return false;
    }
    if (root == nullptr)
        return false;
    // The root's own entry serves as a container: its title is not compared and its position is
    // not applied.
    if (XmlNode* rootEntry = root->first_node(kBoundsComponent))
    {
        const double scale = RootDisplay(nullptr).mScale;
        for (XmlNode* entry = rootEntry->first_node(kBoundsComponent); entry != nullptr;
             entry = entry->next_sibling(kBoundsComponent))
            ApplyEntry(entry, *mRootComponent, scale);
    }
    // Layouts are refreshed once all positions are in place, and also when the file held no
    // entries.
    for (ISmartComponentListener* layout : mLayouts)
        if (layout != nullptr)
            layout->ResizeItems(true);
    return true;
}

void UIBuilder::OpenAboutBox()
{
    SmartComponent* panel = GetComponent(kAboutPanel);
    // The name alone is not enough: a component with this title that does not implement
    // IAboutPanel is treated as missing.
    if (panel == nullptr || dynamic_cast<IAboutPanel*>(panel) == nullptr)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "No component called ", kAboutPanel);
        return;
    }
    panel->OpenComponent("");
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
