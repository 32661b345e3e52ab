/*
 * Gives the panels checked access to the preset manager and browser controller of their builder,
 * and a blocking message box. A missing manager is an error that throws, while a missing
 * controller is created on demand.
 */
#include "jucemeridanelib/PresetBrowser/Panels/PanelSupport.h"

#include "jucemeridanelib/PresetBrowser/Panels/ErrorMessageDialog.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"

#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"
#include "basictools/log/LogCategories.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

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

PresetBrowserController& RequireBrowserController(DeclarativeUI::UIBuilder& builder)
{
    IPresetManager& manager = RequirePresetManager(builder);
    // Runs once per manager: after the creation below a later call finds the controller and logs
    // nothing.
    if (!manager.HasPresetBrowserController())
    {
        CSingleton<CLog>::GetInstance()->Log(
            kLogPreset, CLog::kError,
            "The preset browser has no preset library: its panels stay empty");
        // Must come before the getter below; the instrument list holds just the current
        // instrument's name.
        manager.CreateUnopenedPresetBrowserController(
            "", {GetInstrumentName(GetCurrentInstrumentIndex())}, "", nullptr, -1);
    }
    return manager.GetPresetBrowserController();
}

void ShowMessageDialog(const std::string& title, const std::string& text)
{
    // The dialog takes the text first and the title second, the reverse of this function's
    // parameters.
    ErrorMessageDialog dialog(text, title);
    dialog.ShowModal();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
