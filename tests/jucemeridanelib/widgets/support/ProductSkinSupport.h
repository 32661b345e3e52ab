#pragma once
// The product's skin over the fake parameter model: every parameter of resources/Tarnix3.xml
// (host parameters by their index, internal ones with the internal flag; names, item lists,
// defaults) as fake parameters, a builder that resolves names strictly against them and has
// the standard widgets, and the resource folders the skin is found in (the source resources for
// the descriptions, the build's resources for the pictures and fonts). Used by the widget tests
// and the skin benchmark; the real controller's build is tested with the plug-in.

#include "jucemeridanelib/PresetBrowserPanels/support/NoLibraryLog.h"
#include "jucemeridanelib/declarativeui/support/EditorRootActions.h"
#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"

#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/Panels/PanelElements.h"
#include "jucemeridanelib/PresetBrowser/Widgets/BrowserWidgetElements.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/PresetWidgets/PresetWidgetElements.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/widgets/WidgetElements.h"

#include "basictools/resources/Resources.h"
#include "basictools/xml/XmlTools.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace TarnixTest {

inline std::string ProductResourcesFolder()
{
    return std::string(TARNIX_SOURCE_DIR) + "/resources/";
}

// The build's resources: fonts and the skin's pictures.
inline std::string BuildProductResourcesFolder()
{
    return std::string(TARNIX_BINARY_DIR) + "/resources/";
}

inline std::string ProductSkinPath()
{
    return ProductResourcesFolder() + "Tarnix3_gui.xml";
}

// Fills the model with the product's parameters; returns name -> id (internal names with the
// internal flag, under their own names).
inline std::map<std::string, ParamId> LoadProductParameters(FakeParameterModel& model)
{
    Meridane::XmlDocument document;
    std::string buffer;
    const Meridane::XmlNode* root =
        Meridane::LoadXmlRootNode(ProductResourcesFolder() + "Tarnix3.xml", document, buffer);
    if (root == nullptr)
        throw std::runtime_error("no product description");
    std::map<std::string, std::vector<std::string>> lists;
    for (const Meridane::XmlNode* list = root->first_node("item_list"); list != nullptr;
         list = list->next_sibling("item_list"))
    {
        std::vector<std::string>& items =
            lists[Meridane::AttributeValue(*list->first_attribute("name"))];
        for (const Meridane::XmlNode* item = list->first_node("item"); item != nullptr;
             item = item->next_sibling("item"))
            items.push_back(Meridane::AttributeValue(*item->first_attribute("text")));
    }
    std::map<std::string, ParamId> names;
    const std::pair<const char*, ParamId> sections[] = {
        {"vst", 0u},
        {"internal", Meridane::JuceMeridaneLib::IParameterController::kInternalParamIdFlag}};
    for (const auto& [section, flag] : sections)
    {
        const Meridane::XmlNode* node = root->first_node(section);
        for (const Meridane::XmlNode* p = node != nullptr ? node->first_node("param") : nullptr;
             p != nullptr; p = p->next_sibling("param"))
        {
            FakeParameter parameter;
            parameter.mName = Meridane::AttributeValue(*p->first_attribute("name"));
            if (parameter.mName.empty())
                continue;
            for (const Meridane::XmlNode* item = p->first_node("item"); item != nullptr;
                 item = item->next_sibling("item"))
                parameter.mItems.push_back(
                    Meridane::AttributeValue(*item->first_attribute("text")));
            if (const Meridane::XmlNode* list = p->first_node("item_list"))
                parameter.mItems = lists[Meridane::AttributeValue(*list->first_attribute("name"))];
            if (const Meridane::XmlAttribute* value = p->first_attribute("defaultvalnorm"))
                parameter.mDefault = Meridane::ParseLenientReal(Meridane::AttributeValue(*value));
            if (const Meridane::XmlAttribute* item = p->first_attribute("default_item"))
            {
                const int n = static_cast<int>(parameter.mItems.size());
                const int index = Meridane::ParseLenientInt(Meridane::AttributeValue(*item));
                parameter.mDefault =
                    n > 1 ? static_cast<float>(index) / static_cast<float>(n - 1) : 0.0f;
            }
            parameter.mIsData = p->first_attribute("datasize") != nullptr;
            // The motion recorder's curves hold their size in zeros, as the plug-in's do before
            // any write (the other data parameters stay empty, as the help line's tests expect).
            if (parameter.mIsData && parameter.mName.rfind("COURBE", 0) == 0)
                parameter.mData.assign(static_cast<std::size_t>(std::max(
                                           0, Meridane::ParseLenientInt(Meridane::AttributeValue(
                                                  *p->first_attribute("datasize"))))),
                                       '\0');
            parameter.mValue = parameter.mDefault;
            const ParamId id =
                flag | static_cast<ParamId>(Meridane::ParseLenientInt(
                           Meridane::AttributeValue(*p->first_attribute("paramid"))));
            names[parameter.mName] = id;
            model.mParams[id] = parameter;
        }
        // Runs of numbered parameters ("KeyboardNote1" ... "KeyboardNote128"), one id each from
        // the block's.
        for (const Meridane::XmlNode* block = node != nullptr ? node->first_node("block") : nullptr;
             block != nullptr; block = block->next_sibling("block"))
        {
            const std::string base = Meridane::AttributeValue(*block->first_attribute("name"));
            const int first = Meridane::ParseLenientInt(
                Meridane::AttributeValue(*block->first_attribute("paramid")));
            const int count = Meridane::ParseLenientInt(
                Meridane::AttributeValue(*block->first_attribute("nbblock")));
            for (int i = 1; i <= count; ++i)
            {
                const ParamId id = flag | static_cast<ParamId>(first + i - 1);
                names[base + std::to_string(i)] = id;
                model.mParams[id] = FakeParameter(base + std::to_string(i), 0.0f, 0.0f);
            }
        }
    }
    return names;
}

