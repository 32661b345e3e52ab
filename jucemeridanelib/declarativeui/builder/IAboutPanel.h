#pragma once
// What the skin builder's about box opens: the component registered as "AboutPanel" must be
// one (the widget library's AboutPanel is); a component of that name of any other kind is
// refused, so that a label or a panel that happens to bear the name is never shown as the about
// box. Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

class IAboutPanel
{
public:
    virtual ~IAboutPanel() = default;
};

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
