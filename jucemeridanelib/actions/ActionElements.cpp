/*
 * Registers the action nodes and the "preferences" component with a skin builder, tying each XML
 * element name to the code that creates its object. Action rows share one template that calls the
 * class's static Create. Preferences take a different path: the manager is created and handed to
 * the builder, and its settings are applied only in a step after the build.
 */
#include "jucemeridanelib/actions/ActionElements.h"

#include "jucemeridanelib/actions/DataDispatcher.h"
#include "jucemeridanelib/actions/DiscreteParamConverter.h"
#include "jucemeridanelib/actions/GroupVoiceManager.h"
#include "jucemeridanelib/actions/LinkedComponentParamDispatcher.h"
#include "jucemeridanelib/actions/MouseDispatcher.h"
#include "jucemeridanelib/actions/ParamCopier.h"
#include "jucemeridanelib/actions/PreferencesManager.h"
#include "jucemeridanelib/actions/SignalDispatcher.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

using DeclarativeUI::ISmartComponentListener;
using DeclarativeUI::UIBuilder;

// A row whose factory is the static Create of an action class.
template <typename Action>
UIBuilder::ActionElement Row()
{
    // The lambda captures nothing and converts the result of Create, so an Action must derive from
    // ISmartComponentListener and offer Create(node, title, builder).
    return {[](XmlNode* node, const std::string& title, UIBuilder& builder)
                -> ISmartComponentListener* { return Action::Create(node, title, builder); },
            false};
}

}  // namespace

void AddActionNodeElements(UIBuilder& builder)
{
    builder.AddActionElement("signal_dispatcher", Row<SignalDispatcher>());
    builder.AddActionElement("data_dispatcher", Row<DataDispatcher>());
    builder.AddActionElement("discrete_param_converter", Row<DiscreteParamConverter>());
    builder.AddActionElement("mouse_dispatcher", Row<MouseDispatcher>());
    builder.AddActionElement("linkedcompparamdispatcher", Row<LinkedComponentParamDispatcher>());
    builder.AddActionElement("param_copier", Row<ParamCopier>());
    builder.AddActionElement("groupvoicemanager", Row<GroupVoiceManager>());
    builder.AddSharedComponentElement("preferences", [](XmlNode* node, UIBuilder& owner) {
        auto* preferences =
            PreferencesManager::Create(node, "PreferencesManager", owner.GetContext());
        // Ownership passes to the builder here; the raw pointer is kept only for the step below.
        owner.SetPreferencesManager(std::unique_ptr<DeclarativeUI::IViewControlled>(preferences));
        // The actions are built after the shared components: apply once all of them exist.
        owner.AddAfterBuildStep([&owner, preferences] {
            // Applies only if the builder still holds this very manager. Comparing the pointers
            // first means that a manager replaced in the meantime is not dereferenced.
            if (owner.GetPreferencesManager() == preferences)
                preferences->ApplyToBuiltSkin();
        });
    });
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
