#include "jucemeridanelib/widgets/windows/AboutPanel.h"

#include <array>
#include <utility>

#ifndef TARNIX_ABOUT_VERSION
#error "The build gives the product's version (TARNIX_ABOUT_VERSION)"
#endif
#ifndef TARNIX_ABOUT_BUILD_STAMP
#error "The build gives the build stamp (TARNIX_ABOUT_BUILD_STAMP)"
#endif

namespace Meridane {
namespace JuceMeridaneLib {

AboutPanel::ProductInfo AboutPanel::BuildProductInfo()
{
    return {TARNIX_ABOUT_VERSION, "Tarnix", std::to_string(sizeof(void*) * 8),
            TARNIX_ABOUT_BUILD_STAMP};
}

AboutPanel::AboutPanel(const std::string& name) : ATopLevelComponent(name, true, true)
{
    SetDarkening(true);
    // Clicks on the panel itself close it too.
    AddListener(this);
}

AboutPanel::~AboutPanel()
{
    RemoveListener(this);
}

AboutPanel* AboutPanel::Create(XmlNode*, const std::string& name, DeclarativeUI::UIBuilder&)
{
    return new AboutPanel(name);
}

void AboutPanel::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    // A click anywhere on the panel, its texts included, reaches the panel and closes it: the
    // children let the clicks through (a window finds the deepest child under the pointer that
    // takes clicks, whatever the panel's own setting for its children).
    setInterceptsMouseClicks(true, false);
    for (juce::Component* child : getChildren())
        child->setInterceptsMouseClicks(false, false);
    const ProductInfo info = BuildProductInfo();
    const std::array<std::pair<const char*, const std::string*>, 4> fields = {{
        {"_Version", &info.mVersion},
        {"_Name", &info.mName},
        {"_BuildArch", &info.mBuildArch},
        {"_BuildTime", &info.mBuildTime},
    }};
    for (const auto& [suffix, text] : fields)
    {
        SmartComponent* field = FindChildComponent(GetComponentName() + suffix, true, -1);
        if (field != nullptr && field->GetText().empty())
            field->SetText(*text);
    }
}

void AboutPanel::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == this)
    {
        CloseComponent("");
        return;
    }
    ATopLevelComponent::onSmartComponentClicked(component, event);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
