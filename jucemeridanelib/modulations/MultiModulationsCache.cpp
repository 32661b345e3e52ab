/*
 * Builds a group of equally sized modulation caches from an XML node and joins them with linked
 * views. Create expands the node into caches, the constructor checks their sizes and makes the
 * links, and SetCacheActive then moves the active flag. A cache's position in mCaches is the index
 * that ties this together: each link receives its parameter ids in the same order.
 */
#include "jucemeridanelib/modulations/MultiModulationsCache.h"

#include "jucemeridanelib/modulations/ModulationsCache.h"

#include "basictools/CException.h"
#include "jucemeridanelib/declarativeui/builder/ArrayAliases.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/params/ViewLinked.h"

#include <cstring>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Looks at direct children and skips text and comment nodes. The size is passed because RapidXML
// can leave names without a terminating zero.
XmlNode* FirstChild(XmlNode* node, const char* name)
{
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element &&
            std::string(child->name(), child->name_size()) == name)
            return child;
    return nullptr;
}

}  // namespace

// Returns a raw pointer that the caller must own. Until the constructor takes them, unique_ptr
// holds the caches, so an exception on a later item frees the earlier ones.
MultiModulationsCache* MultiModulationsCache::Create(XmlNode* node, const std::string& name,
                                                     IPresetManager* presetManager,
                                                     const DeclarativeUI::UIBuilderContext& context)
{
    // Array values stay in this copy and do not leak into the rest of the interface.
    DeclarativeUI::UIBuilderContext copy = context;
    std::vector<DeclarativeUI::AliasMapEntry> items;
    // Without an array the node itself becomes the single item, with no aliases, so the loop below
    // serves both forms.
    if (XmlNode* array = FirstChild(node, "array"))
        items = DeclarativeUI::ReplaceNodeGetListOfAliasMap(array, copy);
    else
        items.push_back({{}, node});
    std::vector<std::unique_ptr<ModulationsCache>> caches;
    for (const DeclarativeUI::AliasMapEntry& item : items)
    {
        // Must run before ModulationsCache::Create, which receives copy and so sees this item's
        // constants.
        DeclarativeUI::UIBuilderUtils::ReplaceConstants(item.mAliases, copy.mStringConstants);
        XmlNode* modulations = FirstChild(item.mNode, "modulations");
        if (modulations == nullptr)
            THROW_CEXCEPTION("Node (modulations) required not defined ");
        caches.emplace_back(ModulationsCache::Create(modulations, "Modulations", copy));
    }
    return new MultiModulationsCache(name, presetManager, copy.mParamControllerGenerator,
                                     std::move(caches));
}

MultiModulationsCache::MultiModulationsCache(
    const std::string& name, IPresetManager* presetManager,
    DeclarativeUI::IParameterControllerGenerator* generator,
    std::vector<std::unique_ptr<ModulationsCache>> caches)
    : mPresetManager(presetManager)
{
    if (caches.empty())
        THROW_CEXCEPTION("One ModulationCache is mandatory");
    // Both sizes are read before the loop below moves the caches out and leaves caches.front()
    // null. perSlot must be at least 3: 2 throws, 3 passes.
    const int perSlot = static_cast<int>(caches.front()->GetNbParamsPerSlot());
    if (perSlot <= 2)
        THROW_CEXCEPTION("Modulations parameters should be stored with src / dest / amount");
    const int nbSlots = caches.front()->GetNbSlots();
    for (std::unique_ptr<ModulationsCache>& cache : caches)
    {
        if (cache->GetNbSlots() != nbSlots)
            THROW_CEXCEPTION("All ModulationCache should have the same size");
        // Each cache starts active, so GetCurrentCache returns the first one until SetCacheActive
        // changes the flags.
        mCaches.push_back({true, std::move(cache)});
    }
    // Links are stored slot by slot: 8 slots of 3 parameters make 24, and slot 2, position 1 is at
    // 2 * 3 + 1 = 7.
    mLinkedViews.reserve(static_cast<size_t>(nbSlots) * static_cast<size_t>(perSlot));
    for (int slot = 0; slot < nbSlots; ++slot)
        for (int position = 0; position < perSlot; ++position)
        {
            // ids[i] belongs to mCaches[i]; SetCacheActive depends on this match when it passes
            // its index to the links.
            std::vector<ParamId> ids;
            for (const CacheEntry& entry : mCaches)
                ids.push_back(entry.mCache->GetSlotParamId(slot, position));
            mLinkedViews.push_back(std::make_unique<ViewLinked>(
                name + "_Slot" + std::to_string(slot) + "_Param" + std::to_string(position),
                mPresetManager, generator, ids, ViewLinked::kNotified));
        }
}

MultiModulationsCache::~MultiModulationsCache()
{
    mLinkedViews.clear();
    mCaches.clear();
}

std::vector<ModulationsCache*> MultiModulationsCache::GetCaches() const
{
    std::vector<ModulationsCache*> caches;
    for (const CacheEntry& entry : mCaches)
        caches.push_back(entry.mCache.get());
    return caches;
}

ModulationsCache* MultiModulationsCache::GetCurrentCache() const
{
    for (const CacheEntry& entry : mCaches)
        if (entry.mActive)
            return entry.mCache.get();
    return nullptr;
}

void MultiModulationsCache::SetCacheActive(int index, int value)
{
    // Clearing first makes the choice exclusive: with three caches, (1, 1) gives false, true,
    // false, and (1, -1) gives false three times. A zero value skips this, so the other caches
    // keep their flags.
    if (value != 0)
        for (CacheEntry& entry : mCaches)
        {
            entry.mActive = false;
            entry.mCache->SetNotifying(false);
        }
    if (index >= 0 && index < static_cast<int>(mCaches.size()))
    {
        CacheEntry& entry = mCaches[static_cast<size_t>(index)];
        entry.mActive = value > 0;
        entry.mCache->SetNotifying(value > 0);
    }
    for (const std::unique_ptr<ViewLinked>& link : mLinkedViews)
        link->SetParamActive(index, value);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
