#pragma once
// The skin builder: turns a UI description (an XML file whose root element is "rootnode") into a
// live tree of SmartComponents hung under a root component that the caller supplies, plus the
// non-visual actions that tie them together.
//
//   <rootnode>
//     <lookandfeel> ... </lookandfeel>                  ALookAndFeel::InitFromXML
//     <constants> <double name="MARGIN" value="10"/> <string name="$SKIN" value="dark"/> </constants>
//     <resolutions> <resolution name="small" w="800" h="500"/> </resolutions>
//     <predefined-styles> <predefined-style title="panel" bg-color="FF202020"/> </predefined-styles>
//     <sharedcomponents> <debugtoolbar/> </sharedcomponents>
//     <components x="0" y="0" w="800" h="500">         the root's own bounds
//       <label title="Header" x="MARGIN" y="MARGIN" w="PW-2*MARGIN" h="30"/>
//       <array title="rows"> <replace src="$I" from="1" to="4"/> <components> ... </components> </array>
//       <xmlfile_component title="Panel" filename="panel.xml"/>
//     </components>
//     <actions> <connect title="c1" src="Header" signal="MouseDownVoid" dest="Panel" slot="OpenComponentVoid"/> </actions>
//   </rootnode>
//
// BuildUI reads the sections in a fixed order (look and feel, constants, resolutions, predefined
// styles, shared components, components, actions), then runs two initialisation passes over every
// registered component (by name, byte order) and action: InitAfterAllGUILoaded, then
// InitAsynchronouslyAtTheEnd. Every error of the description is a CException that BuildUI catches,
// logs ("[XML] Error on parse file " + path + " : " + text, category "gui") and turns into false;
// what was built before the error stays where it was hung.
//
// Element tables. Component elements are created by the factory registered under their name
// (AddComponentElement); "label", "smartcomponent" and "toolbar_preset" (plain SmartComponents) are
// built in, "xmlfile_component" includes another description file, anything else goes to
// CreateCustomComponent. Action elements likewise (AddActionElement); "connect" and
// "multi_connect" are built in and create no object. The children of "sharedcomponents" other
// than "debugtoolbar" and "predefined-style" are rows too (AddSharedComponentElement): their
// factories hand the builder the shared objects they make (SetTextTooltipManager,
// SetMessageManager, SetParamTooltipManager, SetColorSelector). The widget libraries add their
// rows to a builder before it builds.
//
// Shared objects: the text tooltip manager records every component built afterwards whose
// tooltip text is not empty. The message manager ("Message Manager") goes to the root when the
// section names no parent, else under the named component once the components and actions are
// built ("Couldn't find component " + name + " (parent of messagemanager)" when there is none);
// either way its UpdateAfterChildrenLoading runs at the end of the build. A new shared-components
// section deletes the shared objects of the previous one first, except the interface
// preferences, which only a new "preferences" element replaces.
//
// Names: components and actions share one name space, compared byte for byte; the root is
// registered as "View Component".
//
// Documents: the description and every file it includes stay parsed until BuildUI ends; then the
// predefined-style maps, which point into them, are cleared. An included file may not include
// itself, directly or through others.
//
// Ownership: components belong to the component they were added to (SmartComponent child
// entries); the root belongs to the caller; actions and shared objects belong to the builder,
// which deletes them first when it goes (before the tree, which the caller destroys): actions,
// the text and parameter tooltip managers, then the message manager. A connection never outlives the
// owner of its slot: Slots drops the connections into it when its owner goes.
//
// Everything here runs on the message thread.

#include "jucemeridanelib/declarativeui/builder/ArrayAliases.h"
#include "jucemeridanelib/declarativeui/builder/ITooltipRecorder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"
#include "jucemeridanelib/declarativeui/display/Displays.h"
#include "jucemeridanelib/declarativeui/drawables/DrawnText.h"
#include "jucemeridanelib/declarativeui/params/IParameterControllerGenerator.h"

#include "basictools/xml/XmlTools.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class IMidiAssignmentManager;
class IPresetManager;

