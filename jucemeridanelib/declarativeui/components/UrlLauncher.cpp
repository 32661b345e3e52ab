#include "jucemeridanelib/declarativeui/components/UrlLauncher.h"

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
            juce::URL(juce::String::fromUTF8(url.c_str())).launchInDefaultBrowser();
    }
};

DefaultBrowserLauncher gDefaultLauncher;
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
    return previous;
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
