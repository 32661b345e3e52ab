// The "param-selector" of the product's macros: the menu of targets (flat or grouped), a
// scripted choice writing the mapping, the "Reset" slot, the macro edit switch, the attributes,
// selectors that come and go with editor rebuilds, and a controller whose message thread is not
// the editor's: every change of the mapping manager is made on the message thread.

#include "wrapperlib/Editor/ParamSelector.h"

#include "basictools/ExceptionMessage.h"
#include "jucemeridanelib/declarativeui/support/MouseTestSupport.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "wrapperlib/MessageThread/StdMessageThread.h"
#include "wrapperlib/VST3/EditorBindingTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::DeclarativeUI::MenuDescription;
using Meridane::JuceMeridaneLib::DeclarativeUI::MenuEntry;
using Meridane::WrapperLib::ParamSelector;

namespace {

// "text" per item ("*" when ticked), "title{...}" per sub-menu.
std::string Shape(const std::vector<MenuEntry>& inEntries)
{
    // An item is written as its id, with a star when ticked, and a sub-menu as its title with its
    // number of entries. Three items with the second ticked give "1 2* 3".
    std::string text;
    // Sub-menus are counted, not entered, so a tick inside a group does not show in the result;
    // the tests look into a group's entries directly.
    for (const MenuEntry& entry : inEntries)
    {
        if (!text.empty())
            text += " ";
        if (entry.mKind == MenuEntry::Kind::kSubMenu)
            text += entry.mText + "{" + std::to_string(entry.mEntries.size()) + "}";
        else
            text += std::to_string(entry.mId) + (entry.mTicked ? "*" : "");
    }
    return text;
}

// Makes pairs of a parameter name and the text the menu shows for it, numbered from 0. "Target 1"
// is therefore the second entry and gets the menu id 2.
std::vector<std::pair<std::string, std::string>> Targets(int inCount)
{
    std::vector<std::pair<std::string, std::string>> targets;
    for (int i = 0; i < inCount; ++i)
        targets.emplace_back("T" + std::to_string(i), "Target " + std::to_string(i));
    return targets;
}

// The controller as the mapping manager sees it, counting the changes the manager makes off the
// controller's message thread.
class ThreadCheckedParams : public Meridane::WrapperLib::IParamManager
{
public:
    using ParamID = Meridane::WrapperLib::ParamID;
    using ParamValue = Meridane::WrapperLib::ParamValue;
    // Keeps a reference, so the controller has to be there for as long as calls are forwarded
    // through this object.
    explicit ThreadCheckedParams(BaseController& ioController) : mController(ioController) {}

    Meridane::JuceMeridaneLib::IMidiAssignmentManager* GetMidiAssignmentManager() override
    {
        return mController.GetMidiAssignmentManager();
    }
    void SetLastSelectedParameterId(int32_t inId, bool inUnassign,
                                    Meridane::JuceMeridaneLib::SmartComponent* inWidget) override
    {
        mController.SetLastSelectedParameterId(inId, inUnassign, inWidget);
    }
    // The editing calls, the title and the listener changes are checked before they are forwarded,
    // so a call from the wrong thread is counted even if the controller then refuses it.
    void BeginEdit(int32_t inSender, ParamID inId) override
    {
        Check();
        mController.BeginEdit(inSender, inId);
    }
    void EndEdit(int32_t inSender, ParamID inId) override
    {
        Check();
        mController.EndEdit(inSender, inId);
    }
    bool SetParamFromX(int32_t inSender, ParamID inId, const ParamValue& inValue) override
    {
        Check();
        return mController.SetParamFromX(inSender, inId, inValue);
    }
    bool ChangeParam(int32_t inSender, ParamID inId, const ParamValue& inValue) override
    {
        // Counts calls, not successes: mChanges goes up whatever the controller returns. The test
        // uses it to see that changes really come through this object.
        Check();
        ++mChanges;
        return mController.ChangeParam(inSender, inId, inValue);
    }
    void SetParamTitle(ParamID inId, const std::string& inTitle) override
    {
        Check();
        mController.SetParamTitle(inId, inTitle);
    }
    uint32_t AddParamListener(ParamID inId, Meridane::WrapperLib::IParamListener* inL) override
    {
        Check();
        return mController.AddParamListener(inId, inL);
    }
    void RemoveParamListener(ParamID inId, Meridane::WrapperLib::IParamListener* inL) override
    {
        Check();
        mController.RemoveParamListener(inId, inL);
    }
    // Not checked, since posting is the way a caller on another thread gets its work onto the
    // message thread.
    void PostToMessageThread(std::function<void()> inCall) override
    {
        mController.PostToMessageThread(std::move(inCall));
    }
    // The two lookups are forwarded without a check; the count is about changes to the model, and
    // finding a parameter is not one.
    Meridane::WrapperLib::ParamInterface* GetParam(ParamID inId) override
    {
        return mController.GetParam(inId);
    }
    Meridane::WrapperLib::ParamInterface* GetInternalParam(int32_t inKey) override
    {
        return mController.GetInternalParam(inKey);
    }