namespace DeclarativeUI {

class ISmartComponentListener;
class Signals;
class Slots;
class SmartComponent;

class UIBuilder : public IParameterControllerGenerator
{
public:
    // The registered name of the root component.
    static constexpr const char* kViewComponentName = "View Component";
    // Option bit: parameter names must be known to the parameter-name resolver.
    static constexpr unsigned int kOptionStrictParamNames = 2u;
    // The MIDI configuration the builder expects: 16 channels of 130 controllers.
    static constexpr int kMidiChannels = 16;
    static constexpr int kMidiControllersPerChannel = 130;
    // The most components one build registers, and the deepest chain of included files: a
    // description beyond them is refused rather than exhausting memory or the stack.
    static constexpr int kMaxComponents = 100000;
    static constexpr int kMaxIncludeDepth = 32;

    // Creates the component of an element (node, title with the string constants substituted)
    // and returns it, not yet added anywhere; null adds nothing. Throws on description errors.
    using ComponentFactory =
        std::function<SmartComponent*(XmlNode* node, const std::string& title, UIBuilder& builder)>;
    struct ComponentElement
    {
        ComponentFactory mCreate;
        // The class reads its element's children itself: the builder does not build them.
        bool mReadsOwnChildren = false;
    };
    // Creates the object of an action element; null registers the title without an object.
    using ActionFactory =
        std::function<ISmartComponentListener*(XmlNode* node, const std::string& title,
                                               UIBuilder& builder)>;
    struct ActionElement
    {
        ActionFactory mCreate;
        // The object is a layout, relaid out once saved bounds are applied.
        bool mIsLayout = false;
    };
    // Makes the shared object of a "sharedcomponents" child and hands it to the builder.
    using SharedComponentFactory = std::function<void(XmlNode* node, UIBuilder& builder)>;
    // The name the shared message manager is registered under.
    static constexpr const char* kMessageManagerName = "Message Manager";

    // Neither manager is owned; either may be null (a builder without MIDI learn or presets).
    // Throws CException "MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to
    // values on VST3 side" when the MIDI manager's configuration is not 16 x 130.
    UIBuilder(IPresetManager* presetManager, IMidiAssignmentManager* midiAssignmentManager,
              SmartComponent* rootComponent, int slotIndex);
    // Deletes the actions, then forgets the rest; deletes no component.
    ~UIBuilder() override;
    UIBuilder(const UIBuilder&) = delete;
    UIBuilder& operator=(const UIBuilder&) = delete;

    // ---- Overridable by the plug-in side ----------------------------------------------------
    // Hook for element names no table row holds; null here.
    virtual SmartComponent* CreateCustomComponent(XmlNode* node, const std::string& title);
    // The parameter name read as a decimal integer (std::invalid_argument "invalid stoi
    // argument", std::out_of_range "stoi argument out of range"); the plug-in looks names up.
    virtual ParamId GetParamIdFromName(const std::string& componentTitle,
                                       const std::string& paramName, bool& internal);
    // Hands the "lookandfeel" element (or null) to the look and feel.
    virtual bool BuildLookAndFeelNode(XmlNode* node);

    // ---- The build ----------------------------------------------------------------------------
    // Builds the description at `path` under the root. With `registerResourceFolders`, the
    // description's folder (or, for an instrument shown in a preset-player slot, the
    // instrument's resource folders) goes first in the resource search. False on any error.
    bool BuildUI(const std::string& path, const std::string& slotInstrumentName,
                 bool registerResourceFolders);
    // Why the last BuildUI failed, for whoever shows the failure to a person (the editor's veil
    // over a GUI that did not build): the text of the build's error line ("[XML] Error on parse
    // file <path> : <reason>", "[XML] File not existing <path>"); empty after a build that
    // succeeded, and before the first build.
    const std::string& GetBuildError() const { return mBuildError; }

