#pragma once
// The shared "multimodulations" object: one or more modulation caches of the same size (one
// per item of an "array" child, else one), mirrored slot by slot, and the active flag that says
// which cache the panels show and edit.
//
//   <sharedcomponents>
//     <multimodulations>
//       <array title="Layers" ...> <modulations param="LAYER$i$_MOD1_SRC" nb-slots="8"/> </array>
//     </multimodulations>
//   </sharedcomponents>
//
// Every slot position has a "notified" link ("<name>_Slot<i>_Param<j>") over the same
// parameter of every cache, so a change of one cache is copied into the others while they are
// active in the link. SetCacheActive(index, value): value > 0 makes that cache the only active
// (and notifying) one; 0 takes it alone out of the links; other values, or an index out of
// range with a non-zero value, leave none active. The builder owns it (shared with the panels).
//
// Message thread only.

#include "basictools/xml/XmlTools.h"

#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class IPresetManager;
class ModulationsCache;
class ViewLinked;

namespace DeclarativeUI {
class IParameterControllerGenerator;
struct UIBuilderContext;
}  // namespace DeclarativeUI

class MultiModulationsCache
{
public:
    struct CacheEntry
    {
        bool mActive = true;
        std::unique_ptr<ModulationsCache> mCache;
    };

    static MultiModulationsCache* Create(XmlNode* node, const std::string& name,
                                         IPresetManager* presetManager,
                                         const DeclarativeUI::UIBuilderContext& context);

    MultiModulationsCache(const std::string& name, IPresetManager* presetManager,
                          DeclarativeUI::IParameterControllerGenerator* generator,
                          std::vector<std::unique_ptr<ModulationsCache>> caches);
    virtual ~MultiModulationsCache();
    MultiModulationsCache(const MultiModulationsCache&) = delete;
    MultiModulationsCache& operator=(const MultiModulationsCache&) = delete;

    std::vector<ModulationsCache*> GetCaches() const;
    // The first active cache; null when none is active.
    ModulationsCache* GetCurrentCache() const;
    void SetCacheActive(int index, int value);

    const std::vector<std::unique_ptr<ViewLinked>>& GetLinks() const { return mLinkedViews; }

private:
    IPresetManager* mPresetManager;
    std::vector<CacheEntry> mCaches;
    std::vector<std::unique_ptr<ViewLinked>> mLinkedViews;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