    // Atomic because the forwarded calls may come from the message thread while the test reads the
    // counts on its own thread.
    std::atomic<int> mOffThread{0};
    std::atomic<int> mChanges{0};

private:
    // Counts instead of failing on the spot, so the exchange runs to its end and the test compares
    // the total with 0 once.
    void Check()
    {
        if (!mController.IsOnMessageThread())
            ++mOffThread;
    }
    BaseController& mController;
};

class ParamSelectorTest : public EditorBindingTest
{
protected:
    // Gives null both for an unknown name and for a component of another type. It looks in the
    // fixture's builder, so selectors made by a test's own builder have to be fetched from that
    // one.
    ParamSelector* Selector(const std::string& inName)
    {
        return dynamic_cast<ParamSelector*>(mBuilder->GetComponent(inName));
    }
    // Calls the mouse handler directly; the point 5, 5 lies inside the 80 by 20 selectors the
    // tests build.
    void Click(ParamSelector& inSelector) { inSelector.mouseDown(MouseAt(inSelector, 5, 5)); }
    int32_t MacroId() { return mController->GetSlot0ParamIdByName("Macro1"); }
    // The position counts from 0, like the mapping-index attribute. The target starts at -1 and
    // the result of GetMappedAt is ignored, so a position for which nothing is written reads as
    // -1.
    int32_t TargetAt(int32_t inPosition)
    {
        int32_t target = -1;
        mMappings->GetMappedAt(MacroId(), target, inPosition);
        return target;
    }

    // Stands in for the real popup menus: a test scripts the answer before the click, and the
    // menus shown and the components they belong to are recorded in mShown and mTargets.
    ScriptedMenuRunner mMenus;
};

}  // namespace

TEST_F(ParamSelectorTest, TargetsAreListedFlatUpToTwentyThenInGroups)
{
    struct Case
    {
        int count;
        std::string shape;
    };
    for (const Case& c :
         {Case{3, "1 2* 3"}, Case{20, ""}, Case{40, "Part 1{20} Part 2{20} Live{0}"},
          Case{45, "Part 1{20} Part 2{20} Live{5}"}})
    {
        // "Target 1" is the text to tick, which puts the star on id 2 in the list of three.
        const MenuDescription menu = ParamSelector::BuildMenu(Targets(c.count), "Target 1");
        // Twenty is the largest count still listed flat, so the number of top-level entries is
        // enough here; with groups there would be far fewer.
        if (c.count == 20)
            EXPECT_EQ(20u, menu.mEntries.size());
        else
            EXPECT_EQ(c.shape, Shape(menu.mEntries)) << c.count;
    }
    // Ids run through the groups: entry k is item k + 1.
    const MenuDescription grouped = ParamSelector::BuildMenu(Targets(45), "");
    // With 45 targets the first two groups take ids 1 to 40, so the third begins at 41. Its last
    // entry is the 45th target, which is "Target 44" because the names count from 0.
    EXPECT_EQ(41, grouped.mEntries[2].mEntries.front().mId);
    EXPECT_EQ("Target 44", grouped.mEntries[2].mEntries.back().mText);
}

