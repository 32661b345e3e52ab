#pragma once
// ParamSelector: the widget of the UI element "param-selector". It shows which parameter a
// mappable parameter (a macro or a direct control) drives at one mapping position, and a click
// opens a menu of the allowed targets; the choice is written through the macro mapping manager,
// which in turn sets the text of every selector whenever a mapping changes.
//
//   <param-selector title="Macro1Target2" param="Macro1" mapping-index="1" show-prefix="0"
//                   x="..." y="..." w="..." h="..."/>
//
// Attributes (on the element or its predefined style): "show-popup" and "show-prefix" ("0",
// "1", or a constant rounding to one of them; defaults 1 and 0), "mapping-index" (expression;
// -1, the default, shows no fixed position) and "indirection" (expression, default 0: how far
// direct controls are followed when writing). The parameter attributes name the mappable.
//
// A click: on a macro without fixed position it switches the macro's edit view (no menu);
// without popup it does nothing; otherwise the targets are listed (flat up to 20, else in
// sub-menus of 20 titled "Part 1", "Part 2", ... and "Live" for the last group), the shown one
// ticked; a chosen target is shown and written ("-" when the manager refuses it). Menus go
// through the UI's menu runner. The slot "Reset" clears the mapping at the selector's position.
//
// The selector registers with the mapping manager when made and leaves it when destroyed.
// Editor's thread only, like every widget; SetText and SetMacroName may be called from the
// mapping manager's thread, and are then handed to the editor's thread. The mapping manager belongs to the message
// thread: a click hands its work there (ParamMappingMgr::Post: the macro edit switch, the list
// of targets; a selector just built asks there for the texts it shows), the menu shows back on
// the editor's thread, and the choice is written on the
// message thread again; where the two threads are one (an attached editor) all of it runs at
// once. Work handed back to a selector destroyed meanwhile is dropped.

#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"
#include "wrapperlib/Params/IMappingSelector.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Meridane {
namespace WrapperLib {

class ParamMappingMgr;

class ParamSelector : public JuceMeridaneLib::DeclarativeUI::SmartComponent, public IMappingSelector
{
public:
    static constexpr const char* kElementName = "param-selector";
    // The text of an empty mapping.
    static constexpr const char* kNoTarget = "-";
    // Targets per menu before they are grouped into sub-menus.
    static constexpr int kTargetsPerMenu = 20;

    struct Settings
    {
        std::string mParamName;
        bool mShowPopup = true;
        int mMappingIndex = -1;
        int mIndirection = 0;
        bool mShowPrefix = false;
    };

    // Reads the element; the binding's and the expressions' errors are thrown. The manager may
    // be null (a selector that shows and writes nothing).
    static ParamSelector* Create(XmlNode* inNode, const std::string& inName,
                                 ParamMappingMgr* inMappingMgr,
                                 const JuceMeridaneLib::DeclarativeUI::UIBuilderContext& inContext);
    // The menu of a list of (target name, shown text): item k + 1 for entry k, ticked when its
    // text is `inCurrent`.
    static JuceMeridaneLib::DeclarativeUI::MenuDescription BuildMenu(
        const std::vector<std::pair<std::string, std::string>>& inEntries,
        const std::string& inCurrent);

    ParamSelector(const std::string& inName, ParamMappingMgr* inMappingMgr,
                  const Settings& inSettings);
    ~ParamSelector() override;

    // Clears the mapping at the selector's position (on the message thread) and shows "-".
    void Reset();

    // --- IMappingSelector -------------------------------------------------------------------
    void SetText(const std::string& inText) override;
    int GetMappingIndex() const override { return mSettings.mMappingIndex; }
    bool GetShowPrefix() const override { return mSettings.mShowPrefix; }
    // The macro's name, which the tooltip of a selector with a position carries; handed to the
    // editor's thread like SetText.
    void SetMacroName(const std::string& inName) override;

    // The click (the event itself is not read).
    void mouseDown(const juce::MouseEvent& inEvent) override;
    // Keeps the element's "tooltip" text (the selector's name in words, "Macro 1, target 2"),
    // to which the help line adds the macro's name and the target shown: "Macro 1
    // (Brightness), target 2: Cutoff". Then asks the mapping manager, on the message thread,
    // for what it shows now (the target, the macro's name), which comes back on the editor's
    // thread: a selector made after the mapping was shown shows it too.
    void UpdateAfterChildrenLoading() override;

    const Settings& GetSettings() const { return mSettings; }

private:
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // The click, handed to the message thread.
    void Click();
    // The click's work on the message thread: the macro edit switch, or the targets listed and
    // handed to the editor's thread for the menu.
    static void ListTargets(ParamMappingMgr& ioManager, const Settings& inSettings,
                            const std::shared_ptr<std::atomic<bool>>& inAlive,
                            ParamSelector* inSelector);
    // Editor's thread: the menu over the listed targets, and the choice handed to the message
    // thread.
    void ShowMenu(const Entries& inEntries);
    // Runs inCall on the editor's thread while the selector lives: at once there (or without
    // JUCE's message manager), else handed over. Any thread.
    static void OnEditorThread(const std::shared_ptr<std::atomic<bool>>& inAlive,
                               std::function<void()> inCall);

    // The tooltip: the element's text with the macro's name in brackets after its first part
    // (up to its first comma) where the selector shows a position, ": " and the target shown
    // ("none" for no target).
    void UpdateTooltip();

    ParamMappingMgr* mMappingMgr;
    Settings mSettings;
    // The element's "tooltip" text; empty: the tooltip stays as the element gave it.
    std::string mTooltipName;
    // The macro's name as the manager gave it last; empty: none known.
    std::string mMacroName;
    // False from the destructor on: texts handed over after it are dropped (read and written
    // on the editor's thread only).
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace WrapperLib
}  // namespace Meridane
