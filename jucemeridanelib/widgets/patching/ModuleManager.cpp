/*
 * Assigns modules, which are the child components in loading order, to side-by-side slots, one
 * slot per parameter. A parameter's item is the index of the module its slot shows, or mEmptyIndex
 * for none. UpdateViewFromModel handles a change: it empties other slots holding the same module,
 * hides the module that was replaced and places the selected ones, emitting mModuleChanged along
 * the way. mSlotModules remembers the last accepted item of each slot, which is how a replaced
 * module is recognised.
 */
#include "jucemeridanelib/widgets/patching/ModuleManager.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::ModuleManager;
constexpr const char* kClassName = "ModuleManager";

}  // namespace

ModuleManager::ModuleManager(const std::string& name,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<ParamId>& ids, int emptyIndex)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mEmptyIndex(emptyIndex),
      mParamIds(ids)
{
    // Counts the parameters, that is the slots; the child modules are not loaded yet.
    if (ids.size() < 2)
        WIDGET_THROW(kClassName,
                     "Module Manager - This component must contain at least two modules");
    // Starting every slot as empty means the first update finds no previous module to hide.
    mSlotModules.assign(ids.size(), emptyIndex);
    RegisterSignal(Names::kModuleChanged, DeclarativeUI::e_void_int_int, &mModuleChanged);
}

ModuleManager::~ModuleManager()
{
    DisconnectIncomingConnections();
}

ModuleManager* ModuleManager::Create(XmlNode* node, const std::string& name,
                                     DeclarativeUI::UIBuilder& builder)
{
    int emptyIndex = 0;
    if (const XmlAttribute* found = node->first_attribute(Names::kEmptyIndex))
        emptyIndex = ParseLenientInt(AttributeValue(*found));
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    // The unique_ptr frees the manager if the set-up throws; release then passes it to the caller.
    auto manager = std::make_unique<ModuleManager>(name, context.mParamControllerGenerator,
                                                   params.mIds, emptyIndex);
    manager->InitMidiAssignables(builder.GetMidiAssignmentManager(), manager.get());
    return manager.release();
}

int ModuleManager::SlotItem(std::size_t slot)
{
    return GetParameterController(mParamIds[slot])->GetDiscreteIndex();
}

// The empty index may lie outside this range, so callers test it separately: with 4 modules and an
// empty index of 4, item 4 is valid but is no module.
bool ModuleManager::IsModule(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < mModules.size();
}

void ModuleManager::UpdateAfterChildrenLoading()
{
    mModules.clear();
    for (int i = 0; i < GetNbChildren(); ++i)
        if (DeclarativeUI::SmartComponent* child = GetChild(i))
        {
            child->setAlwaysOnTop(true);
            mModules.push_back(child);
        }
    // The fraction first, so that the modules stand in their slots from the start.
    mSlotFraction = 1.0f / static_cast<float>(mParamIds.size());
    for (ParamId id : mParamIds)
        UpdateViewFromModel(id);
    // The updates above hide replaced modules only, so modules that no slot selects are hidden
    // here. The items are read after those updates, which may have emptied duplicate slots.
    for (std::size_t m = 0; m < mModules.size(); ++m)
    {
        bool shown = false;
        for (std::size_t slot = 0; slot < mParamIds.size(); ++slot)
            shown = shown || SlotItem(slot) == static_cast<int>(m);
        if (!shown)
            mModules[m]->setVisible(false);
    }
}

void ModuleManager::UpdateViewFromModel(ParamId id)
{
    const auto at = std::find(mParamIds.begin(), mParamIds.end(), id);
    const int item =
        at == mParamIds.end() ? -1 : SlotItem(static_cast<std::size_t>(at - mParamIds.begin()));
    // An unknown id or an item that is neither a module nor the empty index is logged, and the
    // slot keeps its remembered module.
    if (at == mParamIds.end() || (!IsModule(item) && item != mEmptyIndex))
    {
        DUI_LOG_LOCATED(kLogParameters, CLog::kError, "Module Manager - Incorrect index value",
                        "\n[LOG] ## ", "getName()", " = ", GetComponentName(), "\n[LOG] ## ",
                        "index", " = ", item);
        return;
    }
    const auto slot = static_cast<std::size_t>(at - mParamIds.begin());
    const int previous = mSlotModules[slot];
    mSlotModules[slot] = item;
    // The updated slot wins. When loading finds module 3 in slots 0 and 2, the update of slot 0
    // empties slot 2. An unchanged item skips the search.
    if (item != mEmptyIndex && item != previous)
        for (std::size_t other = 0; other < mParamIds.size(); ++other)
            if (other != slot && SlotItem(other) == item)
            {
                // The empty item of that parameter, as every discrete write: k / (n - 1).
                const int items = GetParameterController(mParamIds[other])->GetNbItems();
                // With 5 items an empty index of 2 becomes 2 / 4 = 0.5. The test on items avoids
                // dividing by zero.
                const float empty = items > 1 ? std::clamp(static_cast<float>(mEmptyIndex) /
                                                               static_cast<float>(items - 1),
                                                           0.0f, 1.0f)
                                              : 0.0f;
                SetParamValue(mParamIds[other], empty, false);
                // Recorded at once, so that a later update of that parameter does not take the
                // module for a replaced one and hide it in its new slot.
                mSlotModules[other] = mEmptyIndex;
            }
    // Done before the placing loop, which shows the module again if another slot still selects it.
    if (previous != mEmptyIndex && previous != item && IsModule(previous))
    {
        mModules[static_cast<std::size_t>(previous)]->setVisible(false);
        mModuleChanged(previous, 0);
    }
    // Goes through all slots, so each update also sends the signal with 1 for modules that were
    // already shown; receivers must accept repeats.
    for (std::size_t j = 0; j < mParamIds.size(); ++j)
    {
        const int module = SlotItem(j);
        if (module == mEmptyIndex || !IsModule(module))
            continue;
        DeclarativeUI::SmartComponent* shown = mModules[static_cast<std::size_t>(module)];
        // With 4 slots and a width of 800 the modules stand at 0, 200, 400 and 600. The height
        // they were given stays as it is.
        const int x = static_cast<int>(static_cast<float>(getWidth()) * mSlotFraction *
                                       static_cast<float>(j));
        shown->setTopLeftPosition(x, shown->getY());
        SetChildRelativeBounds(shown, x, shown->getY(), shown->getWidth(), shown->getHeight());
        shown->setVisible(true);
        mModuleChanged(module, 1);
    }
    repaint();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
