#pragma once
// Whether a resolution of the builder's list fits the screen: the room of the display holding
// the root's centre (its user area less the window frame, in physical pixels), as FitToScreen
// measures it. The size menu offers only the resolutions that fit.
//
// Message thread only.

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

class UIBuilder;

// False for a name the builder does not list.
bool ResolutionFitsScreen(const UIBuilder& builder, const std::string& name);

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
