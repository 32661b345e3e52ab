// BaseController: the editor. The view it gives the host, the GUI it owns (root component,
// main builder, slot GUIs), and the bounds files of the main GUI.
#include "wrapperlib/Controller/BaseController.h"

#include "wrapperlib/Editor/BoundsFiles.h"
#include "wrapperlib/Editor/JuceGuiUserList.h"
#include "wrapperlib/Editor/JucedBaseView.h"
#include "wrapperlib/Editor/JucedUIBuilder.h"
#include "wrapperlib/Editor/JucedViewComp.h"
#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/MessageThread/PluginMessageThread.h"
#include "wrapperlib/Params/ParamMappingMgr.h"
#include "wrapperlib/Presets/PresetManager.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AFont.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"

#include "engine/interface/NKSHostNotifier.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>

namespace Meridane {
namespace WrapperLib {

using JuceMeridaneLib::DeclarativeUI::ISmartComponentListener;
using JuceMeridaneLib::DeclarativeUI::Signals;
using JuceMeridaneLib::DeclarativeUI::Slots;
using JuceMeridaneLib::DeclarativeUI::SmartComponent;
using JuceMeridaneLib::DeclarativeUI::UIBuilder;

namespace {

// How long an editor's creation waits for the message thread to apply the preferences.
constexpr std::chrono::milliseconds kPreferencesWait{5000};

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

constexpr const char* kGuiSuffix = "_gui.xml";
// Each toolbar is known by three component names in a slot's GUI: the file component, which is
// closed once its part has moved out and takes the part back on unload; the background, which
// holds the part at first; and the part itself.
constexpr const char* kTopToolbarFile = "toolbarfile";
constexpr const char* kTopToolbarBackground = "Toolbar_BG";
constexpr const char* kTopToolbarPart = "Toolbar_Specific";
constexpr const char* kBottomToolbarFile = "bottomtoolbarfile";
constexpr const char* kBottomToolbarBackground = "Toolbar_bottom_BG";
constexpr const char* kBottomToolbarPart = "Toolbar_bottom_Specific";
constexpr const char* kMessageManager = "Message Manager";

// The main GUI's components for a slot are found by names built on this prefix, so they must match
// the GUI description letter for letter: slot 2 gives "Slot 2", "Slot 2 View" and "Slot 2
// Toolbar_Specific".
std::string SlotPrefix(uint32_t inSlot)
{
    return "Slot " + std::to_string(inSlot);
}

std::string SlotViewName(uint32_t inSlot)
{
    return SlotPrefix(inSlot) + " View";
}

// Moves a slot's toolbar part into the main GUI's host for it: the part, found by its name
// below the slot's background, goes into the host at the left edge, the host as wide as the
// part (less inWidthReduction).
void MoveToolbarPartToHost(UIBuilder& ioSlotBuilder, UIBuilder& ioMainBuilder,
                           const char* inFileName, const char* inBackgroundName,
                           const char* inPartName, const std::string& inHostName,
                           int inWidthReduction)
{
    SmartComponent* file = ioSlotBuilder.GetComponent(inFileName);
    SmartComponent* background = ioSlotBuilder.GetComponent(inBackgroundName);
    SmartComponent* host = ioMainBuilder.GetComponent(inHostName);
    // All three are looked up before anything moves, so a GUI without this toolbar, or a main GUI
    // without a host for it, stays as it is.
    if (file == nullptr || background == nullptr || host == nullptr)
        return;
    if (std::unique_ptr<SmartComponent> part = background->RemoveChildEntry(inPartName))
    {
        host->SetWidth(part->getWidth() - inWidthReduction);
        part->setTopLeftPosition(0, part->getY());
        // A part has two ties to its parent: the JUCE child relation, made here, and the entry
        // that holds it by pointer, made below. The unique_ptr is released only into that entry,
        // so the part has an owner throughout.
        host->addAndMakeVisible(part.get());
        part->toFront(false);
        host->AddChildComponentEntry(part.release());
    }
    // Closed even when the background held no part of that name.
    file->CloseComponent("");
}

// Moves a toolbar part back from the main GUI's host into the slot's component.
void MoveToolbarPartBack(SmartComponent& ioRoot, UIBuilder& ioSlotBuilder,
                         const std::string& inHostName, const char* inFileName,
                         const char* inPartName)
{
    // The host is searched from the root component down, the target through the slot's builder, so
    // this has to run while that builder still exists.
    SmartComponent* host = ioRoot.FindChildComponent(inHostName, true, 0);
    SmartComponent* file = ioSlotBuilder.GetComponent(inFileName);
    if (host == nullptr || file == nullptr)
        return;
    if (std::unique_ptr<SmartComponent> part = host->RemoveChildEntry(inPartName))
    {
        // The part returns below the file component, not below the background it first sat in;
        // from there it goes away with the slot's components.
        file->addAndMakeVisible(part.get());
        part->toFront(false);
        file->AddChildComponentEntry(part.release());
    }
}

// The UI library's look and feel becomes JUCE's default when the process builds its first
// editor, not at load: making it reads the fonts, and setting it makes JUCE's desktop, which
// asks the desktop session for its theme (a child process without an X settings manager).
void InstallUiLookAndFeel()
{
    // Repeated calls cost one check. After the last controller has deleted the shared objects, the
    // next editor finds no instance and installs a new one.
    if (CSingleton<JuceMeridaneLib::ALookAndFeel>::HasInstance())
        return;
    juce::LookAndFeel::setDefaultLookAndFeel(
        CSingleton<JuceMeridaneLib::ALookAndFeel>::GetInstance());
}

// The UI library's shared objects follow the controllers that use it: the last deletes the look
// and feel, colours, fonts and images.
void InstallUiLibraryHooks()
{
    // The first hook is empty because the look and feel is made later, by InstallUiLookAndFeel,
    // when an editor is really built.
    JuceGuiUserList::SetHooks(
        [] {},
        [] {
            // JUCE keeps a plain pointer to its default look and feel, so it is cleared before the
            // object is deleted. A process that never built an editor has no instance, and JUCE is
            // then left alone.
            if (CSingleton<JuceMeridaneLib::ALookAndFeel>::HasInstance())
                juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
            CSingleton<JuceMeridaneLib::ALookAndFeel>::DestroyInstance();
            CSingleton<JuceMeridaneLib::AColour>::DestroyInstance();
            CSingleton<JuceMeridaneLib::AFont>::DestroyInstance();
            CSingleton<JuceMeridaneLib::MeridaneImageManager>::DestroyInstance();
        });
}

}  // namespace

void BaseController::RootComponentDeleter::operator()(JucedViewComp* inRoot) const
{
    // The delete stands here because JucedViewComp is a complete type in this file; deleting
    // through an incomplete type would skip its destructor.
    delete inRoot;
}

void BaseController::UnregisterJuceGui(BaseController* inController)
{
    // The flag pairs each Unregister with one Register, so a second call does nothing. The last
    // controller to leave triggers the deletion of the shared fonts, colours and images, so its
    // own GUI must be gone by then.
    if (!inController->mJuceGuiRegistered)
        return;
    JuceGuiUserList::Unregister(inController);
    inController->mJuceGuiRegistered = false;
}

void BaseController::RegisterJuceGui(BaseController* inController)
{
    if (inController->mJuceGuiRegistered)
        return;
    // The hooks are in place before the first controller registers, so the list has its cleanup
    // for the moment the last one leaves.
    if (!JuceGuiUserList::HasHooks())
        InstallUiLibraryHooks();
    JuceGuiUserList::Register(inController);
    inController->mJuceGuiRegistered = true;
}

// ---------------------------------------------------------------------------------------------
// The view

Steinberg::IPlugView* PLUGIN_API BaseController::createView(Steinberg::FIDString /*inName*/)
{
    // The host is calling in, which is the chance to hand it the calls that waited in the outbox.
    DeliverHostCalls();
    Logger().Log(kLogInit, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION);
    JucedBaseView* view = nullptr;
    try
    {
        // The GUI outlives the view: a second editor reuses the root component and builder left by
        // the first, together with the result of that build. A build happens when either is
        // missing.
        bool guiLoaded = mMainGuiBuilt;
        if (mRootComponent == nullptr || mGuiBuilders[0] == nullptr)
            RunAsMessageThread([&] { guiLoaded = BuildMainGui(); });
        // Read after the build, which gives the root a size even when the description failed to
        // load.
        const Steinberg::ViewRect rect(0, 0, mRootComponent->getWidth(),
                                       mRootComponent->getHeight());
        view =
            new JucedBaseView(*this, rect, mGuiBuilders[0].get(), mRootComponent.get(), guiLoaded);
        // A plain pointer: the host holds the references to the view, and ViewDestroyed clears
        // this one when the view goes.
        mPlugView = view;
        mRootComponent->SetBaseView(view);
        // The values reach the new widgets from the message thread, through the hand-off.
        PostNotifyAllParameters(0);
        // The preferences belong to the message thread: it reads and applies them (the values
        // it applies are posted changes), while this thread fits a first editor to the screen.
        auto noPreferences = std::make_shared<std::atomic<bool>>(false);
        // The wait can end after kPreferencesWait with the work still to run, so the flag is
        // shared with the lambda and not a local of this call. When applied is false the flag is
        // not read.
        const bool applied =
            RunOnMessageThread("createView", kPreferencesWait, [this, noPreferences] {
                // Asked before the preferences are applied, so the answer describes what this
                // editor found and not what applying them may have left.
                noPreferences->store(HasNoPreferences());
                LoadAndApplyPreferences();
            });
        // What the preferences asked of the editor (its size) is done before the host sees it.
        DrainEditorWork();
        // The editor is fitted to the screen when no preferences were stored; otherwise the size
        // they asked for stands. A wait that ran out skips the fitting too, as the answer is then
        // unknown.
        if (applied && noPreferences->load())
            mGuiBuilders[0]->FitToScreen();
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogInternal, CLog::kError,
                     "exception caught when creating view :", exception.what());
    }
    catch (...)
    {
        Logger().Log(kLogInternal, CLog::kError, "non std exception caught when creating view");
    }
    // An exception before the view was made ends here with null. One thrown after mPlugView was
    // set is logged, and the host still gets the view.
    if (mPlugView == nullptr || view == nullptr)
    {
        Logger().Log(kLogGui, CLog::kError, "gui not loaded");
        return nullptr;
    }
    Logger().Log(kLogInit, CLog::kDebug, "Out : ", MERIDANE_LOG_LOCATION);
    return view;
}

bool BaseController::HasNoPreferences()
{
    // Reads mPreferences, which belongs to the message thread; createView therefore calls this
    // from within its RunOnMessageThread work.
    return !mPreferences->HasEntries();
}

void BaseController::editorAttached(Steinberg::Vst::EditorView* /*inView*/)
{
    // Attaching is just logged: mPlugView is set in createView and cleared in ViewDestroyed,
    // whatever happens between.
    Logger().Log(kLogInit, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION);
}

void BaseController::editorRemoved(Steinberg::Vst::EditorView* /*inView*/)
{
    Logger().Log(kLogExit, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION);
}

void BaseController::ViewDestroyed(IControllerView* inView)
{
    Logger().Log(kLogExit, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION);
    // A null view is logged but still clears mPlugView when one is known; with none known, the
    // call ends at the next check.
    if (inView == nullptr)
        Logger().Log(kLogGui, CLog::kError, "inView is null");
    if (mPlugView == nullptr)
    {
        Logger().Log(kLogGui, CLog::kError, "mPlugView already destroyed and null");
        return;
    }
    if (inView == nullptr)
        Logger().Log(kLogGui, CLog::kWarning,
                     "mPlugView != null but inView == null -> we delete mPlugView anyway");
    // A view other than the current one is ignored. If the host makes view B before it drops view
    // A, the end of A must not make the controller forget B.
    if (inView != nullptr && inView != mPlugView)
        return;
    // Nothing is deleted here, as the view is already on its way out. The root component stays for
    // the next createView and merely loses its pointer to the view.
    mPlugView = nullptr;
    if (mRootComponent != nullptr)
        mRootComponent->SetBaseView(nullptr);
    Logger().Log(kLogExit, CLog::kDebug, "Out : ", MERIDANE_LOG_LOCATION);
}

// ---------------------------------------------------------------------------------------------
// The GUI

std::unique_ptr<UIBuilder> BaseController::MakeGuiBuilder(uint32_t inSlot, SmartComponent* inParent)
{
    // Comes before any builder exists, so the widgets it makes find the library's look and feel as
    // JUCE's default.
    InstallUiLookAndFeel();
    // The controller is passed twice, once for each of two roles the builder knows it in. The cast
    // gives null when the mapping manager is of another class, and the builder then receives null.
    return std::make_unique<JucedUIBuilder>(this, this, &GetStatePresetManager(),
                                            dynamic_cast<ParamMappingMgr*>(mParamMappingMgr.get()),
                                            inParent, &GetParamDescProxy(),
                                            static_cast<int>(inSlot));
}

UIBuilder* BaseController::GetGuiBuilder(uint32_t inSlot) const
{
    // Slot 0 is the main GUI. The result is null for a slot out of range and for one without a
    // GUI; the builder stays the controller's and dies when its slot is unloaded or rebuilt.
    return inSlot < kNbSlots ? mGuiBuilders[inSlot].get() : nullptr;
}

std::string BaseController::GetSlotGuiName(uint32_t inSlot) const
{
    // A lookup with find adds no entry. A slot never built, one unloaded and one out of range all
    // give the empty name.
    const auto found = mSlotGuiNames.find(inSlot);
    return found != mSlotGuiNames.end() ? found->second : std::string();
}

void BaseController::DestroyGui()
{
    RunAsMessageThread([this] { DestroyGuiHere(); });
}

void BaseController::DestroyGuiHere()
{
    // Builders go before the root component because their actions watch its tree. The editor's
    // side of the hand-off is released last, once the widgets that used it are gone. Callers come
    // through DestroyGui, which runs this by RunAsMessageThread.
    for (auto& builder : mGuiBuilders)
        builder.reset();
    mRootComponent.reset();
    mSlotGuiNames.clear();
    mMainGuiBuilt = false;
    mEditorHandoff->ReleaseEditorSide();
}

bool BaseController::BuildMainGui()
{
    // The old builders' actions watch the old tree: they go first.
    for (auto& builder : mGuiBuilders)
        builder.reset();
    // With the names forgotten, ApplySlotGui does not take a slot for already built; the slot
    // views went with the old root.
    mSlotGuiNames.clear();
    InstallUiLookAndFeel();
    // The old root is deleted by this reset, after the builders above.
    mRootComponent.reset(new JucedViewComp(JucedViewComp::kName, this));
    mRootComponent->GetPresetLoading().SetPresetManager(&GetStatePresetManager());
    mGuiBuilders[0] = MakeGuiBuilder(0, mRootComponent.get());
    UIBuilder& builder = *mGuiBuilders[0];
    if (mNKSHostNotifier != nullptr && mNKSHostNotifier->HostSupportsNKS())
        builder.SetNKSHost(true);

    // An explicit mGUIXML wins. Otherwise the name comes from mBaseName, so a base name "Synth" is
    // searched as "Synth_gui.xml". When nothing is found the path stays empty and the build is
    // still attempted, so its result decides what follows.
    std::string path = mGUIXML;
    if (path.empty())
    {
        const std::string name = mBaseName + kGuiSuffix;
        std::string folder;
        if (CSingleton<Resources>::GetInstance()->FindFile(name, folder, true))
            path = folder + name;
        else
            Logger().Log(kLogDescription, CLog::kError, "[XML] File not found ", name);
    }
    builder.SetOptions(UIBuilder::kOptionStrictParamNames);
    // The skin connects to the root view's slots ("OpenAbout", "OpenAudioSettings").
    builder.SetViewComponent(mRootComponent.get());
    mMainGuiBuilt = builder.BuildUI(path, "", true);
    // A description that failed before it sized the root still gives an editor in which the
    // failure can be read.
    if (!mMainGuiBuilt && (mRootComponent->getWidth() < JucedBaseView::kFailedEditorWidth ||
                           mRootComponent->getHeight() < JucedBaseView::kFailedEditorHeight))
        mRootComponent->setSize(JucedBaseView::kFailedEditorWidth,
                                JucedBaseView::kFailedEditorHeight);
    // Runs after the build, when the widgets that show the preset exist.
    mRootComponent->GetPresetLoading().ShowCurrentPreset();

    // Matters when the GUI is rebuilt under an open editor: the view is moved from the deleted
    // root and builder to the new ones. During a first createView mPlugView is still null, and
    // createView makes these ties itself.
    if (auto* view = dynamic_cast<JucedBaseView*>(mPlugView))
    {
        view->SetRootComponent(mRootComponent.get());
        view->SetBuilder(&builder);
        view->SetGuiLoaded(mMainGuiBuilt);
        mRootComponent->SetBaseView(view);
        // The values reach the new widgets from the message thread, through the hand-off.
        PostNotifyAllParameters(0);
        view->setTopLeftPosition(0, 0);
    }
    return mMainGuiBuilt;
}

bool BaseController::BuildSlotGui(uint32_t inSlot, const std::string& inInstrumentName)
{
    // Slot 0 is refused, as its builder belongs to the main GUI.
    if (inSlot < 1 || inSlot >= kNbSlots)
        return false;
    const std::string fileName = inInstrumentName + kGuiSuffix;
    std::string folder;
    // The instrument's file and the root are checked before anything changes, so a missing file
    // leaves the slot's present components alone.
    if (!CSingleton<Resources>::GetInstance()->FindFile(fileName, folder, true) ||
        mRootComponent == nullptr)
        return false;
    SmartComponent* container = mRootComponent->FindChildComponent(SlotViewName(inSlot), true, 0);
    if (container == nullptr)
    {
        Logger().Log(kLogGui, CLog::kError, "The GUI file does not contain any instrument View");
        return false;
    }
    container->ClearChildrenEntries();
    // Held here until it is handed to the container at the end. SetSlotsResolution finds it again
    // by this name, for slot 2 "Slot 2 View Comp".
    auto slotRoot = std::make_unique<SmartComponent>(SlotViewName(inSlot) + " Comp");
    const std::string resolution = mRootComponent->GetResolutionName();

    // Reset first so that the old builder is gone before the new one is made; plain assignment
    // would construct the new one while the old one still lives.
    mGuiBuilders[inSlot].reset();
    mGuiBuilders[inSlot] = MakeGuiBuilder(inSlot, slotRoot.get());
    UIBuilder& builder = *mGuiBuilders[inSlot];
    builder.SetViewComponent(mRootComponent.get());
    builder.SetBuildOption(true);
    // The slot's widgets write to the displays of the main GUI, so these are handed over before
    // BuildUI creates the widgets.
    if (mGuiBuilders[0] != nullptr)
        builder.SetDisplays(mGuiBuilders[0]->GetDisplays());

    const bool built = builder.BuildUI(folder + fileName, inInstrumentName, true);
    if (built)
    {
        // The resolution comes first and the stored bounds after it, as the bounds file is the one
        // for that resolution and has the last word on positions.
        builder.SetResolution(resolution);
        const std::string bounds =
            FindBoundsFile(BoundsFileName(inInstrumentName, resolution), true);
        if (!bounds.empty())
            builder.LoadComponentsBounds(bounds);
        // The container takes the size the slot's GUI ended up with, then the slot's root fills it
        // from the top left corner.
        container->setSize(slotRoot->getWidth(), slotRoot->getHeight());
        slotRoot->setBounds(0, 0, container->getWidth(), container->getHeight());
        if (mGuiBuilders[0] != nullptr)
        {
            UIBuilder& main = *mGuiBuilders[0];
            MoveToolbarPartToHost(builder, main, kTopToolbarFile, kTopToolbarBackground,
                                  kTopToolbarPart, SlotPrefix(inSlot) + " Toolbar_Specific", 0);
            // Asked before the bottom part moves, because the move closes the file component this
            // test looks up.
            const bool bottomHosted =
                builder.GetComponent(kBottomToolbarFile) != nullptr &&
                builder.GetComponent(kBottomToolbarBackground) != nullptr &&
                main.GetComponent(SlotPrefix(inSlot) + " Toolbar_bottom_Specific") != nullptr;
            // The bottom host is made one pixel narrower than its part; the top host above gets
            // the full width.
            MoveToolbarPartToHost(builder, main, kBottomToolbarFile, kBottomToolbarBackground,
                                  kBottomToolbarPart,
                                  SlotPrefix(inSlot) + " Toolbar_bottom_Specific", 1);
            SmartComponent* messages = builder.GetComponent(kMessageManager);
            SmartComponent* messageHost =
                main.GetComponent("Toolbar_bottom_Instruments_" + std::to_string(inSlot));
            if (bottomHosted && messages != nullptr && messageHost != nullptr)
            {
                // Only the JUCE parent changes; no entry moves, unlike with the toolbar parts. The
                // component stays the slot's, and UnloadSlotGui has nothing to bring back for it.
                messageHost->addAndMakeVisible(messages);
                messages->toFront(false);
            }
        }
    }
    // The slot's root joins the container even after a failed build: the builder was given it as
    // parent, and UnloadSlotGui, which ApplySlotGui calls on failure, removes both in the right
    // order.
    SmartComponent* slotComponent = slotRoot.release();
    container->addAndMakeVisible(slotComponent);
    slotComponent->toFront(false);
    container->AddChildComponentEntry(slotComponent);
    PostNotifyAllParameters(inSlot);
    return built;
}

void BaseController::UnloadSlotGui(uint32_t inSlot)
{
    if (inSlot < 1 || inSlot >= kNbSlots)
        return;
    // An empty name counts as no GUI in GetSlotGuiName, so the next ApplySlotGui builds again even
    // for the same instrument.
    mSlotGuiNames[inSlot].clear();
    if (mRootComponent == nullptr)
        return;
    if (UIBuilder* builder = mGuiBuilders[inSlot].get())
    {
        // Both parts return before the slot's components are cleared; left in the main GUI's hosts
        // they would stay visible there after the slot is gone.
        MoveToolbarPartBack(*mRootComponent, *builder, SlotPrefix(inSlot) + " Toolbar_Specific",
                            kTopToolbarFile, kTopToolbarPart);
        MoveToolbarPartBack(*mRootComponent, *builder,
                            SlotPrefix(inSlot) + " Toolbar_bottom_Specific", kBottomToolbarFile,
                            kBottomToolbarPart);
        // The root's signals reach nothing of the slot any more.
        for (const JuceMeridaneLib::DeclarativeUI::ConnectionKey& key :
             mRootComponent->GetConnections())
        {
            // A connection leads into the slot when its destination is one of the builder's
            // components or actions. Both are converted to Slots before comparing, since with
            // several base classes the address of that part can differ from the object's own.
            bool intoSlot = false;
            for (const auto& [name, component] : builder->GetComponents())
                if (component != nullptr && component->GetComponentName() == name &&
                    static_cast<Slots*>(component) == key.mDestination)
                    intoSlot = true;
            for (const auto& [title, action] : builder->GetContext().mActions)
                if (action != nullptr && action->GetListenerName() == title &&
                    dynamic_cast<Slots*>(action) == key.mDestination)
                    intoSlot = true;
            // Cut while the destinations still exist; a signal sent later would otherwise reach a
            // deleted component or action.
            if (intoSlot)
                mRootComponent->DisconnectConnection(key);
        }
    }
    SmartComponent* container = mRootComponent->FindChildComponent(SlotViewName(inSlot), true, 0);
    if (container == nullptr)
        return;
    // The builder goes before the components it watches, the order BuildMainGui keeps too.
    mGuiBuilders[inSlot].reset();
    container->ClearChildrenEntries();
}

void BaseController::RebuildSlotGui(uint32_t inSlot)
{
    if (inSlot < 1 || inSlot >= kNbSlots)
        return;
    PresetManager& presets = GetStatePresetManager();
    // While a preset loads, the pending one names the instruments the slots are about to hold, so
    // the GUI follows it and not the outgoing preset.
    const JuceMeridaneLib::PresetData& preset =
        presets.IsPresetLoading() ? presets.GetPendingPreset() : presets.GetCurrentPreset();
    // Slot numbers start at 1 and slotChildren at 0: slot 2 reads entry 1, so the list needs at
    // least 2 entries.
    if (preset.slotChildren.size() < inSlot)
        return;
    // A negative instrument number is raised to 0 before the cast; -1 would otherwise become
    // 4294967295.
    const std::string name = JuceMeridaneLib::GetInstrumentFullName(
        static_cast<uint32_t>(std::max(preset.slotChildren[inSlot - 1].instrument, 0)));
    // The preset is the message thread's; the GUI is the editor's.
    RunOnEditorThread([this, inSlot, name] { ApplySlotGui(inSlot, name); });
}

void BaseController::RunOnEditorThread(std::function<void()> inCall)
{
    // Asks for an existing message manager without creating one. Where JUCE has none, or this
    // already is its thread, the work runs before the call returns.
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || manager->isThisTheMessageThread())
    {
        RunAsMessageThread(inCall);
        return;
    }
    {
        // The work waits in a list of the controller's own, not inside the posted message, so
        // createView can run it early through DrainEditorWork. The lock is given up before the
        // message is posted.
        std::lock_guard<std::mutex> lock(mEditorWorkMutex);
        mEditorWork.push_back(std::move(inCall));
    }
    juce::MessageManager::callAsync([this, alive = mEditorSideAlive] {
        // The message may arrive after the editor's side has shut down, so the flag is checked
        // before the controller is touched.
        if (alive->load())
            DrainEditorWork();
    });
}