    // ---- Sections (also used for included files and by tests) -------------------------------
    // Sets the seven position macros to -1.
    void ResetMacros();
    bool BuildConstantsAndMacrosNode(XmlNode* node, bool resetMacros);
    bool BuildResolutionsNode(XmlNode* node);
    bool BuildPredefinedStylesNode(XmlNode* node);
    void AddPredefinedStyle(XmlNode* style);
    bool BuildSharedComponentsNode(XmlNode* node);
    // The "help-texts" section: one line of help per parameter, for the help line. Its "help"
    // rows (param, text) are read from the element itself and from the description its
    // "filename" names (found like an included file; a missing file is an error). A later row
    // for a parameter replaces an earlier one. A parameter-bound widget takes the help of its
    // "help" attribute, else that of its first parameter's name, else that of the name without
    // its digits (one line for "KeyboardNote1" ... "KeyboardNote128", "MODULATION01_AMOUNT" ...).
    bool BuildHelpTextsNode(XmlNode* node);
    // The help line of a parameter name from the section (empty when none).
    std::string FindHelpText(const std::string& paramName) const;
    // Builds every child element of `node` under `parent`; true (every error throws).
    bool BuildComponentsNode(XmlNode* node, SmartComponent* parent, int depth);
    void BuildArrayNode(XmlNode* array, SmartComponent* parent, int depth);
    // False when an element was not recognised (the build goes on).
    bool BuildActionsNode(XmlNode* node);
    bool BuildActionsArrayNode(XmlNode* array);
    // The "connect" action; a non-null `source` replaces the "src" attribute.
    bool BuildConnectAction(XmlNode* node, Signals* source);
    bool BuildMultiConnectAction(XmlNode* node);
    // The component an action attribute names (string constants substituted): null when the
    // attribute is absent and not required; throws "Attribute (" + name + ") required not
    // defined" or "Widget (" + text + ") not found on node " + element.
    SmartComponent* GetComponentFromAttribute(const XmlAttribute* attribute,
                                              const std::string& attributeName,
                                              const std::string& elementName, bool required);

    // ---- Lookups ------------------------------------------------------------------------------
    SmartComponent* GetComponent(const std::string& name) const;
    // The action of that title; null also for titles registered without an object.
    ISmartComponentListener* GetComponentListener(const std::string& title) const;
    // Registers or replaces the entry "View Component".
    void SetViewComponent(SmartComponent* component);
    const std::map<std::string, SmartComponent*>& GetComponents() const { return mComponents; }
    const std::vector<ISmartComponentListener*>& GetLayouts() const { return mLayouts; }
    // Every text drawn by `root` and its visible descendants (SmartComponent::AppendDrawnTexts),
    // its box in the root's coordinates and its component's name: what a skin check reads to
    // see that each text fits its box and is high enough to be read.
    static std::vector<DrawnText> ReportDrawnTexts(const juce::Component& root);

    // ---- Options ------------------------------------------------------------------------------
    // Stores the option bits, copies the strict-names bit into the context and writes the bits
    // into the root and every registered component.
    void SetOptions(unsigned int options);
    unsigned int GetOptions() const { return mOptions; }
    // The editor is built inside a preset-player slot.
    void SetBuildOption(bool slotUI) { mContext.mSlotUI = slotUI; }
    void SetNKSHost(bool nksHost) { mContext.mNKSHost = nksHost; }
    bool IsNKSHost() const { return mContext.mNKSHost; }

