#pragma once
// The test instrument's edit controller: one automatable parameter "Level" (unit "%"), moved
// also by MIDI controller 7, the component's level as its component state, a view scale of its
// own as its state, no editor, and a slot for the VST2 wrapper's NKS notifier. It speaks the
// stand-alone contract as the product's controller does: it keeps the MIDI input the application
// announces and asks every host that registers for it.

#include "wrapperlib/Vst2Layer/INKSHostNotifierReceiver.h"

#include "jucemeridanelib/Standalone/StandaloneHostLink.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <string>

namespace TarnixTest {

class TestSynthController : public Steinberg::Vst::EditController,
                            public Steinberg::Vst::IMidiMapping,
                            public Meridane::WrapperLib::INKSHostNotifierReceiver,
                            public Meridane::JuceMeridaneLib::StandaloneHostNotifier,
                            public Meridane::JuceMeridaneLib::IStandaloneHostListener
{
public:
    TestSynthController();
    ~TestSynthController() override;

    static Steinberg::FUnknown* createInstance(void* context);

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(
        Steinberg::int32 busIndex, Steinberg::int16 channel,
        Steinberg::Vst::CtrlNumber midiControllerNumber, Steinberg::Vst::ParamID& id) override;

    void SetNKSHostNotifier(Meridane::NKSHostNotifier* notifier) override { mNotifier = notifier; }
    Meridane::NKSHostNotifier* GetNKSHostNotifier() const { return mNotifier; }
    double GetViewScale() const { return mViewScale; }
    void SetViewScale(double scale) { mViewScale = scale; }

    // The stand-alone contract: a request of the announced MIDI input (when there is one) as
    // the host registers.
    void SetStandaloneHost(Meridane::JuceMeridaneLib::IStandaloneHost* inHost) override;
    void OnStandaloneHostNotification(int32_t inKind, void* inArgument) override;

    // Live count of controllers of this class in the module.
    static int GetLiveCount();

    OBJ_METHODS(TestSynthController, EditController)
    DEFINE_INTERFACES
    DEF_INTERFACE(IMidiMapping)
    END_DEFINE_INTERFACES(EditController)
    REFCOUNT_METHODS(EditController)

private:
    Meridane::NKSHostNotifier* mNotifier = nullptr;
    double mViewScale = 1.0;
    std::string mMidiInput;
};

}  // namespace TarnixTest