void BaseController::DrainEditorWork()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(mEditorWorkMutex);
        // Takes the whole list in one swap and runs it unlocked, in order, so a call may queue
        // more work without blocking itself; that work waits for a later drain. A message whose
        // work was drained earlier finds an empty list and does nothing.
        work.swap(mEditorWork);
    }
    for (const auto& call : work)
        RunAsMessageThread(call);
}

void BaseController::RunAsMessageThread(const std::function<void()>& inWork)
{
    // The work has to be finished when this returns, as callers capture locals by reference
    // (guiLoaded in createView). With another kind of message thread, or none, it is called
    // directly.
    auto* thread = dynamic_cast<PluginMessageThread*>(mMessageThread.get());
    if (thread != nullptr)
        thread->RunExclusive(inWork);
    else
        inWork();
}

void BaseController::ApplySlotGui(uint32_t inSlot, const std::string& name)
{
    // A slot that already shows this instrument keeps its GUI, so repeated preset loads do not
    // rebuild it. Without a root there is nothing to build into.
    if (mRootComponent == nullptr || name == GetSlotGuiName(inSlot))
        return;
    UnloadSlotGui(inSlot);
    if (BuildSlotGui(inSlot, name))
    {
        // Recorded after success alone, so a failed instrument is tried again at the next request.
        mSlotGuiNames[inSlot] = name;
        return;
    }
    Logger().Log(kLogGui, CLog::kError, "Building gui failed for ", name);
    // Clears away what the failed build left: its builder, the slot's root and parts already moved
    // to the main toolbars.
    UnloadSlotGui(inSlot);
    if (mRootComponent != nullptr)
    {
        Logger().Log(kLogGui, CLog::kError, "Building gui failed : send signal");
        // The signal counts slots from 0, so slot 1 is sent as 0.
        mRootComponent->EmitSlotBuildGuiFailed(static_cast<int>(inSlot) - 1);
    }
}

