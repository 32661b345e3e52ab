// UIBuilder: construction and destruction, the BuildUI pipeline, resource folders, the
// initialisation passes, lookups and options. The sections are in UIBuilderSections.cpp, the
// components in UIBuilderComponents.cpp, the actions in UIBuilderActions.cpp.

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"
#include "jucemeridanelib/declarativeui/params/FunctionGenerator.h"
#include "jucemeridanelib/declarativeui/params/ViewLinked.h"

#include "jucemeridanelib/Midi/MidiConfigManager.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"

#include "basictools/CException.h"
#include "basictools/loader/CTiming.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include <rapidxml/rapidxml.hpp>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

// The folder name of a known instrument of the maker (its display or full name), else empty.
std::string KnownInstrumentFolder(const std::string& instrumentName)
{
    // The display name is tried first, then the full name; the full name comes back in both cases,
    // so the caller gets one spelling of the folder.
    uint32_t row = GetInstrumentIndexFromName(instrumentName);
    if (row == kNoInstrument)
        row = GetInstrumentIndexFromFullName(instrumentName);
    return row == kNoInstrument ? std::string() : GetInstrumentFullName(row);
}

}  // namespace

// The context points back to this builder twice, as controller generator and through the captured
// "this", so the builder must stay at one address for its whole life. The two managers and the
// root are kept as plain pointers, and the destructor does not delete them.
UIBuilder::UIBuilder(IPresetManager* presetManager, IMidiAssignmentManager* midiAssignmentManager,
                     SmartComponent* rootComponent, int slotIndex)
    : mRootComponent(rootComponent),
      mPresetManager(presetManager),
      mMidiAssignmentManager(midiAssignmentManager)
{
    mContext.mSlotIndex = slotIndex;
    mContext.mRootComponent = rootComponent;
    mContext.mParamControllerGenerator = this;
    ResetMacros();
    // The call goes through "this" at lookup time, so a derived builder's override of
    // GetParamIdFromName is used once construction is complete.
    mContext.mParamIdFromName = [this](const std::string& title, const std::string& name,
                                       bool& internal) {
        return GetParamIdFromName(title, name, internal);
    };
    mContext.mStrictParamNames = (mOptions & kOptionStrictParamNames) != 0;
    // A manager whose dimensions differ from the two constants stops the construction; a null
    // manager skips the test.
    if (mMidiAssignmentManager != nullptr &&
        !mMidiAssignmentManager->CheckMidiConfigDimensions(kMidiChannels,
                                                           kMidiControllersPerChannel))
        THROW_CEXCEPTION(
            "MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 "
            "side");
    RegisterBuiltInElements();
    SetViewComponent(rootComponent);
}

UIBuilder::~UIBuilder()
{
    // Actions first: they watch components of the tree, which the caller destroys later.
    for (auto& action : mContext.mActions)
    {
        // Each pointer is cleared as soon as its action is gone, so a lookup made by the
        // destructor of a later action finds null and not a deleted object.
        delete action.second;
        action.second = nullptr;
    }
    mContext.mActions.clear();
    mLayouts.clear();
    mPredefinedStyles.clear();
    mContext.mPredefinedStyles.clear();
    // Needs mComponents, from which it may have to take the message manager. With false, the
    // preferences go as well.
    DeleteSharedObjects(false);
}

// Fills the tables that map element names to factories. The factories receive the builder as an
// argument and read its preset manager and context when an element is made, not when it is
// registered.
void UIBuilder::RegisterBuiltInElements()
{
    const ComponentElement plain{[](XmlNode*, const std::string& title, UIBuilder&) {
                                     return new SmartComponent(title);
                                 },
                                 false};
    for (const char* name : {"label", "smartcomponent", "toolbar_preset"})
        mComponentElements[name] = plain;
    mActionElements["view_linked"] = {[](XmlNode* node, const std::string& title,
                                         UIBuilder& builder) -> ISmartComponentListener* {
                                          return ViewLinked::Create(node, title,
                                                                    builder.GetPresetManager(),
                                                                    builder.GetContext());
                                      },
                                      false};
    mActionElements["function-generator"] = {[](XmlNode* node, const std::string& title,
                                                UIBuilder& builder) -> ISmartComponentListener* {
                                                 return FunctionGenerator::Create(
                                                     node, title, builder.GetContext());
                                             },
                                             false};
}

