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
        owner.SetPreferencesManager(std::unique_ptr<DeclarativeUI::IViewControlled>(
            PreferencesManager::Create(node, "PreferencesManager", owner.GetContext())));
    });
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