void BaseController::SetSlotsResolution(const std::string& inResolution)
{
    // Starts at 1, leaving the main GUI's builder untouched; slots without a builder or a recorded
    // name are passed over.
    for (uint32_t slot = 1; slot < kNbSlots; ++slot)
    {
        UIBuilder* builder = mGuiBuilders[slot].get();
        const std::string name = GetSlotGuiName(slot);
        if (builder == nullptr || name.empty())
            continue;
        builder->SetResolution(inResolution);
        // Loaded after the resolution is set, as in BuildSlotGui, so that stored positions
        // override the ones the resolution gives.
        const std::string bounds = FindBoundsFile(BoundsFileName(name, inResolution), true);
        if (!bounds.empty())
            builder->LoadComponentsBounds(bounds);
        if (mRootComponent == nullptr)
            continue;
        SmartComponent* container = mRootComponent->FindChildComponent(SlotViewName(slot), true, 0);
        SmartComponent* slotRoot =
            mRootComponent->FindChildComponent(SlotViewName(slot) + " Comp", true, 0);
        // Here the slot's root follows the container's size; when the slot was built it was the
        // other way round.
        if (container != nullptr && slotRoot != nullptr)
            slotRoot->setBounds(0, 0, container->getWidth(), container->getHeight());
    }
}