// A name already present is overwritten, so a later registration replaces a built-in such as
// "label". The action and shared component tables behave the same way.
void UIBuilder::AddComponentElement(const std::string& elementName, ComponentElement element)
{
    mComponentElements[elementName] = std::move(element);
}

void UIBuilder::AddActionElement(const std::string& elementName, ActionElement element)
{
    mActionElements[elementName] = std::move(element);
}

void UIBuilder::AddSharedComponentElement(const std::string& elementName,
                                          SharedComponentFactory create)
{
    mSharedComponentElements[elementName] = std::move(create);
}

// ---------------------------------------------------------------------------------------------
// Shared objects

void UIBuilder::SetTextTooltipManager(std::unique_ptr<ITooltipRecorder> manager)
{
    mTextTooltipManager = std::move(manager);
}

void UIBuilder::SetParamTooltipManager(std::unique_ptr<ISmartComponentListener> manager)
{
    mParamTooltipManager = std::move(manager);
}

// Takes ownership and attaches the manager at once when no parent is named; otherwise the name is
// kept for PlaceMessageManager, as that parent may not be built yet. Throws if a text tooltip
// manager is already set.
void UIBuilder::SetMessageManager(std::unique_ptr<SmartComponent> manager,
                                  const std::string& parentName)
{
    if (mTextTooltipManager != nullptr)
        THROW_CEXCEPTION("Can't have both \"text_tooltip\" and \"messagemanager\".");
    mMessageManager = std::move(manager);
    mMessageManagerParent = parentName;
    if (mMessageManager == nullptr || !parentName.empty())
        return;
    // Index -1 puts it in front of the children the root has at this moment.
    mRootComponent->addAndMakeVisible(*mMessageManager, -1);
    // A component already registered under this name keeps the entry.
    if (mComponents.count(kMessageManagerName) == 0)
        mComponents[kMessageManagerName] = mMessageManager.get();
}

void UIBuilder::DeleteSharedObjects(bool keepPreferences)
{
    // The context holds plain pointers to these objects, so they are cleared before the owners let
    // go.
    mContext.mParamTooltipManager = nullptr;
    mContext.mMessageManager = nullptr;
    mContext.mMultiModulationsCache = nullptr;
    mMultiModulationsCache.reset();
    if (!keepPreferences)
        mPreferencesManager.reset();
    mColorSelector.reset();
    mTextTooltipManager.reset();
    mParamTooltipManager.reset();
    mMessageManagerParent.clear();
    if (mMessageManager != nullptr)
    {
        const auto registered = mComponents.find(kMessageManagerName);
        // The entry goes only if it points to this very manager; another component registered
        // under the name stays. It must go before the object does, or GetComponent would return a
        // deleted component.
        if (registered != mComponents.end() && registered->second == mMessageManager.get())
            mComponents.erase(registered);
        mMessageManager.reset();
    }
}

void UIBuilder::SetMultiModulationsCache(std::shared_ptr<MultiModulationsCache> cache)
{
    mMultiModulationsCache = std::move(cache);
    // The context's plain pointer is valid as long as the builder keeps its share, so the two are
    // replaced together.
    mContext.mMultiModulationsCache = mMultiModulationsCache.get();
}

void UIBuilder::SetPreferencesManager(std::unique_ptr<IViewControlled> preferences)
{
    mPreferencesManager = std::move(preferences);
}

// Queues work that needs the finished tree. It runs once, ahead of the InitAfterAllGUILoaded
// calls; a build that throws before then discards it.
void UIBuilder::AddAfterBuildStep(std::function<void()> step)
{
    mAfterBuildSteps.push_back(std::move(step));
}

void UIBuilder::SetColorSelector(std::unique_ptr<juce::Component> selector)
{
    mColorSelector = std::move(selector);
}

