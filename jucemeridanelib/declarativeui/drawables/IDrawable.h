#pragma once
// What a component paints without images: its own drawing attributes (ADrawable) and the extra
// drawables of its element's "graphics" children (ADrawable, DrawableLine).
//
// A drawable has a name (for error texts) and a size, the owner's width and height. Drawables
// keep their geometry as fractions of that size, so the owner only hands them its new size when
// it is resized (SetSize) and the drawing follows. Attribute readers require a size first
// (CheckParentBounds). The owning component calls Paint after its own text and ReloadSkin when
// the skin changes; it owns its extra drawables.
//
// Message thread only.

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class IDrawable
{
public:
    explicit IDrawable(std::string name);
    virtual ~IDrawable() = default;
    IDrawable(const IDrawable&) = delete;
    IDrawable& operator=(const IDrawable&) = delete;

    // The bounds become (0, 0, w, h); only the width and height are read.
    virtual void SetSize(int w, int h);
    virtual void Paint(juce::Graphics& g) = 0;
    // Refreshes the colours that depend on the skin; nothing by default.
    virtual void ReloadSkin(const std::string& skinName);

    // Throws "Parent Component WIDTH of drawable " + name + " is null" while the width is 0,
    // else "Parent Component HEIGHT of drawable " + name + " is null" while the height is 0.
    void CheckParentBounds() const;

    const std::string& GetName() const { return mName; }
    int GetBoundsWidth() const { return mBounds.getWidth(); }
    int GetBoundsHeight() const { return mBounds.getHeight(); }

protected:
    std::string mName;
    juce::Rectangle<int> mBounds;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
