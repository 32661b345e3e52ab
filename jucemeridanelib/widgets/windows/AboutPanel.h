#pragma once
// "aboutpanel": the pop-up panel (ATopLevelComponent, darkened backdrop) that the builder's
// OpenAboutBox opens, the skin's "AboutPanel". Once its children are built it fills the text of
// its descendants named panel name + "_Version", "_Name", "_BuildArch" and "_BuildTime" with
// the product's four-number version, display name, word size (64) and build stamp
// ("YYYYMMDD-HHhMMmSS_<build>"), unless the description gave them a text. A click on the panel
// or its backdrop, or Escape, closes it. Message thread only.
//
//   <aboutpanel title="AboutPanel" w="400" h="240" parent="..."> <text title="AboutPanel_Version" .../> </aboutpanel>

#include "jucemeridanelib/widgets/windows/ATopLevelComponent.h"

#include "jucemeridanelib/declarativeui/builder/IAboutPanel.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

class AboutPanel : public ATopLevelComponent, public DeclarativeUI::IAboutPanel
{
public:
    // The texts of the fields, from the build settings.
    struct ProductInfo
    {
        std::string mVersion;
        std::string mName;
        std::string mBuildArch;
        std::string mBuildTime;
    };
    static ProductInfo BuildProductInfo();

    explicit AboutPanel(const std::string& name);
    ~AboutPanel() override;

    static AboutPanel* Create(XmlNode* node, const std::string& name,
                              DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