// Called after the components section, so that a parent named by the description can be found; an
// unknown one ends the build with an exception. UpdateAfterChildrenLoading is called here for both
// ways of attaching the manager.
void UIBuilder::PlaceMessageManager()
{
    if (mMessageManager == nullptr)
        return;
    if (!mMessageManagerParent.empty())
    {
        SmartComponent* parent = GetComponent(mMessageManagerParent);
        if (parent == nullptr)
            THROW_CEXCEPTION("Couldn't find component " + mMessageManagerParent +
                             " (parent of messagemanager)");
        parent->addAndMakeVisible(*mMessageManager, -1);
        if (mComponents.count(kMessageManagerName) == 0)
            mComponents[kMessageManagerName] = mMessageManager.get();
    }
    mMessageManager->UpdateAfterChildrenLoading();
}

// ---------------------------------------------------------------------------------------------
// Overridable operations

SmartComponent* UIBuilder::CreateCustomComponent(XmlNode*, const std::string&)
{
    return nullptr;
}

// The base version reads the name as a number, ignores the title and leaves the flag as the caller
// set it.
ParamId UIBuilder::GetParamIdFromName(const std::string&, const std::string& paramName, bool&)
{
    return static_cast<ParamId>(ParseStrictInt(paramName));
}

bool UIBuilder::BuildLookAndFeelNode(XmlNode* node)
{
    return CSingleton<ALookAndFeel>::GetInstance()->InitFromXML(node, mContext.mStringConstants);
}

// ---------------------------------------------------------------------------------------------
// The build

bool UIBuilder::BuildUI(const std::string& path, const std::string& slotInstrumentName,
                        bool registerResourceFolders)
{
    // Failures inside the try block, whether an exception or a section that returns false, end as
    // a false result with a text in mBuildError; they do not reach the caller as exceptions.
    const CTiming timing("Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder::BuildUI");
    mXmlFile = path;
    mBuiltComponents = 0;
    mBuildError.clear();
    // With an error code the test does not throw: a path that cannot be examined counts as
    // missing, and so does a folder.
    std::error_code fileError;
    if (!std::filesystem::is_regular_file(path, fileError))
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "[XML] File not existing ", path);
        mBuildError = path.empty() ? std::string("No interface description found")
                                   : "[XML] File not existing " + path;
        return false;
    }
    Log().Log(kLogGui, CLog::kNotice, "[XML] Parse file ", path);

    bool result = false;
    try
    {
        // Done before parsing, so the folders are registered by the time elements are built.
        if (registerResourceFolders)
            AddResourceFolders(path, slotInstrumentName);
        XmlNode* root = nullptr;
        try
        {
            root = LoadDocument(path);
        }
        catch (const rapidxml::parse_error& error)
        {
            // Compares with rapidxml's own message text, merely to add a hint to the log. The bare
            // throw then passes the same exception to the outer handler, which sets mBuildError.
            if (std::string(error.what()) == "expected element name")
                DUI_LOG_LOCATED(
                    kLogGui, CLog::kError,
                    " Error parsing the XML document, you might have too many closing brackets ",
                    path);
            throw;
        }
        if (root == nullptr)
        {
            DUI_LOG_LOCATED(kLogGui, CLog::kError, " Error on opening XML document ", path);
            THROW_CEXCEPTION("Node (rootnode) required not defined ");
        }
        result = BuildFromRoot(root);
    }
    catch (const std::exception& error)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "[XML] Error on parse file ", path, " : ",
                        error.what());
        // Nothing is undone here: components and actions made before the failure stay registered.
        mBuildError = "[XML] Error on parse file " + path + " : " + error.what();
        result = false;
    }
    catch (...)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "[XML] Error on parse file ", path);
        mBuildError = "[XML] Error on parse file " + path;
        result = false;
    }
    // Covers a section that returned false without throwing; a more precise text set earlier is
    // kept.
    if (!result && mBuildError.empty())
        mBuildError = "[XML] Error on parse file " + path;

    // Steps left by a build that stopped early must not run in the next one.
    mAfterBuildSteps.clear();
    // The style nodes point into the documents: both go together.
    mPredefinedStyles.clear();
    mContext.mPredefinedStyles.clear();
    mIncludeChain.clear();
    // Nodes and the text they point to are freed here, so whatever was built must have copied the
    // values it keeps from the XML.
    mDocuments.clear();
    return result;
}