    // ---- Resolutions, screen fitting, bounds files, about box (UIBuilderResolutions.cpp) ----
    // Resolutions are sizes in physical pixels; the root is laid out in those divided by the
    // scale of the display holding its centre (the display seam, SetDisplays).
    std::string GetCurrentResolution() const { return mContext.mCurrentResolution; }
    std::vector<Resolution> GetResolutionNames() const { return mContext.mResolutions; }
    // Applies the resolution of that name: the size parameter follows it, images come from its
    // folder, the default font scales with it and the root takes its size (its height limited
    // by the display's room below the root; on an NKS host by the root's GetMaxHeight) before
    // SmartComponent::SetImageSize(name, path) tells the tree. The current name does nothing; an
    // unknown name is logged, kept as current, and gives the root the last resolution's size.
    void SetResolution(const std::string& name);
    // FitResolution with the room of the display holding the root's centre.
    void FitToScreen();
    // The size parameter's resolution when it fits strictly inside the maxima (physical
    // pixels), else the last resolution that does (the first when none does), which the size
    // parameter then takes. The root takes its size; the current name stays.
    void FitResolution(int maxWidth, int maxHeight, double scale);
    // The bounds file: every registered component of the tree nested as "component" elements,
    // with "x" and "y" (display pixels, six decimals) on those that save their bounds. Written
    // through a temporary file that replaces `path` whole once read back; false, logged, when
    // it cannot be written (the folder must exist).
    bool SaveComponentsBounds(const std::string& path);
    // The short form: only the root's entry, at its integer position. False as above.
    bool SaveRootComponentPosition(const std::string& path);
    // Moves the components the file names (found through their parents' child entries) to
    // their saved positions, then relays the layouts out. An entry whose component is gone is
    // skipped with its subtree; an unreadable position is skipped, logged. False when the file
    // is missing or unreadable, or has no "rootnode"; CException for an entry without "title".
    bool LoadComponentsBounds(const std::string& path);
    // Opens the component "AboutPanel" (an IAboutPanel); logs "No component called AboutPanel"
    // (error, "gui") when there is none or when the component of that name is of another kind.
    void OpenAboutBox();
    // The display seam of this builder (null: the process's default).
    void SetDisplays(std::shared_ptr<const IDisplays> displays) { mDisplays = std::move(displays); }
    std::shared_ptr<const IDisplays> GetDisplays() const;

    // ---- Element tables -----------------------------------------------------------------------
    // Adds or replaces the row of an element name.
    void AddComponentElement(const std::string& elementName, ComponentElement element);
    void AddActionElement(const std::string& elementName, ActionElement element);
    void AddSharedComponentElement(const std::string& elementName, SharedComponentFactory create);

    // ---- Shared objects (for the shared-component factories) ---------------------------------
    // Replaces (deletes) the text tooltip manager.
    void SetTextTooltipManager(std::unique_ptr<ITooltipRecorder> manager);
    ITooltipRecorder* GetTextTooltipManager() const { return mTextTooltipManager.get(); }
    // Takes the message manager; `parentName` empty: it goes to the root now (see above).
    // Throws CException 'Can't have both "text_tooltip" and "messagemanager".' while a text
    // tooltip manager exists (the manager is deleted).
    void SetMessageManager(std::unique_ptr<SmartComponent> manager, const std::string& parentName);
    SmartComponent* GetMessageManager() const { return mMessageManager.get(); }
    // Replaces (deletes) the parameter tooltip manager. The factory publishes it in the context.
    void SetParamTooltipManager(std::unique_ptr<ISmartComponentListener> manager);
    // Replaces the shared modulation caches ("multimodulations") and publishes them in the
    // context; the components that use them share their ownership.
    void SetMultiModulationsCache(std::shared_ptr<MultiModulationsCache> cache);
    std::shared_ptr<MultiModulationsCache> GetMultiModulationsCache() const
    {
        return mMultiModulationsCache;
    }
    // Replaces (deletes) the interface preferences ("preferences"), which follow parameters.
    void SetPreferencesManager(std::unique_ptr<IViewControlled> preferences);
    IViewControlled* GetPreferencesManager() const { return mPreferencesManager.get(); }
    // Runs `step` once the build under way has made every component and action, before their
    // initialisation passes: for shared components whose effect reaches nodes built after them.
    // A failed build drops its steps.
    void AddAfterBuildStep(std::function<void()> step);
    // Replaces (deletes) the developer's colour window ("color_selector"): one per editor.
    void SetColorSelector(std::unique_ptr<juce::Component> selector);
    juce::Component* GetColorSelector() const { return mColorSelector.get(); }

