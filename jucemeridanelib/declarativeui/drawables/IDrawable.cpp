/*
 * Stores the owner's size as a box at the origin and turns a zero width or height into an error
 * naming the drawable, for readers that need a real size; ReloadSkin does nothing until a subclass
 * overrides it.
 */
#include "jucemeridanelib/declarativeui/drawables/IDrawable.h"

#include "jucemeridanelib/declarativeui/log/UILog.h"

#include <utility>

namespace Meridane {
namespace JuceMeridaneLib {

IDrawable::IDrawable(std::string name) : mName(std::move(name)) {}

void IDrawable::SetSize(int w, int h)
{
    mBounds = juce::Rectangle<int>(0, 0, w, h);
}

void IDrawable::ReloadSkin(const std::string&) {}

void IDrawable::CheckParentBounds() const
{
    if (mBounds.getWidth() == 0)
        DUI_THROW_AT_FUNCTION("Parent Component WIDTH of drawable " + mName + " is null");
    if (mBounds.getHeight() == 0)
        DUI_THROW_AT_FUNCTION("Parent Component HEIGHT of drawable " + mName + " is null");
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
