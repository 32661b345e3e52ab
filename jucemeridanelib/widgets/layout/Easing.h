#pragma once
// The easing curves of the animations and animators, by number:
//   0 Linear, 1 InQuad, 2 OutQuad, 3 InOutQuad, 4 InCubic, 5 OutCubic, 6 InOutCubic,
//   7 InQuart, 8 OutQuart, 9 InOutQuart, 10 InQuint, 11 OutQuint, 12 InOutQuint.
// Any other number is linear. t is the elapsed fraction and is not clamped; single precision.

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

// The number of an easing name of the description; any other text gives 0 (linear).
int GetEasingType(const std::string& name);
float Ease(int type, float t);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
