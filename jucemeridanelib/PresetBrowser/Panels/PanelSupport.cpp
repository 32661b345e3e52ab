#include "jucemeridanelib/PresetBrowser/Panels/PanelSupport.h"

#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/dialogs/MeridaneDialog.h"

#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

IPresetManager& RequirePresetManager(DeclarativeUI::UIBuilder& builder)
{
    IPresetManager* manager = builder.GetPresetManager();
    if (manager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *manager;
}

void ShowMessageDialog(const std::string& title, const std::string& text)
{
    MeridaneDialog dialog(title, 360, 150, nullptr);
    dialog.SetDescription(text, 100);
    dialog.AddButton("Ok", [](MeridaneDialog&) { return true; });
    dialog.ShowModal();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
