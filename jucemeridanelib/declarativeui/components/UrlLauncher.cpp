/*
 * Keeps the process-wide choice of what opens a web address: an installed launcher, or a built-in
 * one that hands the address to JUCE.
 */
#include "jucemeridanelib/declarativeui/components/UrlLauncher.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"

#include <juce_core/juce_core.h>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

class DefaultBrowserLauncher : public IUrlLauncher
{
public:
    void Launch(const std::string& url) override
    {
        if (!url.empty())
            juce::URL(Utf8ToJuceString(url)).launchInDefaultBrowser();
    }
};

DefaultBrowserLauncher gDefaultLauncher;
// Not owned: whoever installs a launcher must keep it alive until it is replaced.
IUrlLauncher* gLauncher = nullptr;

}  // namespace

IUrlLauncher& GetUrlLauncher()
{
    return gLauncher != nullptr ? *gLauncher : gDefaultLauncher;
}

IUrlLauncher* SetUrlLauncher(IUrlLauncher* launcher)
{
    IUrlLauncher* previous = gLauncher;
    gLauncher = launcher;
    // Returned so that a caller can put the earlier launcher back.
    return previous;
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