// ---------------------------------------------------------------------------------------------
// Bounds files of the main GUI

bool BaseController::SaveBounds(const std::string& inResolution)
{
    UIBuilder* builder = mGuiBuilders[0].get();
    const std::string path = UserBoundsFilePath(BoundsFileName(mBaseName, inResolution));
    // No builder means nothing to save, and an empty path means there is no place for the user's
    // file; both answer false.
    if (builder == nullptr || path.empty())
        return false;
    return builder->SaveComponentsBounds(path);
}

bool BaseController::LoadBounds(const std::string& inResolution)
{
    UIBuilder* builder = mGuiBuilders[0].get();
    if (builder == nullptr)
        return false;
    const std::string path = FindBoundsFile(BoundsFileName(mBaseName, inResolution), false);
    // Without a bounds file for this resolution the root's position is saved through ResetBounds.
    // The answer is still false, as no bounds were loaded.
    if (path.empty())
    {
        ResetBounds(inResolution);
        return false;
    }
    // A bounds file that cannot be read is logged and answered with false, so the exception does
    // not reach the caller.
    try
    {
        return builder->LoadComponentsBounds(path);
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogGui, CLog::kError, "[XML] Error on bounds file ", path, " : ",
                     exception.what());
    }
    return false;
}

bool BaseController::ResetBounds(const std::string& inResolution)
{
    UIBuilder* builder = mGuiBuilders[0].get();
    if (builder == nullptr)
        return false;
    const std::string name = BoundsFileName(mBaseName, inResolution);
    // Looked up before the save below, which may create the very file searched for. The result
    // tells whether bounds existed before this call, not whether the save worked.
    const bool found = !FindBoundsFile(name, false).empty();
    const std::string path = UserBoundsFilePath(name);
    if (!path.empty())
        builder->SaveRootComponentPosition(path);
    return found;
}

}  // namespace WrapperLib
}  // namespace Meridane