// Each document is held through its own pointer, so its address stays the same when a further load
// grows the vector. Nodes point into the document and its buffer, which therefore stay together
// until BuildUI ends.
XmlNode* UIBuilder::LoadDocument(const std::string& path)
{
    mDocuments.push_back(std::make_unique<LoadedDocument>());
    LoadedDocument& document = *mDocuments.back();
    return LoadXmlRootNode(path, document.mDocument, document.mBuffer);
}

// Each section's call stands left of &&, so it still runs after an earlier one returned false, and
// the result is true just when they all succeeded. With the operands swapped, the first failure
// would skip the rest. For an absent section the method receives null, except that components is
// required and actions is skipped.
bool UIBuilder::BuildFromRoot(XmlNode* root)
{
    bool result = BuildLookAndFeelNode(root->first_node("lookandfeel"));
    result = BuildConstantsAndMacrosNode(root->first_node("constants"), true) && result;
    result = BuildResolutionsNode(root->first_node("resolutions")) && result;
    result = BuildPredefinedStylesNode(root->first_node("predefined-styles")) && result;
    result = BuildSharedComponentsNode(root->first_node("sharedcomponents")) && result;
    result = BuildHelpTextsNode(root->first_node("help-texts")) && result;
    {
        const CTiming timing("BuildComponentsNode");
        XmlNode* components = root->first_node("components");
        if (components == nullptr)
            THROW_CEXCEPTION("Node (components) required not defined ");
        // The components element also describes the root: its attributes are applied first, so
        // they are in place before the size is read below and before the children are built.
        SmartComponent::ReadSmartComponentAttribute(components, mRootComponent, mContext);
        // A nameless first resolution takes the root's own size, which is settled only now: a root
        // of 800 by 600 gives it mW 800 and mH 600.
        if (!mContext.mResolutions.empty() && mContext.mResolutions.front().mName.empty())
        {
            mContext.mResolutions.front().mW = mRootComponent->getWidth();
            mContext.mResolutions.front().mH = mRootComponent->getHeight();
        }
        result = BuildComponentsNode(components, mRootComponent, 0) && result;
    }
    // Comes after the components, because actions may refer to them.
    if (XmlNode* actions = root->first_node("actions"))
        result = BuildActionsNode(actions) && result;
    PlaceMessageManager();

    // Reached even when a section returned false; only an exception skips it.
    RunInitialisationPasses();
    Log().Log(kLogTiming, CLog::kNotice, "[Images] Loading time : ",
              CSingleton<MeridaneImageManager>::GetInstance()->GetTotalLoadingTime(), " ms.");
    Log().Log(kLogTiming, CLog::kNotice, "[XML] Parse file OK. (", mComponents.size(),
              " Components)");
    return result;
}

void UIBuilder::RunInitialisationPasses()
{
    std::vector<std::function<void()>> steps;
    // The queue is emptied before the steps run, so each runs once and a step that queues another
    // does not alter the vector being walked. One queued that way is not run in this pass.
    steps.swap(mAfterBuildSteps);
    for (const auto& step : steps)
        step();
    {
        const CTiming timing("InitAfterAllGUILoaded");
        // The null test covers a name without an object, such as the view component of a builder
        // made without a root. The called methods must not erase from mComponents while this loop
        // walks it.
        for (const auto& component : mComponents)
            if (component.second != nullptr)
                component.second->InitAfterAllGUILoaded(mRootComponent);
        for (const auto& action : mContext.mActions)
            if (action.second != nullptr)
                action.second->InitAfterAllGUILoaded();
    }
    {
        const CTiming timing("InitAsynchronouslyAtTheEnd (not asynchronous for now)");
        // A separate pass, so a component can count on the first one being complete for components
        // and actions alike. The calls are made directly, one after the other.
        for (const auto& component : mComponents)
            if (component.second != nullptr)
                component.second->InitAsynchronouslyAtTheEnd();
    }
}

