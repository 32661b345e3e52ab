#include "wrapperlib/Controller/ControllerServices.h"

#include "jucemeridanelib/Midi/JuceMidiOutputDevices.h"
#include "wrapperlib/Controller/BaseController.h"
#include "wrapperlib/Controller/ControllerOutputMidi.h"
#include "wrapperlib/Controller/ControllerPreferences.h"
#include "wrapperlib/Controller/EngineValueTexts.h"
#include "wrapperlib/Params/ParamMappingMgr.h"
#include "wrapperlib/Presets/PresetManager.h"

namespace Meridane {
namespace WrapperLib {

namespace {

// Methods not overridden keep the interface's defaults: GetCurrentPresetMode answers
// kNoPresetMode, and ReadStartupPreset answers false.
class InactivePresetManager final : public IControllerPresetManager
{
public:
    std::string GetPresetsRootFolder() override { return std::string(); }
    void CreatePresetBrowserController(const std::string&, const std::vector<std::string>&,
                                       const std::string&) override
    {
    }
    bool HasPresetBrowser() override { return false; }
    void SetBrowserRefreshNeeded(bool) override {}
    // kNoList rather than kPastList: there is no playlist at all, so no index, 0 included, counts
    // as past its end.
    ProgramSelection SelectBrowserProgram(int32_t) override { return ProgramSelection::kNoList; }
    bool IsPresetLoading() override { return false; }
    void SetPresetModified(ParamID, int32_t) override {}
    bool IsPreloadPending() override { return false; }
    void ResetEngineLoading() override {}
    void RemoveSlot(uint32_t) override {}
};

class InactiveMacroMapping final : public IControllerMacroMapping
{
public:
    void Initialize(IControllerPresetManager*) override {}
    void Terminate() override {}
    // True here and in LoadSlot, because false would tell the controller that the manager does not
    // keep this slot.
    bool ClearSlot(uint32_t) override { return true; }
    bool LoadSlot(uint32_t, uint32_t) override { return true; }
    void OnMappableChanged(ParamID, const ParamValue&, int32_t) override {}
    bool IsAssignMode() override { return false; }
    bool IsMacroAssign() override { return false; }
    int32_t SelectMappable(ParamID, bool) override { return -1; }
    void AssignTo(ParamID) override {}
    // The target is left unwritten, so a caller may read it only after a true answer.
    bool GetDirectMapped(ParamID, ParamID&) override { return false; }
};

class InactiveOutputMidi final : public IControllerOutputMidi
{
public:
    void LoadMIDIControllers(const std::string&, const InstrumentParamDesc&) override {}
    void Attach(IParamManager&) override {}
    void Detach(IParamManager&) override {}
    std::string FindConnectedController() override { return std::string(); }
    bool SelectController(const std::string&) override { return false; }
    void SetCurrentController(const std::string&) override {}
    std::string GetCurrentControllerName() override { return std::string(); }
    std::string GetCurrentControllerMidiName() override { return std::string(); }
};

class InactivePreferences final : public IControllerPreferences
{
public:
    // False is the interface's answer for a file that could not be read or written, so a load or
    // save does not pass for a completed one.
    bool LoadAndApply() override { return false; }
    bool SaveParameter(ParamID) override { return false; }
    bool SaveAllParameters() override { return false; }
    bool GetPreference(const std::string&, float&) override { return false; }
    void SetPreference(const std::string&, float) override {}
};

}  // namespace

std::unique_ptr<IControllerPresetManager> MakeInactivePresetManager()
{
    return std::make_unique<InactivePresetManager>();
}

std::unique_ptr<IControllerMacroMapping> MakeInactiveMacroMapping()
{
    return std::make_unique<InactiveMacroMapping>();
}

std::unique_ptr<IControllerOutputMidi> MakeInactiveOutputMidi()
{
    return std::make_unique<InactiveOutputMidi>();
}

std::unique_ptr<IControllerPreferences> MakeInactivePreferences()
{
    return std::make_unique<InactivePreferences>();
}

// The lambdas capture nothing, so the returned struct is tied to no controller and single
// factories can be replaced in it.
ControllerServices ControllerServices::Default()
{
    ControllerServices services;
    services.mCreateMacroMapping =
        [](BaseController& ioController) -> std::unique_ptr<IControllerMacroMapping> {
        // This factory runs while the controller is being constructed, so the parameter
        // description proxy must be usable by then.
        return std::make_unique<ParamMappingMgr>(ioController, ioController.GetParamDescProxy());
    };
    services.mCreateValueTexts =
        [](BaseController& ioController) -> std::unique_ptr<IParamValueTexts> {
        // The 0 is the slot whose engine library supplies the texts.
        return EngineValueTexts::OpenOnFirstUse(ioController, 0);
    };
    services.mCreateOutputMidi = [](BaseController&) -> std::unique_ptr<IControllerOutputMidi> {
        return std::make_unique<ControllerOutputMidi>(
            std::make_shared<JuceMeridaneLib::JuceMidiOutputDevices>());
    };
    services.mCreatePreferences =
        [](BaseController& ioController) -> std::unique_ptr<IControllerPreferences> {
        // No path is passed, so ControllerPreferences starts with mFileChosen false and asks the
        // controller for its base name only when it first needs the file.
        return std::make_unique<ControllerPreferences>(ioController);
    };
    services.mCreatePresetManager =
        [](BaseController& ioController) -> std::unique_ptr<IControllerPresetManager> {
        auto presets = std::make_unique<PresetManager>(&ioController, &ioController);
        // The folder is set before the manager is handed over, so the controller receives it
        // already pointing at its root.
        presets->SetPresetFolder(presets->GetPresetsRootFolder());
        return presets;
    };
    return services;
}

}  // namespace WrapperLib
}  // namespace Meridane