    // ---- For factories ------------------------------------------------------------------------
    UIBuilderContext& GetContext() { return mContext; }
    const UIBuilderContext& GetContext() const { return mContext; }
    SmartComponent* GetRootComponent() const { return mRootComponent; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    IMidiAssignmentManager* GetMidiAssignmentManager() const { return mMidiAssignmentManager; }
    const std::string& GetXmlFile() const { return mXmlFile; }

private:
    // A parsed file: the text the nodes point into and the document.
    struct LoadedDocument
    {
        // Not value-initialised: the document's memory pool need not be zeroed first.
        LoadedDocument() {}
        std::string mBuffer;
        XmlDocument mDocument;
    };

    void RegisterBuiltInElements();
    void AddResourceFolders(const std::string& path, const std::string& slotInstrumentName);
    // Parses a file into a document kept until the build ends; its "rootnode", or null.
    XmlNode* LoadDocument(const std::string& path);
    bool BuildFromRoot(XmlNode* root);
    void RunInitialisationPasses();
    // The display text of the parameter an element's parameter attributes name (its id in
    // `paramId` when given), read through a controller made for the purpose.
    std::string ParameterDisplayText(XmlNode* element, const std::string& title, ParamId* paramId);
    void BuildComponentElement(XmlNode* node, SmartComponent* parent, int depth, int count);
    // Adds a new component to `parent`, reads its common attributes from `attributesNode`,
    // registers it with the parent and by name. Once added, the parent owns it even when this
    // throws.
    void AttachComponent(SmartComponent* component, SmartComponent* parent,
                         XmlNode* attributesNode);
    // An "xmlfile_component" element: the included file's components under `parent` (inside a
    // component of their own when its "components" element has attributes), then its actions.
    void IncludeFile(XmlNode* node, const std::string& title, SmartComponent* parent, int depth);
    void RegisterAction(const std::string& title, std::unique_ptr<ISmartComponentListener> action);
    // Deletes the shared tooltip managers, message manager, modulation caches, colour selector
    // and, unless `keepPreferences`, the interface preferences, and clears the context's
    // pointers.
    void DeleteSharedObjects(bool keepPreferences);
    // The message manager under its named parent, then its UpdateAfterChildrenLoading.
    void PlaceMessageManager();
    Signals* FindSignals(const std::string& title) const;
    Slots* FindSlots(const std::string& title) const;
    // The display holding the root's centre, and the root's top edge in that display's units
    // relative to its user area.
    DisplayArea RootDisplay(int* rootTop) const;
    // Gives the image manager the size folder of the resolution at that index unless it holds
    // one of this description's already.
    void ChooseInitialImageSize(std::size_t index);
    // Sizes the root to a resolution at a scale and tells the tree (SetImageSize).
    void ApplyResolutionSize(const Resolution& resolution, double scale);
    // Sets the size parameter to the index's value unless it holds it already.
    void SetSizeParameter(std::size_t index);
    bool WriteBoundsDocument(const std::string& path, const std::string& text);

    unsigned int mOptions = 0;
    std::string mXmlFile;
    std::string mBuildError;
    SmartComponent* mRootComponent;
    std::map<std::string, SmartComponent*> mComponents;
    std::vector<ISmartComponentListener*> mLayouts;
    UIBuilderContext mContext;
    std::map<std::string, XmlNode*> mPredefinedStyles;
    IPresetManager* mPresetManager;
    IMidiAssignmentManager* mMidiAssignmentManager;

    std::map<std::string, ComponentElement> mComponentElements;
    std::map<std::string, ActionElement> mActionElements;
    std::map<std::string, SharedComponentFactory> mSharedComponentElements;
    std::unique_ptr<ITooltipRecorder> mTextTooltipManager;
    std::unique_ptr<ISmartComponentListener> mParamTooltipManager;
    std::unique_ptr<SmartComponent> mMessageManager;
    std::shared_ptr<MultiModulationsCache> mMultiModulationsCache;
    std::unique_ptr<IViewControlled> mPreferencesManager;
    std::vector<std::function<void()>> mAfterBuildSteps;
    std::unique_ptr<juce::Component> mColorSelector;
    std::string mMessageManagerParent;
    // The documents of the running build, the chain of files being included and the number of
    // components the build registered.
    std::vector<std::unique_ptr<LoadedDocument>> mDocuments;
    std::vector<std::string> mIncludeChain;
    int mBuiltComponents = 0;
    std::shared_ptr<const IDisplays> mDisplays;
};

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
