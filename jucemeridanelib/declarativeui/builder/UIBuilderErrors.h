#pragma once
// Why a builder's last BuildUI failed, for whoever shows the failure to a person (the editor's
// veil over a GUI that did not build): the text of the build's error line ("[XML] Error on parse
// file <path> : <reason>", "[XML] File not existing <path>"); empty after a build that
// succeeded, and for a builder that has not built yet. Kept until the builder goes.
//
// Message thread, as the builder.

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

class UIBuilder;

std::string GetBuildError(const UIBuilder& builder);

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
