#pragma once
// MIDI learn over a skin's widgets, as a person tries them: every parameter learnable, MIDI learn
// on for every parameter-bound widget at once (as the editor's learn switch does), then on each
// widget in turn a press, a drag and a release with either button and a double click, on the
// widget and on each of its handles (visible children that are not widgets of their own). Nothing may change a parameter or open
// a menu. The caller's table names the elements whose widgets take part in MIDI learn: a widget
// that learns but is missing from the table, or is in it but does not learn, fails.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace TarnixTest {

// The element of each titled component of a skin text ("<element title=...").
inline std::map<std::string, std::string> ElementsByTitle(const std::string& skin)
{
    std::map<std::string, std::string> elementOf;
    const std::regex element(R"re(<([A-Za-z0-9_-]+)\s+title="([^"]+)")re");
    for (std::sregex_iterator it(skin.begin(), skin.end(), element), end; it != end; ++it)
        elementOf[(*it)[2]] = (*it)[1];
    return elementOf;
}

// Tries every widget of `components` built from `skin`; returns the elements tried. Make every
// parameter of the model learnable before the build.
inline std::set<std::string> TryWidgetsWhileLearning(
    const std::map<std::string, Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent*>&
        components,
    FakeParameterModel& model, const std::string& skin, const std::set<std::string>& learnable)
{
    using Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled;
    ScriptedMenuRunner menus;
    const std::map<std::string, std::string> elementOf = ElementsByTitle(skin);
    const auto values = [&model] {
        std::map<ParamId, std::pair<float, std::vector<char>>> all;
        for (const auto& [id, parameter] : model.mParams)
            all[id] = {parameter.mValue, parameter.mData};
        return all;
    };
    const auto setLearning = [](IViewControlled& binding, bool on) {
        for (int i = 0; i < binding.GetNbParams(); ++i)
            binding.FindMidiAssignable(binding.GetParamIdFromIdx(i))->SetLearning(on);
    };
    for (const auto& [title, component] : components)
        if (auto* binding = dynamic_cast<IViewControlled*>(component))
            setLearning(*binding, true);
    std::set<std::string> tried;
    for (const auto& [title, component] : components)
    {
        auto* binding = dynamic_cast<IViewControlled*>(component);
        const auto found = elementOf.find(title);
        if (binding == nullptr || found == elementOf.end() || binding->GetNbParams() == 0)
            continue;
        const std::string& type = found->second;
        SCOPED_TRACE(type + " " + title);
        const bool learns =
            binding->FindMidiAssignable(binding->GetParamIdFromIdx(0))->IsMidiAssignable();
        EXPECT_EQ(learns, learnable.count(type) == 1) << "the table and the widget differ";
        if (!learns)
            continue;
        tried.insert(type);
        const auto before = values();
        const std::size_t menusBefore = menus.mShown.size();
        std::vector<juce::Component*> targets = {component};
        for (juce::Component* child : component->getChildren())
            if (child->isVisible() && dynamic_cast<IViewControlled*>(child) == nullptr)
                targets.push_back(child);
        for (juce::Component* target : targets)
        {
            const juce::Point<float> centre = target->getLocalBounds().getCentre().toFloat();
            const juce::Point<float> moved = centre + juce::Point<float>(15.0f, -40.0f);
            for (const juce::ModifierKeys button : {kLeftButton, kRightButton})
            {
                target->mouseDown(MouseEventAt(*target, centre, button));
                target->mouseDrag(MouseEventAt(*target, moved, button, centre));
                target->mouseUp(MouseEventAt(*target, moved, button.withoutMouseButtons(), centre));
            }
            target->mouseDoubleClick(MouseEventAt(*target, centre, kLeftButton, centre, 2));
            EXPECT_TRUE(values() == before)
                << "a parameter changed by gestures on " << target->getName();
        }
        EXPECT_EQ(menus.mShown.size(), menusBefore) << "a menu opened";
    }
    for (const auto& [title, component] : components)
        if (auto* binding = dynamic_cast<IViewControlled*>(component))
            setLearning(*binding, false);
    for (const std::string& type : learnable)
        EXPECT_EQ(tried.count(type), 1u) << type << " was not tried";
    EXPECT_TRUE(menus.mDialogs.empty());
    return tried;
}

}  // namespace TarnixTest