// The slots and signals of the editor's root that the skin connects to: the preset loader's,
// which loads nothing here, and the root's actions (about panel, audio settings).
inline std::shared_ptr<EditorRootActions> StandInForTheEditorsRoot(
    Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent& root)
{
    root.RegisterSlot<void(const std::string&)>(
        "LoadLoaderPreset", Meridane::JuceMeridaneLib::DeclarativeUI::e_void_string,
        [](const std::string&) {});
    return StandInForTheRootsActions(root);
}

// A preset manager without a preset library, as an editor has when none is installed: the
// product skin's browser panels build over it, show nothing, and log exactly kNoLibraryError.
// The root keeps the manager alive, as an editor's preset manager outlives its views, so the
// panels may let go of it while the tree is destroyed, whoever made the manager goes first.
struct NoLibraryPresets
{
    explicit NoLibraryPresets(Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent& root)
    {
        auto presets = std::make_shared<Meridane::JuceMeridaneLib::IPresetManager>();
        mPresets = presets.get();
        root.RegisterSlot<void()>("KeepPresetManager",
                                  Meridane::JuceMeridaneLib::DeclarativeUI::e_void_void,
                                  [presets] {});
    }
    Meridane::JuceMeridaneLib::IPresetManager* mPresets = nullptr;
};

// The element rows of the product skin's preset browser.
inline void AddProductBrowserElements(Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder& builder)
{
    Meridane::JuceMeridaneLib::AddPresetBrowserWidgetElements(builder);
    Meridane::JuceMeridaneLib::AddPresetBrowserPanelElements(builder);
}

// A builder of the product skin over the fake model: strict names, the standard widgets, and a
// plain stand-in for the controller's own "param-selector" element.
class ProductSkinBuilder : private NoLibraryPresets,
                           public Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder
{
public:
    using SmartComponent = Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

    ProductSkinBuilder(SmartComponent* root, FakeParameterModel& model,
                       std::map<std::string, ParamId> names)
        : NoLibraryPresets(*root),
          UIBuilder(mPresets, nullptr, root, 0),
          mModel(model),
          mNames(std::move(names))
    {
        SetOptions(kOptionStrictParamNames);
        StandInForTheEditorsRoot(*root);
        Meridane::JuceMeridaneLib::AddStandardWidgetElements(*this);
        Meridane::JuceMeridaneLib::AddPresetWidgetElements(*this);
        AddProductBrowserElements(*this);
        AddComponentElement("param-selector",
                            {[](Meridane::XmlNode*, const std::string& title,
                                Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder&) {
                                 auto* selector = new SmartComponent(title);
                                 selector->SetText("-");
                                 return selector;
                             },
                             false});
        // The root stands for the editor's root view.
        SetViewComponent(root);
    }

    Meridane::JuceMeridaneLib::IParameterController* CreateParameterController(
        ParamId paramId, SmartComponent* component,
        Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled* binding) override
    {
        return mModel.CreateParameterController(paramId, component, binding);
    }

    ParamId GetParamIdFromName(const std::string&, const std::string& name, bool& internal) override
    {
        const auto found = mNames.find(name);
        if (found == mNames.end())
            throw std::invalid_argument("Param id not found " + name);
        internal = (found->second &
                    Meridane::JuceMeridaneLib::IParameterController::kInternalParamIdFlag) != 0;
        return found->second;
    }

private:
    FakeParameterModel& mModel;
    std::map<std::string, ParamId> mNames;
};

// Points the resource search at the product's descriptions and the build's pictures and fonts,
// and the pictures at a size folder ("1x" or "2x").
inline void UseProductResources(const std::string& sizeName)
{
    auto& resources = *Meridane::CSingleton<Meridane::Resources>::GetInstance();
    resources.AddNewResourcesPath(BuildProductResourcesFolder());
    resources.SetResourcesFolder(ProductResourcesFolder());
    Meridane::CSingleton<Meridane::JuceMeridaneLib::MeridaneImageManager>::GetInstance()
        ->SetImageSizeName(sizeName);
}

}  // namespace TarnixTest
