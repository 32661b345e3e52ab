#pragma once
// Opening a web address in the user's default browser, as components with a "url" attribute do
// on mouse down. A seam: the default launcher hands the address to JUCE
// (juce::URL::launchInDefaultBrowser); tests install a recording one so that no browser starts.
// An empty address is never launched. Message thread only.

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

class IUrlLauncher
{
public:
    virtual ~IUrlLauncher() = default;
    // Opens the address; failures of the browser are not reported.
    virtual void Launch(const std::string& url) = 0;
};

// The launcher in use.
IUrlLauncher& GetUrlLauncher();
// Installs a launcher (not owned; null restores the default) and returns the previous one, or
// null when it was the default.
IUrlLauncher* SetUrlLauncher(IUrlLauncher* launcher);

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