TEST_F(ParamSelectorTest, AChoiceWritesTheMappingAndResetClearsIt)
{
    // mapping-index counts from 0, so this selector titled "Target2" works on position 1, the one
    // TargetAt(1) reads back.
    ASSERT_TRUE(Build(R"(<param-selector title="Target2" param="Macro1" mapping-index="1"
                                         x="0" y="0" w="80" h="20"/>)"));
    ParamSelector* selector = Selector("Target2");
    ASSERT_NE(nullptr, selector);
    // In each pair the first string is the parameter's name, used to find its id, and the second
    // is the text shown in the menu and on the selector.
    const auto targets = mMappings->GetSelectableParams("Macro1", false);
    ASSERT_GE(targets.size(), 3u);

    // The menu holds every target, grouped as the count asks, the shown one ticked.
    const std::string before = selector->GetText();
    // The answer has to be scripted before the click, since on this thread the menu is shown and
    // answered within it. The first menu still ticks the old text, because it is built before the
    // choice takes effect.
    mMenus.ChooseText(targets[2].second);
    Click(*selector);
    ASSERT_EQ(1u, mMenus.mShown.size());
    EXPECT_EQ(selector, mMenus.mTargets.front());
    EXPECT_EQ(Shape(ParamSelector::BuildMenu(targets, before).mEntries),
              Shape(mMenus.mShown.front().mEntries));
    // Emptied so that front() below is the menu of the second click, which has to tick the newly
    // chosen target.
    mMenus.mShown.clear();
    Click(*selector);
    EXPECT_EQ(Shape(ParamSelector::BuildMenu(targets, targets[2].second).mEntries),
              Shape(mMenus.mShown.front().mEntries));
    EXPECT_EQ(targets[2].second, selector->GetText());
    EXPECT_EQ(mController->GetSlot0ParamIdByName(targets[2].first), TargetAt(1));

    // Dismissed: nothing changes.
    mMenus.ChooseId(0);
    // Item ids start at 1, so the answer 0 cannot be a target and stands for a menu closed without
    // a choice.
    Click(*selector);
    EXPECT_EQ(targets[2].second, selector->GetText());

    // The "Reset" slot, as another widget's connection calls it.
    selector->CallSlot<void()>("Reset");
    // A cleared position shows "-" on the selector and has no target in the mapping.
    EXPECT_EQ("-", selector->GetText());
    EXPECT_EQ(-1, TargetAt(1));
}

TEST_F(ParamSelectorTest, AMacroWithoutPositionSwitchesItsEditViewAndThePopupSetting)
{
    // The constants lie off the exact values on purpose of the test: show-popup accepts 0.6 as on
    // and 0.4 as off, while 2 is refused when the node is built.
    mSections = R"(<constants><double name="ON" value="0.6"/><double name="OFF" value="0.4"/>
                   <double name="TWO" value="2"/></constants>)";
    // "Edit" has no mapping-index, so a click on it switches the macro's edit view instead of
    // opening a menu. The other two have a position and differ in show-popup.
    ASSERT_TRUE(Build(R"(<param-selector title="Edit" param="Macro1" x="0" y="0" w="80" h="20"/>
                         <param-selector title="Quiet" param="Macro1" mapping-index="0"
                                         show-popup="OFF" x="0" y="20" w="80" h="20"/>
                         <param-selector title="Loud" param="Macro1" mapping-index="0"
                                         show-popup="ON" x="0" y="40" w="80" h="20"/>)"));
    // The clicks toggle: the first makes macro 1 the edited one, the second on the same selector
    // goes back to 0.
    Click(*Selector("Edit"));
    EXPECT_EQ(1, mMappings->GetMacroEditedIndex());
    Click(*Selector("Edit"));
    EXPECT_EQ(0, mMappings->GetMacroEditedIndex());
    Click(*Selector("Quiet"));
    EXPECT_TRUE(mMenus.mShown.empty());
    Click(*Selector("Loud"));
    EXPECT_EQ(1u, mMenus.mShown.size());

    LogCapture log;
    // The faulty node gets a builder of its own, so the failed build stays apart from the
    // fixture's builder and its three selectors.
    auto other = MakeBuilder(0);
    EXPECT_FALSE(Build(R"(<param-selector title="Bad" param="Macro1" show-popup="TWO"
                                          x="0" y="0" w="80" h="20"/>)",
                       "", other.get()));
    EXPECT_TRUE(log.Contains(
        "Invalid argument for attribute show-popup in node param-selector: required 0 or 1"));
}

