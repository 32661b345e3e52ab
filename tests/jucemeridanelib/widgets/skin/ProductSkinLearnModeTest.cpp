// MIDI learn over the product's skin: with every parameter learnable and every bound widget of
// the skin in its learn state, a press, a drag and a release on each widget that takes part in
// MIDI learn change no parameter, neither during the drag nor after it. One row per bound widget
// type of the skin that learns (the pitch ribbon and the macros' name boxes do not).

#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/widgets/support/ProductSkinFixture.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <map>
#include <set>
#include <typeinfo>

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

// The bound widgets under a component, with their bindings.
void CollectBound(juce::Component& parent,
                  std::vector<std::pair<SmartComponent*, IViewControlled*>>& bound)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* widget = dynamic_cast<SmartComponent*>(child))
            if (auto* binding = dynamic_cast<IViewControlled*>(widget))
                bound.emplace_back(widget, binding);
        CollectBound(*child, bound);
    }
}

class ProductSkinLearnModeTest : public ProductSkinFixture
{
protected:
    ProductSkinLearnModeTest() : ProductSkinFixture({"gui warning\n", false, true}) {}

    // Every parameter's value and data.
    std::map<ParamId, std::pair<float, std::vector<char>>> Values() const
    {
        std::map<ParamId, std::pair<float, std::vector<char>>> values;
        for (const auto& [id, parameter] : mModel.mParams)
            values[id] = {parameter.mValue, parameter.mData};
        return values;
    }
    // The parameters whose value or data differ from `before`.
    std::string Changed(const std::map<ParamId, std::pair<float, std::vector<char>>>& before) const
    {
        std::string changed;
        for (const auto& [id, now] : Values())
        {
            const auto found = before.find(id);
            if (found == before.end() || found->second != now)
                changed += mModel.mParams.at(id).mName + " ";
        }
        return changed;
    }
};

TEST_F(ProductSkinLearnModeTest, EveryBoundWidgetIgnoresValueGesturesWhileLearning)
{
    ASSERT_TRUE(mBuilder->BuildUI(ProductSkinPath(), "", false)) << mLog.Text();
    ScriptedMenuRunner menus;
    std::vector<std::pair<SmartComponent*, IViewControlled*>> bound;
    CollectBound(*mRoot, bound);
    ASSERT_GT(bound.size(), 100u);

    std::map<std::string, int> gestures;
    for (auto [widget, binding] : bound)
    {
        const std::string type = typeid(*widget).name();
        SCOPED_TRACE(widget->GetComponentName() + " (" + type + ")");
        for (int i = 0; i < binding->GetNbParams(); ++i)
            binding->FindMidiAssignable(binding->GetParamIdFromIdx(i))->SetLearning(true);
        // Only the widgets that can learn take part (the help line binds internal parameters
        // that the controller never offers to MIDI learn).
        if (!binding->FindMidiAssignable(binding->GetParamIdFromIdx(0))->IsMidiAssignable())
            continue;
        const auto before = Values();
        const std::size_t menusBefore = menus.mShown.size();
        const juce::Point<float> centre = widget->getLocalBounds().getCentre().toFloat();
        const juce::Point<float> moved = centre + juce::Point<float>(15.0f, -40.0f);
        for (const juce::ModifierKeys button : {kLeftButton, kRightButton})
        {
            widget->mouseDown(MouseEventAt(*widget, centre, button));
            widget->mouseDrag(MouseEventAt(*widget, moved, button, centre));
            EXPECT_EQ(Changed(before), "") << "during the drag";
            widget->mouseUp(MouseEventAt(*widget, moved, button.withoutMouseButtons(), centre));
            EXPECT_EQ(Changed(before), "") << "after the release";
        }
        widget->mouseDoubleClick(MouseEventAt(*widget, centre, kLeftButton, centre, 2));
        EXPECT_EQ(Changed(before), "") << "after a double click";
        EXPECT_EQ(menus.mShown.size(), menusBefore) << "a menu opened";
        ++gestures[type];
        for (int i = 0; i < binding->GetNbParams(); ++i)
            binding->FindMidiAssignable(binding->GetParamIdFromIdx(i))->SetLearning(false);
    }
    // The skin's bound widget types, each tried.
    std::string types;
    for (const auto& [type, count] : gestures)
        types += type + ":" + std::to_string(count) + " ";
    for (const char* expected :
         {"Slider", "HoverableSlider", "Combobox", "ButtonControlled", "SoftKeyboard"})
        EXPECT_NE(types.find(expected), std::string::npos) << expected << " in " << types;
    EXPECT_TRUE(menus.mDialogs.empty());
}

}  // namespace
