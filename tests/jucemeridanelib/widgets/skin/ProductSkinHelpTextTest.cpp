// The product skin's help texts: every control bound to a parameter has one line of help from
// resources/gui/help.xml, and the help line shows it after the control's name and value.

#include "jucemeridanelib/widgets/support/ProductSkinFixture.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/widgets/tooltips/MessageManager.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::MessageManager;
using Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

// The controls bound to parameters under a component (the help line itself is no control).
void CollectControls(juce::Component& parent,
                     std::vector<std::pair<SmartComponent*, IViewControlled*>>& controls)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* widget = dynamic_cast<SmartComponent*>(child))
            if (auto* binding = dynamic_cast<IViewControlled*>(widget))
                if (dynamic_cast<MessageManager*>(widget) == nullptr)
                    controls.emplace_back(widget, binding);
        CollectControls(*child, controls);
    }
}

class ProductSkinHelpTextTest : public ProductSkinFixture
{
protected:
    ProductSkinHelpTextTest() : ProductSkinFixture({"gui warning\n", false}) {}
};

TEST_F(ProductSkinHelpTextTest, EveryParameterBoundControlHasOneLineOfHelp)
{
    ASSERT_TRUE(mBuilder->BuildUI(ProductSkinPath(), "", false)) << mLog.Text();
    std::vector<std::pair<SmartComponent*, IViewControlled*>> controls;
    CollectControls(*mRoot, controls);
    ASSERT_GT(controls.size(), 150u);
    std::string missing;
    for (auto [widget, binding] : controls)
    {
        const std::string& help = binding->GetHelpText();
        if (help.empty() || help.find('\n') != std::string::npos)
            missing += widget->GetComponentName() + " (" +
                       binding->GetParameterControllerAt(0)->GetName() + ")\n";
    }
    EXPECT_EQ("", missing);
}

TEST_F(ProductSkinHelpTextTest, TheHelpLineShowsTheHelpAfterTheNameAndValue)
{
    ASSERT_TRUE(mBuilder->BuildUI(ProductSkinPath(), "", false)) << mLog.Text();
    // A knob of the engine, a key (a numbered parameter) and a macro's name box.
    const std::pair<const char*, const char*> rows[] = {
        {"FilterCutoff", "Cutoff frequency of the low-pass filter"},
        {"Keyboard", "Click a key to play it"},
        {"Macro3Name", "The macro's name: click and type to rename it"},
    };
    for (const auto& [name, help] : rows)
    {
        SCOPED_TRACE(name);
        auto* binding = dynamic_cast<IViewControlled*>(mBuilder->GetComponent(name));
        ASSERT_NE(binding, nullptr);
        const std::string line = Meridane::JuceMeridaneLib::ParamHelpText(*binding);
        EXPECT_NE(line.find(std::string(Meridane::JuceMeridaneLib::kHelpTextSeparator) + help),
                  std::string::npos)
            << line;
    }
}

}  // namespace