// Every editor rebuild makes new selectors and destroys the old ones: the mapping manager must
// never write into a destroyed one (the sanitizer run catches a write).
TEST_F(ParamSelectorTest, SelectorsLeaveTheMappingManagerWithTheirEditor)
{
    const std::string selector =
        R"(<param-selector title="Target1" param="Macro1" mapping-index="0" x="0" y="0" w="80" h="20"/>)";
    ASSERT_TRUE(Build(selector));
    // The selector built before the loop stays alive while a hundred others come and go on the
    // same manager and the same mapping position.
    for (int rebuild = 0; rebuild < 100; ++rebuild)
    {
        // Declared before the builder, so it is destroyed after it: the components the builder
        // made do not lose their root first.
        SmartComponent root("Rebuilt");
        auto builder = std::make_unique<JucedUIBuilder>(mController.get(), mController.get(),
                                                        nullptr, mMappings, &root,
                                                        &mController->GetParamDescProxy(), 0);
        ASSERT_TRUE(Build(selector, "", builder.get()));
    }
    const auto targets = mMappings->GetSelectableParams("Macro1", false);
    ASSERT_GE(targets.size(), 2u);
    // This change is what would reach a selector still registered after its destruction. The
    // surviving one must show the new target, so the departures have not taken its registration
    // along.
    ASSERT_TRUE(mMappings->SetMappingByName("Macro1", targets[1].first, 0, 0));
    EXPECT_EQ(targets[1].second, Selector("Target1")->GetText());
}

