#pragma once
// Helpers of the skin builder tests: a builder over the fake parameter model, a fixture that
// writes descriptions into a temporary resources folder and captures the log, and components and
// actions that journal what the build does to them.

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"

#include "basictools/LogTestSupport.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TarnixTest {

// A builder whose parameters come from a FakeParameterModel and whose unknown elements may be
// answered by the test.
class TestUIBuilder : public Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder
{
public:
    using SmartComponent = Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

    TestUIBuilder(SmartComponent* root, FakeParameterModel& model,
                  Meridane::JuceMeridaneLib::IMidiAssignmentManager* midi = nullptr,
                  int slotIndex = 0, Meridane::JuceMeridaneLib::IPresetManager* presets = nullptr)
        : UIBuilder(presets, midi, root, slotIndex), mModel(model)
    {
    }

    Meridane::JuceMeridaneLib::IParameterController* CreateParameterController(
        unsigned int paramId, SmartComponent* component,
        Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled* binding) override
    {
        return mModel.CreateParameterController(paramId, component, binding);
    }

    SmartComponent* CreateCustomComponent(Meridane::XmlNode* node,
                                          const std::string& title) override
    {
        return mCustom ? mCustom(node, title) : nullptr;
    }

    std::function<SmartComponent*(Meridane::XmlNode*, const std::string&)> mCustom;

private:
    FakeParameterModel& mModel;
};

// A component that journals its build hooks as "<hook>:<name>".
class JournalComponent : public Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent
{
public:
    JournalComponent(const std::string& name, std::vector<std::string>& journal)
        : SmartComponent(name), mJournal(journal)
    {
    }
    void UpdateAfterChildrenLoading() override
    {
        mJournal.push_back("children:" + GetComponentName());
    }
    void InitAfterAllGUILoaded(SmartComponent*) override
    {
        mJournal.push_back("init:" + GetComponentName());
    }
    void InitAsynchronouslyAtTheEnd() override { mJournal.push_back("end:" + GetComponentName()); }

private:
    std::vector<std::string>& mJournal;
};

// An action with a slot and a signal of its own that journals its initialisation, the slot calls
// and its destruction.
class JournalAction : public Meridane::JuceMeridaneLib::DeclarativeUI::ISmartComponentListener,
                      public Meridane::JuceMeridaneLib::DeclarativeUI::Signals,
                      public Meridane::JuceMeridaneLib::DeclarativeUI::Slots
{
public:
    JournalAction(const std::string& name, std::vector<std::string>& journal)
        : ISmartComponentListener(name), mJournal(journal)
    {
        using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
        RegisterSignal("Fired", e_void_void, &mFired);
        RegisterSlot<void()>("Poke", e_void_void,
                             [this] { mJournal.push_back("poke:" + GetListenerName()); });
    }
    ~JournalAction() override { mJournal.push_back("deleted:" + GetListenerName()); }

    void onSmartComponentClicked(Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent*,
                                 const juce::MouseEvent&) override
    {
    }
    void InitAfterAllGUILoaded() override { mJournal.push_back("init:" + GetListenerName()); }

    Meridane::JuceMeridaneLib::DeclarativeUI::SignalVoidVoid mFired;

private:
    std::vector<std::string>& mJournal;
};

// A fixture with a root component, a builder, a temporary resources folder and the log of the
// build's categories captured at every level.
class BuilderTest : public UiSingletonsTest
{
protected:
    using SmartComponent = Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

    BuilderTest()
        : mLogConfig("gui debug\ntiming debug\ninit debug\ndescription debug\ninternal debug\n")
    {
    }

    void SetUp() override
    {
        UiSingletonsTest::SetUp();
        Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(
            mFolder.Path() + "/");
        mLogStart = mLog.Text().size();
        mRoot = std::make_unique<SmartComponent>("Root");
        mBuilder = std::make_unique<TestUIBuilder>(mRoot.get(), mModel);
    }

    void TearDown() override
    {
        // The builder's actions go before the tree.
        mBuilder.reset();
        mRoot.reset();
        UiSingletonsTest::TearDown();
    }

    // Writes a file into the resources folder; returns its path.
    std::string Write(const std::string& name, const std::string& text)
    {
        WriteFile(mFolder / name, text);
        return mFolder / name;
    }

    // Builds a description text written as "skin.xml".
    bool Build(const std::string& text)
    {
        return mBuilder->BuildUI(Write("skin.xml", text), "", false);
    }

    // A description of "<components ...>" + body + "</components>" after the other sections.
    static std::string Skin(const std::string& body, const std::string& sections = "",
                            const std::string& actions = "",
                            const std::string& rootBounds = R"(x="0" y="0" w="400" h="300")")
    {
        return "<?xml version=\"1.0\"?>\n<rootnode>\n" + sections + "\n<components " + rootBounds +
               ">\n" + body + "\n</components>\n" +
               (actions.empty() ? "" : "<actions>\n" + actions + "\n</actions>\n") +
               "</rootnode>\n";
    }

    SmartComponent* Component(const std::string& name) const
    {
        return mBuilder->GetComponent(name);
    }

    // The log written since the last SetUp.
    std::string LogText() const { return mLog.Text().substr(mLogStart); }
    bool Logged(const std::string& fragment) const
    {
        return LogText().find(fragment) != std::string::npos;
    }

    // Registers an element whose components journal into mJournal.
    void AddJournalElement(const std::string& element)
    {
        mBuilder->AddComponentElement(
            element, {[this](Meridane::XmlNode*, const std::string& title,
                             Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder&) {
                          return new JournalComponent(title, mJournal);
                      },
                      false});
    }
    // Registers an action element whose objects journal into mJournal.
    void AddJournalAction(const std::string& element, bool isLayout = false)
    {
        mBuilder->AddActionElement(element,
                                   {[this](Meridane::XmlNode*, const std::string& title,
                                           Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder&) {
                                        return new JournalAction(title, mJournal);
                                    },
                                    isLayout});
    }

    ScopedLogConfig mLogConfig;
    LogCapture mLog;
    std::size_t mLogStart = 0;
    TempFolder mFolder;
    FakeParameterModel mModel;
    std::vector<std::string> mJournal;
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<TestUIBuilder> mBuilder;
};

}  // namespace TarnixTest
