// SmartComponent: opening and closing, skins and image sizes, named images and strips, the
// hover colour and URL, and the state properties.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

// Shows and hides a component, and gives it named images through one image manager shared by all
// components. A component stores just pairs of name and path; SetImage and AddImageStrip add them
// after a successful load, and the getters turn a name into its path and ask the manager for the
// picture or its size. The skin and the image size name live in the manager, so setting them
// through one component changes them for the others too. A skin change then goes down from this
// component through its drawables and children.
MeridaneImageManager& Images()
{
    return *CSingleton<MeridaneImageManager>::GetInstance();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Open and close

void SmartComponent::OpenComponent(const std::string&)
{
    // setVisible runs callbacks that may delete this component. The SafePointer then becomes null,
    // and it is tested first so that mBaseSignals is not read from a destroyed object.
    const juce::Component::SafePointer<SmartComponent> self(this);
    setVisible(true);
    if (self != nullptr && mBaseSignals != nullptr)
        mBaseSignals->mIsVisible();
}

void SmartComponent::CloseComponent(const std::string&)
{
    const juce::Component::SafePointer<SmartComponent> self(this);
    setVisible(false);
    // The signal follows the call, not a change of state: closing a component that is already
    // hidden sends it again.
    if (self != nullptr && mBaseSignals != nullptr)
        mBaseSignals->mIsNotVisible();
}

// Zero and negative values close, so 0 closes and 1 opens. CloseOrOpen is the exact reverse, for a
// control whose "on" value should hide the component.
void SmartComponent::OpenOrClose(int value)
{
    if (value > 0)
        OpenComponent(std::string());
    else
        CloseComponent(std::string());
}

void SmartComponent::CloseOrOpen(int value)
{
    if (value > 0)
        CloseComponent(std::string());
    else
        OpenComponent(std::string());
}

// ---------------------------------------------------------------------------------------------
// Skin, image size and size

void SmartComponent::SetSkin(const std::string& skinName)
{
    // The name must be set before ReloadImages, which reads it back from the manager. Only this
    // component and those below it are reloaded; other trees keep their look until they reload as
    // well.
    Images().SetSkinName(skinName);
    ReloadImages();
    repaint();
}

void SmartComponent::ReloadImages()
{
    const std::string skin = Images().GetSkinName();
    // Each drawable has its own try block, so one that cannot take the skin is logged and the rest
    // of the tree is still reloaded.
    auto reload = [&](IDrawable& drawable) {
        try
        {
            drawable.ReloadSkin(skin);
        }
        catch (const std::exception& e)
        {
            DUI_LOG_LOCATED(kLogGui, CLog::kError, "skin ", skin, " cannot colour drawable ",
                            drawable.GetName(), ": ", e.what());
        }
    };
    reload(*this);
    for (const auto& drawable : mExtraDrawables)
        reload(*drawable);
    // Recursion covers the whole subtree, and every child repeats the same steps for its own
    // drawables.
    for (ChildEntry& entry : mChildren)
        entry.mComponent->ReloadImages();
    repaint();
}

// The first argument is ignored: the size name applies to the whole manager, not to one image.
// Only this component is repainted.
void SmartComponent::SetImageSize(const std::string&, const std::string& sizeName)
{
    Images().SetImageSizeName(sizeName);
    repaint();
}

void SmartComponent::SetHeight(int height)
{
    setSize(getWidth(), height);
}

void SmartComponent::SetWidth(int width)
{
    setSize(width, getHeight());
}

void SmartComponent::SetSizeFromImage(const std::string& imageName)
{
    int width = 0;
    int height = 0;
    if (!GetImageSize(imageName, width, height))
        return;
    // Only a dimension that is still 0 or less is filled. A component of 0 by 30 with an image of
    // 64 by 48 becomes 64 by 30.
    setSize(getWidth() <= 0 ? width : getWidth(), getHeight() <= 0 ? height : getHeight());
}

// ---------------------------------------------------------------------------------------------
// Images

SmartComponent::ImageEntry* SmartComponent::FindImageEntry(const std::string& name)
{
    for (ImageEntry& entry : mImageEntries)
        if (entry.mName == name)
            return &entry;
    return nullptr;
}

const SmartComponent::ImageEntry* SmartComponent::FindImageEntry(const std::string& name) const
{
    for (const ImageEntry& entry : mImageEntries)
        if (entry.mName == name)
            return &entry;
    return nullptr;
}

// On failure an earlier image of the same name stays in place. On success an existing entry just
// gets the new path, so repeated calls do not make the list grow.
bool SmartComponent::SetImage(const std::string& name, const std::string& templatePath, bool warn)
{
    if (templatePath.empty())
        return false;
    std::string path;
    if (!Images().LoadImage(templatePath, path, false, warn))
        return false;
    if (ImageEntry* entry = FindImageEntry(name))
    {
        entry->mPath = path;
        return true;
    }
    // The file was found a moment ago; if it is gone now the image is not there to use.
    if (Images().ResolveImagePath(path).empty())
        return false;
    mImageEntries.push_back({name, path});
    return true;
}

bool SmartComponent::AddImageStrip(const std::string& name, const std::string& templatePath,
                                   int frameCount)
{
    // An empty path or a count below 1 is refused before the manager is asked for anything.
    if (templatePath.empty() || frameCount < 1)
        return false;
    std::string path;
    if (!Images().LoadImage(templatePath, path, true, true))
        return false;
    if (FindImageEntry(name) != nullptr)
    {
        Images().ReloadImageStrip(path);
        return true;
    }
    Images().ReloadImageStrip(path);
    // Numbered frame files, or one picture of stacked frames cut in memory.
    if (!Images().GetStripImage(path, frameCount, false).isValid() &&
        !Images().SliceImageStrip(path, frameCount))
        return false;
    // Reached only when the strip has its frames. For a frameCount of 8 the test above asks for
    // index 8, and slicing is tried only if that frame is not valid. If both fail, no entry is
    // added.
    mImageEntries.push_back({name, path});
    return true;
}

juce::Image* SmartComponent::GetImageByName(const std::string& name)
{
    const ImageEntry* entry = FindImageEntry(name);
    if (entry == nullptr)
        return nullptr;
    // The manager may not hold the picture at this moment, so a miss triggers one reload and a
    // second lookup. The result can still be nullptr, which callers must check.
    if (juce::Image* image = Images().FindImage(entry->mPath))
        return image;
    Images().ReloadImage(entry->mPath);
    return Images().FindImage(entry->mPath);
}

juce::Image SmartComponent::GetImageEntry(const std::string& name, int index)
{
    const ImageEntry* entry = FindImageEntry(name);
    // An unknown name gives an invalid image, not an exception. The index is passed on unchecked.
    if (entry == nullptr)
        return juce::Image();
    return Images().GetStripImage(entry->mPath, index);
}

bool SmartComponent::GetImageSize(const std::string& name, int& width, int& height)
{
    const ImageEntry* entry = FindImageEntry(name);
    if (entry == nullptr)
        return false;
    // The size is read from the file, so the picture need not be loaded. Use width and height only
    // when the result is true.
    const std::string file = Images().ResolveImagePath(entry->mPath);
    return !file.empty() && MeridaneImageManager::ReadImageFileSize(file, width, height);
}

bool SmartComponent::SetBackgroundImage(const std::string& templatePath)
{
    if (!SetImage(kBackgroundImage, templatePath, true))
        return false;
    // Must follow SetImage, because the size is looked up through the entry just stored. The
    // result is true even if the size cannot be read.
    SetSizeFromImage(kBackgroundImage);
    return true;
}

bool SmartComponent::SetBackgroundHoverImage(const std::string& templatePath)
{
    return SetImage(kBackgroundHoverImage, templatePath, true);
}

// An empty string means that no background has been set.
std::string SmartComponent::GetBackgroundImagePath() const
{
    const ImageEntry* entry = FindImageEntry(kBackgroundImage);
    return entry != nullptr ? entry->mPath : std::string();
}

// ---------------------------------------------------------------------------------------------
// Hover colour, URL, state

void SmartComponent::SetHoverColour(juce::Colour colour)
{
    mHoverColour = colour;
    // A fully transparent colour, alpha 0, stands for no hover effect, so the repaint on every
    // mouse move in or out is switched off with it.
    setRepaintsOnMouseActivity(colour.getAlpha() != 0);
}

void SmartComponent::SetUrl(const std::string& url)
{
    mUrl = url;
    // The hand cursor is set for any call, including one with an empty URL.
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

// The name is the whole saved state here, stored under the same key that SetStateProperties looks
// for.
SmartComponent::StateProperties SmartComponent::GetStateProperties()
{
    return {{kStateName, GetComponentName()}};
}

bool SmartComponent::SetStateProperties(const StateProperties& state)
{
    const auto name = state.find(kStateName);
    if (name == state.end())
    {
        DUI_LOG_LOCATED(kLogDescription, CLog::kError,
                        "could not find smart component's name in properties");
        // Without the name nothing is changed, and the caller learns of it from the result.
        return false;
    }
    setName(Utf8ToJuceString(name->second));
    return true;
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
