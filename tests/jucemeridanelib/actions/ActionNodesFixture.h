/*
 * Builds skins whose components record what is done to them, so that a test can compare a list of
 * strings with what an action node sent out. SetUp puts the action rows and the probe element on
 * the builder, BuildActions then builds three probes A, B and C plus the actions given, and
 * ActionSlots finds a built action by title so that a test can call its slots. The probes write
 * into the fixture's one journal, which keeps the order of calls across components, and
 * TakeJournal hands it over and empties it.
 */
#pragma once
// The action nodes' test ground: probe components with a slot of every signature the
// dispatchers call and journalled mouse handlers, and a builder with the action rows.

#include "jucemeridanelib/actions/ActionElements.h"

#include "jucemeridanelib/declarativeui/support/BuilderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TarnixTest {

using Meridane::JuceMeridaneLib::AddActionNodeElements;
using Meridane::JuceMeridaneLib::DeclarativeUI::Slots;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;
namespace DUI = Meridane::JuceMeridaneLib::DeclarativeUI;

// A component with a slot of every signature the dispatchers call; it journals each call.
class Probe : public SmartComponent
{
public:
    Probe(const std::string& name, std::vector<std::string>& journal)
        : SmartComponent(name), mJournal(journal)
    {
        // The flag has to agree with the signature in the template argument. SignalAllInt, for
        // one, refuses a target slot of another type, so a test picks the slot by the arguments it
        // expects.
        RegisterSlot<void()>("Void", DUI::e_void_void, [this] { Log("void"); });
        RegisterSlot<void(int)>("Int", DUI::e_void_int,
                                [this](int v) { Log("int " + std::to_string(v)); });
        RegisterSlot<void(const std::string&)>("Text", DUI::e_void_string,
                                               [this](const std::string& t) { Log("text " + t); });
        // juce::String prints 0.5 as such, where std::to_string would give 0.500000.
        RegisterSlot<void(int, float)>("IntFloat", DUI::e_void_int_float, [this](int i, float v) {
            Log("intfloat " + std::to_string(i) + " " + juce::String(v).toStdString());
        });
        RegisterSlot<void(const std::string&, int)>("TextInt", DUI::e_void_string_int,
                                                    [this](const std::string& t, int v) {
                                                        Log("textint " + t + " " +
                                                            std::to_string(v));
                                                    });
    }

    // The mouse calls a dispatcher makes, journalled with the buttons of the event.
    void mouseDown(const juce::MouseEvent& e) override
    {
        // Logged before the base handler runs, so this entry stands ahead of any that the base
        // call causes.
        LogMouse("down", e);
        SmartComponent::mouseDown(e);
    }
    void mouseDrag(const juce::MouseEvent& e) override
    {
        LogMouse("drag", e);
        SmartComponent::mouseDrag(e);
    }
    void mouseUp(const juce::MouseEvent& e) override
    {
        LogMouse("up", e);
        SmartComponent::mouseUp(e);
    }

    void Log(const std::string& what) { mJournal.push_back(GetComponentName() + ":" + what); }

private:
    void LogMouse(const std::string& what, const juce::MouseEvent& e)
    {
        Log(what + (e.mods.isRightButtonDown() ? " R" : "") +
            (e.mods.isLeftButtonDown() ? " L" : ""));
    }
    std::vector<std::string>& mJournal;
};

class ActionNodesTest : public TarnixTest::BuilderTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must come first, as AddElements works on mBuilder.
        BuilderTest::SetUp();
        AddElements();
    }

    // The action rows and the probes' element on the builder in place.
    void AddElements()
    {
        AddActionNodeElements(*mBuilder);
        mBuilder->AddComponentElement("probe", {[this](Meridane::XmlNode*, const std::string& title,
                                                       DUI::UIBuilder&) {
                                                    return new Probe(title, mJournal);
                                                },
                                                false});
    }

    bool BuildActions(const std::string& actions)
    {
        // Ends the probe tag that each string below leaves open; the three probes share one place.
        const std::string box = R"( x="0" y="0" w="10" h="10"/>)";
        return Build(Skin("<probe title=\"A\"" + box + "<probe title=\"B\"" + box +
                              "<probe title=\"C\"" + box,
                          "", actions));
    }

    Slots& ActionSlots(const std::string& title)
    {
        auto* slots = dynamic_cast<Slots*>(mBuilder->GetComponentListener(title));
        EXPECT_NE(nullptr, slots) << title;
        return *slots;
    }

    std::vector<std::string> TakeJournal()
    {
        std::vector<std::string> journal;
        // The swap empties the very vector that the probes refer to, so their references stay
        // valid.
        journal.swap(mJournal);
        return journal;
    }
};

using Journal = std::vector<std::string>;

}  // namespace TarnixTest
