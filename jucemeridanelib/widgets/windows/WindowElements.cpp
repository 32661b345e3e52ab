/*
 * Fills a UIBuilder with the window elements, pairing each element name with the function that
 * builds it. Most rows return a new component made from the XML node and its title, differing in
 * how much of the builder they need. The colour selector is the exception: its function returns
 * nothing and leaves its window with the builder.
 */
#include "jucemeridanelib/widgets/windows/WindowElements.h"

#include "jucemeridanelib/widgets/ElementRows.h"
#include "jucemeridanelib/widgets/windows/ATopLevelComponent.h"
#include "jucemeridanelib/widgets/windows/AWindow.h"
#include "jucemeridanelib/widgets/windows/AboutPanel.h"
#include "jucemeridanelib/widgets/windows/ColorSelector.h"
#include "jucemeridanelib/widgets/windows/FileNavigator.h"
#include "jucemeridanelib/widgets/windows/LoggerOutputView.h"
#include "jucemeridanelib/widgets/windows/StatusBar.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

namespace {

// "color_selector": the editor's one colour window (a second element replaces the first), with
// the single colour "MyColor", opaque red, on the desktop and shown.
void AddColorSelector(XmlNode*, UIBuilder& builder)
{
    // Empties the builder's place first, so the previous selector is no longer held there while
    // the new one is set up.
    builder.SetColorSelector(nullptr);
    // Owned locally during the set-up, so an exception frees it. The move into the builder comes
    // last, because selector is null afterwards.
    auto selector = std::make_unique<ColorSelector>(nullptr);
    selector->SetColors({{juce::Colour(0xFFFF0000u), "MyColor"}});
    selector->addToDesktop();
    selector->Show();
    builder.SetColorSelector(std::move(selector));
}

}  // namespace

// The lambdas capture nothing and receive the builder as an argument when an element is built, so
// they hold no reference to this function's parameter.
void AddWindowElements(UIBuilder& builder)
{
    using Element = UIBuilder::ComponentElement;
    builder.AddComponentElement("toplevel", Element{[](XmlNode* node, const std::string& title,
                                                       UIBuilder&) -> SmartComponent* {
                                                        return ATopLevelComponent::Create(node,
                                                                                          title);
                                                    },
                                                    false});
    // The context is fetched when the element is built, not when the row is registered.
    builder.AddComponentElement("window", Element{[](XmlNode* node, const std::string& title,
                                                     UIBuilder& b) -> SmartComponent* {
                                                      return AWindow::Create(node, title,
                                                                             b.GetContext());
                                                  },
                                                  false});
    // The node is ignored, so the queue and the document keep their default limits of 4096 slots
    // and 5000 lines. Building the element is enough to start capturing the log, since the
    // constructor registers the view.
    builder.AddComponentElement("logger_output", Element{[](XmlNode*, const std::string& title,
                                                            UIBuilder&) -> SmartComponent* {
                                                             return new LoggerOutputView(title);
                                                         },
                                                         false});
    // The context gives StatusBar::Create the controller generator that its parameter binding
    // needs.
    builder.AddComponentElement("statusbar", Element{[](XmlNode* node, const std::string& title,
                                                        UIBuilder& b) -> SmartComponent* {
                                                         return StatusBar::Create(node, title,
                                                                                  b.GetContext());
                                                     },
                                                     false});
    builder.AddComponentElement("aboutpanel", ComponentRow<AboutPanel>());
    builder.AddComponentElement("file_navigator", ComponentRow<FileNavigator>());
    // Registered through a separate call because AddColorSelector has another shape: it takes no
    // title and returns no component.
    builder.AddSharedComponentElement("color_selector", AddColorSelector);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
