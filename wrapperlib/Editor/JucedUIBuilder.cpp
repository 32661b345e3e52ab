/*
 * Binds a UI description to the parameters of one slot. Names are resolved through the descriptor
 * proxy to ids, and for an id a controller is made that pairs its descriptor with the parameter
 * manager. One further element name is built here over the mapping manager. The dump only reads
 * from the same proxy and manager. The slot number decides which parameters both the name lookup
 * and the dump see.
 */
#include "wrapperlib/Editor/JucedUIBuilder.h"

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "wrapperlib/Controller/IParamManager.h"
#include "wrapperlib/Editor/JucedGuiParamController.h"
#include "wrapperlib/Editor/ParamSelector.h"
#include "wrapperlib/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/Params/ParamInterface.h"

#include "jucemeridanelib/PresetBrowser/Panels/PanelElements.h"
#include "jucemeridanelib/PresetBrowser/Widgets/BrowserWidgetElements.h"
#include "jucemeridanelib/PresetWidgets/PresetWidgetElements.h"
#include "jucemeridanelib/actions/ActionElements.h"
#include "jucemeridanelib/modulations/ModulationElements.h"
#include "jucemeridanelib/widgets/WidgetElements.h"

#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

}  // namespace

JucedUIBuilder::JucedUIBuilder(IParamManager* inParamManager,
                               JuceMeridaneLib::IMidiAssignmentManager* inMidiAssignmentManager,
                               JuceMeridaneLib::IPresetManager* inPresetManager,
                               ParamMappingMgr* inMappingMgr,
                               JuceMeridaneLib::DeclarativeUI::SmartComponent* inParent,
                               InstrumentParamDescProxy* inDescProxy, int inSlot)
    : UIBuilder(inPresetManager, inMidiAssignmentManager, inParent, inSlot),
      mParamManager(inParamManager),
      mDescProxy(inDescProxy),
      mMappingMgr(inMappingMgr),
      mSlot(inSlot)
{
    JuceMeridaneLib::AddStandardWidgetElements(*this);
    JuceMeridaneLib::AddPresetWidgetElements(*this);
    JuceMeridaneLib::AddPresetBrowserWidgetElements(*this);
    JuceMeridaneLib::AddPresetBrowserPanelElements(*this);
    JuceMeridaneLib::AddActionNodeElements(*this);
    JuceMeridaneLib::AddModulationElements(*this);
}

JuceMeridaneLib::IParameterController* JucedUIBuilder::CreateParameterController(
    unsigned int inParamId, JuceMeridaneLib::DeclarativeUI::SmartComponent* inComponent,
    JuceMeridaneLib::DeclarativeUI::IViewControlled* inView)
{
    // Bound by reference because the controller keeps the address: a local copy of the descriptor
    // would dangle after the return.
    const ParameterDescriptor& descriptor = mDescProxy->GetParameterDescriptor(inParamId);
    return new JucedGuiParamController(mParamManager, inParamId, inComponent, inView, &descriptor,
                                       mMappingMgr);
}

// Without kOptionStrictParamNames the id is returned whether the name was found or not, and
// ioInternal stays as the caller set it. With the option, a found id also decides ioInternal, and
// an unknown name throws.
JuceMeridaneLib::ParamId JucedUIBuilder::GetParamIdFromName(const std::string& inComponentTitle,
                                                            const std::string& inParamName,
                                                            bool& ioInternal)
{
    uint32_t id = JuceMeridaneLib::kNoParamId;
    const bool found = mDescProxy->GetParamIdByName(static_cast<uint32_t>(mSlot), inParamName, id);
    // Overwrites whatever a failed lookup may have left in id, so that the caller and the error
    // text below get kNoParamId.
    if (!found)
        id = JuceMeridaneLib::kNoParamId;
    if ((GetOptions() & kOptionStrictParamNames) == 0)
        return id;
    if (found)
    {
        ioInternal = InternalParamIds::IsInternalParam(id);
        return id;
    }
    // ioInternal still holds the caller's value here, and that value picks the first word of the
    // message.
    THROW_CEXCEPTION(std::string(ioInternal ? "Internal" : "Vst") +
                     " Parameter (name:" + inParamName + ",idx:" + std::to_string(id) +
                     ") not defined for component " + inComponentTitle);
}

JuceMeridaneLib::DeclarativeUI::SmartComponent* JucedUIBuilder::CreateCustomComponent(
    XmlNode* inNode, const std::string& inTitle)
{
    if (std::string(inNode->name(), inNode->name_size()) == ParamSelector::kElementName)
        return ParamSelector::Create(inNode, inTitle, mMappingMgr, GetContext());
    return nullptr;
}

std::string JucedUIBuilder::DumpLine(ParamID inId)
{
    const ParameterDescriptor& descriptor = mDescProxy->GetParameterDescriptor(inId);
    std::ostringstream line;
    line << "Param: " << std::setw(20) << descriptor.mName << " - Id:" << std::setw(6)
         << static_cast<int32_t>(inId) << " - Val: " << std::setw(6);
    // The pending width of 6 applies to the next item written only. A float is padded as a whole,
    // but of a data value just the opening bracket is: 12 bytes print as five spaces and then [12
    // bytes]. An id without parameter gives a padded dash, so it does not end the dump.
    try
    {
        const ParamValue value = mParamManager->GetParam(inId)->CopyValue();
        if (value.IsFloat())
            line << value.GetFloat();
        else
            line << "[" << value.GetDataSize() << " bytes]";
    }
    catch (const std::out_of_range&)
    {
        line << "-";
    }
    line << "\n";
    for (const std::string& item : descriptor.mDiscreteItems)
        line << " ---- " << item << "\n";
    return line.str();
}

void JucedUIBuilder::DumpParameterInfo(bool inIncludeMidiCcHelpers)
{
    std::string desktop;
    if (!GetKnownFolderPath(KnownFolder::kDesktop, desktop))
        desktop = ".";
    const std::string path = desktop + "/" + kParameterDumpName;
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    // There is no return: a stream that failed to open discards its output, so the loops below
    // still run but write nothing.
    if (!file)
        Logger().Log(kLogGui, CLog::kError, "cannot write the parameter dump ", path);
    Logger().Log(kLogGui, CLog::kNotice, "Parameters Infos");
    const auto slot = static_cast<uint32_t>(mSlot);
    // Slot-qualified ids: the extra slots' parameters are found under their own ids.
    for (uint32_t i = 0; i < mDescProxy->GetNbVstParams(slot); ++i)
    {
        const ParamID id = ComposeSlotParamId(slot, i, false);
        if (!inIncludeMidiCcHelpers && mDescProxy->GetParameterDescriptor(id).mName.find(
                                           kMidiCcHelperName) != std::string::npos)
            continue;
        // The flush after each line keeps the finished lines in the file should a later parameter
        // bring the process down.
        file << DumpLine(id) << std::flush;
    }
    for (uint32_t i = 0; i < mDescProxy->GetNbInternalParams(slot); ++i)
        file << DumpLine(ComposeSlotParamId(slot, i, true)) << std::flush;
    Logger().Log(kLogGui, CLog::kNotice, "Parameters Infos Done");
}

}  // namespace WrapperLib
}  // namespace Meridane
