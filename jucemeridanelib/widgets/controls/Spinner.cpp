/*
 * Turns a component's text by a fixed angle per timer tick. The wish to spin and the running timer
 * are kept apart: SetSpinning records the wish, visibilityChanged follows the component being
 * shown or hidden, and the timer is started when both agree. The constructor starts no timer, so a
 * new spinner begins when it is shown, or when told to spin while visible.
 */
#include "jucemeridanelib/widgets/controls/Spinner.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include <cmath>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
constexpr const char kClassName[] = "Spinner";
constexpr double kTwoPi = 2.0 * juce::MathConstants<double>::pi;
}  // namespace

// A full turn is spread over period * 1000 / kTickMs ticks: a period of 1 gives 50 ticks of about
// 0.126 radians.
Spinner::Spinner(const std::string& name, float period)
    : SmartComponent(name),
      mStep(static_cast<float>(kTwoPi * kTickMs / (static_cast<double>(period) * 1000.0)))
{
    RegisterSlot<void(int)>(EditorNames::Spinner::kSetSpinning, DeclarativeUI::e_void_int,
                            [this](int value) { SetSpinning(value != 0); });
}

Spinner::~Spinner()
{
    stopTimer();
    DisconnectIncomingConnections();
}

Spinner* Spinner::Create(XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
{
    namespace Names = EditorNames::Spinner;
    const EditorAttributes read(node, EditorNames::Elements::kSpinner, builder);
    if (read.Find(Names::kPeriod) == nullptr)
        WIDGET_THROW(kClassName,
                     std::string("Attribute (") + Names::kPeriod + ") required not defined");
    const float period = read.Float(Names::kPeriod, 1.0f);
    // Written as a negation so that NaN fails too; an infinite period would give a step of 0.
    if (!(period > 0.0f) || !std::isfinite(period))
        WIDGET_THROW(kClassName, "Spinner " + name + ": period must be above 0.");
    auto spinner = std::make_unique<Spinner>(name, period);
    spinner->SetSpinning(read.Flag(Names::kSpinning, true));
    return spinner.release();
}

void Spinner::SetSpinning(bool spinning)
{
    mSpinning = spinning;
    if (!spinning)
    {
        stopTimer();
        if (GetTextRotation() != 0.0f)
        {
            SetTextRotation(0.0f);
            repaint();
        }
    }
    else if (isVisible() && !isTimerRunning())
    {
        startTimer(kTickMs);
    }
}

void Spinner::timerCallback()
{
    // The remainder keeps the angle below one turn: 6.2 plus 0.126 becomes about 0.04.
    const double angle = std::fmod(static_cast<double>(GetTextRotation()) + mStep, kTwoPi);
    SetTextRotation(static_cast<float>(angle));
    repaint();
}

void Spinner::visibilityChanged()
{
    if (mSpinning && isVisible())
    {
        if (!isTimerRunning())
            startTimer(kTickMs);
    }
    else
    {
        // Hiding leaves mSpinning and the angle alone, so the turn resumes from there.
        stopTimer();
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