void UIBuilder::AddResourceFolders(const std::string& path, const std::string& slotInstrumentName)
{
    Resources& resources = *CSingleton<Resources>::GetInstance();
    if (slotInstrumentName.empty())
    {
        // Outside a slot, the folder that holds the description is the one added.
        resources.AddNewResourcesPath(GetParentFolder(path));
        return;
    }
    // The name becomes part of folder paths: only the maker's own instrument names do.
    const std::string instrumentFolder = KnownInstrumentFolder(slotInstrumentName);
    if (instrumentFolder.empty())
    {
        // An unknown name adds no folder but does not stop the build.
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "[BuildUI Slot] Unknown instrument ",
                        slotInstrumentName, ": its resource folders are not searched");
        return;
    }
    // The slot's description lies three folders below the preset player's folder F.
    const std::string folder = GetParentFolder(GetParentFolder(GetParentFolder(path)));
    std::string productFolder;
    // Must come before the path is composed: it fills productFolder, and its result chooses
    // between the two folder layouts.
    const bool dataFolder = resources.AddDataFolderPath(folder, productFolder);
    Log().Log(kLogGui, CLog::kNotice, "[BuildUI Slot] Corvale Product Folder : ", productFolder);
    // Take productFolder "P/Player" and an instrument passed as "Synth" whose full name is "Synth
    // One": the first layout gives "P/Synth One/data/resources", the second "P/Synth/resources".
    const std::string instrumentPath =
        dataFolder ? GetParentFolder(productFolder) + "/" + instrumentFolder + "/data/resources"
                   : GetParentFolder(productFolder) + "/" + slotInstrumentName + "/resources";
    Log().Log(kLogInit, CLog::kNotice,
              "[BuildUI Slot] Corvale : instrument_resources_path : ", instrumentPath);
    resources.AddNewResourcesPath(instrumentPath);
    // A second place to search, inside the player's folder and under the name as it was passed in.
    resources.AddNewResourcesPath(folder + "/" + slotInstrumentName + "/resources");
}

// ---------------------------------------------------------------------------------------------
// Lookups and options

SmartComponent* UIBuilder::GetComponent(const std::string& name) const
{
    // Null stands both for an unknown name and for a name registered without a component.
    const auto found = mComponents.find(name);
    return found != mComponents.end() ? found->second : nullptr;
}

// Visits the tree depth first, a parent before its children, and gives each text the name of its
// component and a box in root's coordinates. Components that are not a SmartComponent add no text
// themselves, but their children are still visited.
std::vector<DrawnText> UIBuilder::ReportDrawnTexts(const juce::Component& root)
{
    std::vector<DrawnText> texts;
    std::function<void(const juce::Component&)> walk = [&](const juce::Component& component) {
        // A hidden component drops its whole subtree. The root is exempt, so a tree can be
        // reported while it is not shown.
        if (&component != &root && !component.isVisible())
            return;
        if (const auto* smart = dynamic_cast<const SmartComponent*>(&component))
        {
            // AppendDrawnTexts adds to the common list, so the entries from this index on belong
            // to this component. Earlier boxes are already converted and would be moved twice.
            const std::size_t first = texts.size();
            smart->AppendDrawnTexts(texts);
            for (std::size_t i = first; i < texts.size(); ++i)
            {
                texts[i].mComponent = smart->GetComponentName();
                // A box at (5, 5) in a child placed at (100, 20) in root moves to (105, 25) when
                // no transform is set.
                texts[i].mBox = root.getLocalArea(&component, texts[i].mBox);
            }
        }
        for (const juce::Component* child : component.getChildren())
            walk(*child);
    };
    walk(root);
    return texts;
}

ISmartComponentListener* UIBuilder::GetComponentListener(const std::string& title) const
{
    const auto found = mContext.mActions.find(title);
    return found != mContext.mActions.end() ? found->second : nullptr;
}

void UIBuilder::SetViewComponent(SmartComponent* component)
{
    mComponents[kViewComponentName] = component;
}

// Updates the components registered at this moment and the context's copy of the strict-names
// flag, which has to follow mOptions.
void UIBuilder::SetOptions(unsigned int options)
{
    mOptions = options;
    mContext.mStrictParamNames = (options & kOptionStrictParamNames) != 0;
    // The root is set on its own because SetViewComponent may have put another component under its
    // name in mComponents.
    if (mRootComponent != nullptr)
        mRootComponent->mOptions = options;
    for (const auto& component : mComponents)
        if (component.second != nullptr)
            component.second->mOptions = options;
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
