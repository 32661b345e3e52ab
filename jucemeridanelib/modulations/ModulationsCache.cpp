/*
 * Presents a flat list of parameters as a matrix addressed by slot and position. Create lays out
 * the ids, the getters read item indices back from parameter values, and writes to a slot end in
 * SetSlotIndex. Changes come back through UpdateViewFromModel, which works out the slot from the
 * id and emits the matching signal.
 */
#include "jucemeridanelib/modulations/ModulationsCache.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"
#include "jucemeridanelib/widgets/WidgetAttributes.h"

#include <algorithm>
#include <cstdlib>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kClass = "ModulationsCache.cpp";

}  // namespace

ModulationsCache* ModulationsCache::Create(XmlNode* node, const std::string& name,
                                           const DeclarativeUI::UIBuilderContext& context)
{
    // Text that is not a number gives 0, and a negative count is raised to 0 below; both make a
    // matrix without slots.
    const int nbSlots = std::atoi(RequiredAttribute(node, "nb-slots", kClass).c_str());
    const XmlAttribute* quantize = node->first_attribute("quantize");
    const unsigned int perSlot = quantize != nullptr && GetBoolAttribute(quantize, name) ? 4u : 3u;
    const ParamId base = DeclarativeUI::GetParametersAttributes(node, name, context).mId;
    std::vector<ParamId> ids;
    // Widened before multiplying so that a large slot count cannot overflow an int. Eight slots of
    // 3 give 24 ids, from base to base + 23.
    const long long count = static_cast<long long>(std::max(nbSlots, 0)) * perSlot;
    for (long long i = 0; i < count; ++i)
        ids.push_back(base + static_cast<ParamId>(i));
    return new ModulationsCache(name, context.mParamControllerGenerator, ids, perSlot);
}

// paramsPerSlot must not be 0, as the slot count is divided by it. Ids that do not fill a whole
// slot are left out of the count: 25 ids at 3 per slot make 8 slots.
ModulationsCache::ModulationsCache(const std::string&,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<ParamId>& ids, unsigned int paramsPerSlot)
    : IViewControlled(generator, ids, nullptr),
      mNbParamsPerSlot(paramsPerSlot),
      mNbSlots(static_cast<int>(ids.size() / paramsPerSlot))
{
    using namespace DeclarativeUI;
    RegisterSignal("OneDestinationChanged", e_void_int, &mOneDestinationChanged);
    RegisterSignal("OneSourceChanged", e_void_int, &mOneSourceChanged);
}

ModulationsCache::~ModulationsCache() = default;

ParamId ModulationsCache::GetSlotParamId(int slot, int position) const
{
    // With 3 parameters per slot, slot 2 at position 1 is index 2 * 3 + 1 = 7.
    return GetParamIdFromIdx(slot * static_cast<int>(mNbParamsPerSlot) + position);
}

IParameterController* ModulationsCache::GetSlotController(int slot, int position) const
{
    // The list holds the slots' parameters in order: no search by id.
    return GetParameterControllerAt(slot * static_cast<int>(mNbParamsPerSlot) + position);
}

float ModulationsCache::GetSlotValue(int slot, int position)
{
    IParameterController* controller = GetSlotController(slot, position);
    // A missing controller reads as 0, the same as an empty slot.
    return controller == nullptr ? 0.0f : controller->GetValue();
}

int ModulationsCache::GetSlotIndex(int slot, int position)
{
    IParameterController* controller = GetSlotController(slot, position);
    if (controller == nullptr)
        return 0;
    const int n = controller->GetNbItems();
    if (n < 1)
        return 0;
    // With 5 items, item 3 is stored as 0.75 and 5 * 0.75 = 3.75 truncates back to 3. A value of
    // 1.0 gives 5, which the min brings down to the last item, 4.
    const int index = static_cast<int>(static_cast<float>(n) * controller->GetValue());
    return std::min(index, n - 1);
}

void ModulationsCache::SetSlotIndex(int slot, int position, int index)
{
    const ParamId id = GetSlotParamId(slot, position);
    IParameterController* controller = GetParameterController(id);
    if (controller == nullptr)
        return;
    // One item or none leaves last at 0 or below, where the division has no meaning, so 0 is
    // written.
    const int last = controller->GetNbItems() - 1;
    const float value =
        last <= 0 ? 0.0f
                  : std::clamp(static_cast<float>(index) / static_cast<float>(last), 0.0f, 1.0f);
    // The gesture brackets the parameter written, so the host sees one edit of that parameter.
    controller->BeginEdit();
    SetParamValue(id, value, true);
    controller->EndEdit();
}

bool ModulationsCache::SetSlot(int slot, int sourceIndex, int destinationIndex)
{
    // The -1 that FindFirstEmptySlot returns for a full matrix is refused here, so callers may
    // pass it on unchecked.
    if (slot < 0 || slot >= mNbSlots)
        return false;
    SetSourceIndex(slot, sourceIndex);
    SetDestinationIndex(slot, destinationIndex);
    return true;
}

bool ModulationsCache::ClearSlot(int slot)
{
    return SetSlot(slot, 0, 0);
}

int ModulationsCache::FindFirstEmptySlot()
{
    for (int slot = 0; slot < mNbSlots; ++slot)
        if (!IsSlotUsed(slot))
            return slot;
    return -1;
}

bool ModulationsCache::IsSlotUsed(int slot)
{
    // Compares the raw values, not the item indices: with 5 items a value of 0.01 reads as item 0,
    // yet the slot counts as used.
    return GetSlotValue(slot, kSourcePosition) != 0.0f ||
           GetSlotValue(slot, kDestinationPosition) != 0.0f;
}

int ModulationsCache::GetSourceIndex(int slot)
{
    return GetSlotIndex(slot, kSourcePosition);
}

int ModulationsCache::GetDestinationIndex(int slot)
{
    return GetSlotIndex(slot, kDestinationPosition);
}

void ModulationsCache::SetSourceIndex(int slot, int index)
{
    SetSlotIndex(slot, kSourcePosition, index);
}

void ModulationsCache::SetDestinationIndex(int slot, int index)
{
    SetSlotIndex(slot, kDestinationPosition, index);
}

int ModulationsCache::GetNbDestinations()
{
    if (mNbSlots < 1)
        return -1;
    // Slot 0 answers for the whole matrix.
    IParameterController* controller =
        GetParameterController(GetSlotParamId(0, kDestinationPosition));
    return controller == nullptr ? -1 : controller->GetNbItems();
}

void ModulationsCache::UpdateViewFromModel(ParamId id)
{
    if (!mIsNotifying)
        return;
    const ParamId first = GetParamIdFromIdx(0);
    // Relies on the ids being consecutive, as Create makes them. With first id 100 and 3 per slot,
    // id 107 gives 7 / 3 = slot 2, and it equals that slot's destination id, so the destination
    // signal goes out.
    const unsigned int slot = (id - first) / mNbParamsPerSlot;
    if (slot >= static_cast<unsigned int>(mNbSlots))
        return;
    const int s = static_cast<int>(slot);
    if (id == GetSlotParamId(s, kSourcePosition))
        mOneSourceChanged(s);
    else if (id == GetSlotParamId(s, kDestinationPosition))
        mOneDestinationChanged(s);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
