#pragma once
// IMappingSelector: what the macro mapping manager needs of a widget that shows the target of a
// mappable parameter (the "param-selector" of the UI description): its text, the mapping
// position it shows and whether targets carry their slot prefix; a macro's selector also hears
// the macro's name.
//
// A selector registers itself with ParamMappingMgr::RegisterSelector and must leave with
// UnregisterSelector before it is destroyed; the manager also forgets every selector when the
// user interface is rebuilt (ClearSelectors). The manager never owns a selector.
//
// Message thread only.

#include <string>

namespace Meridane {
namespace WrapperLib {

class IMappingSelector
{
public:
    virtual ~IMappingSelector() = default;

    // Shows the text (the target's name, a macro's name, "-" or nothing).
    virtual void SetText(const std::string& inText) = 0;
    // The mapping position the selector shows; -1 when it shows no fixed position.
    virtual int GetMappingIndex() const = 0;
    virtual bool GetShowPrefix() const = 0;
    // The name of the macro whose target the selector shows (the user's, else the macro's own:
    // "Brightness"), whenever the manager shows the macro's targets and when the name changes.
    // Not called for a direct control. The default ignores it.
    virtual void SetMacroName(const std::string& /*inName*/) {}
};

}  // namespace WrapperLib
}  // namespace Meridane