// A controller on a message thread of its own, the selectors on this thread (JUCE's, the
// editor's): a click lists the targets there, the menu shows here, the choice and the "Reset"
// slot change the mapping there, and the texts come back here.
TEST_F(ParamSelectorTest, TheMappingIsChangedOnTheMessageThreadWhenTheEditorsThreadIsAnother)
{
    // The order of these declarations matters: checked stands before the controller and so is
    // destroyed after it, which keeps the object the mapping manager refers to alive. The raw
    // pointer is for looking in; ownership goes to the controller.
    ParamMappingMgr* mappings = nullptr;
    std::unique_ptr<ThreadCheckedParams> checked;
    Meridane::WrapperLib::ControllerServices services = FakeServices();
    // Builds the manager on the checking object instead of on the controller itself, so that its
    // calls pass through the thread check on their way.
    services.mCreateMacroMapping = [&](BaseController& ioController) {
        checked = std::make_unique<ThreadCheckedParams>(ioController);
        auto made = std::make_unique<ParamMappingMgr>(*checked, ioController.GetParamDescProxy());
        mappings = made.get();
        return std::unique_ptr<Meridane::WrapperLib::IControllerMacroMapping>(std::move(made));
    };
    auto controller = Steinberg::owned(new BaseController(services, "Tarnix3"));
    auto thread = std::make_shared<Meridane::WrapperLib::StdMessageThread>();
    controller->SetMessageThread(thread);
    ASSERT_EQ(Steinberg::kResultOk, controller->initialize(mHost));
    controller->setComponentHandler(&mHandler);
    ASSERT_NE(nullptr, mappings);
    // Waits until the message thread has run what was handed to it so far, serving this
    // thread's queue meanwhile.
    auto settle = [&] {
        // One round is not enough for a click: the targets are listed there, the menu is answered
        // here, the choice is written there and the new text comes back here. Three rounds cover
        // these hops.
        for (int round = 0; round < 3; ++round)
        {
            std::promise<void> done;
            std::future<void> finished = done.get_future();
            controller->PostToMessageThread([&done] { done.set_value(); });
            // Waits in short steps and runs this thread's queue in between, so work posted back
            // here is served while the other thread is still busy. The promise and the future live
            // until the posted call has set them.
            while (finished.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
            // Runs what the message thread handed back just before it signalled, so the next round
            // starts with those answers delivered.
            RunMessageLoopUntilIdle();
        }
    };
    // Runs a call on the message thread and blocks until its result is there, which also keeps the
    // captured references valid. This thread's queue is not served meanwhile, so the call must not
    // wait for this thread, and it has to return a value.
    auto onMessageThread = [&](auto inCall) {
        std::promise<decltype(inCall())> result;
        controller->PostToMessageThread([&] { result.set_value(inCall()); });
        return result.get_future().get();
    };
    const auto targets =
        onMessageThread([&] { return mappings->GetSelectableParams("Macro1", false); });
    ASSERT_GE(targets.size(), 3u);
    const int32_t macro = controller->GetSlot0ParamIdByName("Macro1");
    // Reads the mapping on the thread that changes it, so the read cannot collide with a change
    // still under way.
    auto targetAt = [&](int32_t inPosition) {
        return onMessageThread([&] {
            int32_t target = -1;
            mappings->GetMappedAt(macro, target, inPosition);
            return target;
        });
    };

    {
        // The block ends the life of the selector, its builder and its root while the controller
        // and its message thread go on running, which the last click below needs.
        SmartComponent root("Threads");
        JucedUIBuilder builder(controller.get(), controller.get(), nullptr, mappings, &root,
                               &controller->GetParamDescProxy(), 0);
        ASSERT_TRUE(Build(R"(<param-selector title="Target2" param="Macro1" mapping-index="1"
                                             x="0" y="0" w="80" h="20"
                                             tooltip="Macro 1, target 2"/>)",
                          "", &builder));
        auto* selector = dynamic_cast<ParamSelector*>(builder.GetComponent("Target2"));
        ASSERT_NE(nullptr, selector);
        // The selector's text and tooltip come from the other thread, so they can be relied on
        // only after this wait.
        settle();
        // The new selector asked there what it shows: the target mapped before it was made and
        // the macro's name, which its tooltip carries.
        const std::string shown = selector->GetText();
        EXPECT_NE("", shown);
        // The tooltip is the attribute's text with two additions: "Macro 1, target 2" gets the
        // macro's name in brackets after "Macro 1" and the shown target at the end.
        EXPECT_EQ("Macro 1 (Brightness), target 2: " + shown, selector->GetTooltip());

        mMenus.ChooseText(targets[2].second);
        // The click returns before the menu is shown, unlike in the tests with one thread; without
        // the following settle the checks would run too early.
        Click(*selector);
        settle();
        ASSERT_EQ(1u, mMenus.mShown.size()) << "the menu shows on the editor's thread";
        EXPECT_EQ(selector, mMenus.mTargets.front());
        EXPECT_EQ(controller->GetSlot0ParamIdByName(targets[2].first), targetAt(1));
        EXPECT_EQ(targets[2].second, selector->GetText());
        // Gives the final check its weight: had no change passed through the checking object, a
        // count of 0 calls off the thread would prove nothing.
        EXPECT_GT(checked->mChanges.load(), 0);

        selector->CallSlot<void()>("Reset");
        settle();
        EXPECT_EQ(-1, targetAt(1));
        EXPECT_EQ("-", selector->GetText());

        // A name the macro is given there reaches the tooltip here.
        constexpr Steinberg::Vst::ParamID kMacro1Name = 0x80000000u + 29u;
        // The name is sent as bytes with a closing zero. The expected tooltip replaces
        // "Brightness" by "Air" and says "none" for the target, where the selector's own text is
        // "-".
        controller->PostToMessageThread([&] {
            controller->SetParamFromX(2, kMacro1Name, Data({'A', 'i', 'r', 0}));
        });
        settle();
        EXPECT_EQ("Macro 1 (Air), target 2: none", selector->GetTooltip());

        // A click whose menu would show after its selector is gone shows nothing.
        mMenus.mShown.clear();
        // Keeps the message thread busy for 50 ms, so the click's request for the targets waits in
        // its queue while the block ends and the selector is destroyed.
        thread->Post([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
        Click(*selector);
    }
    // Lets the late request run and its answer arrive here after the selector has gone; checking
    // at once would pass without having tried anything.
    settle();
    EXPECT_TRUE(mMenus.mShown.empty());
    // Read after settling, so the calls set off by the clicks and the reset are in the count.
    EXPECT_EQ(0, checked->mOffThread.load()) << "the mapping manager changed the model off the "
                                                "message thread";
    Terminate(controller);
}
