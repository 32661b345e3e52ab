#pragma once
// The test instrument's edit controller: one automatable parameter "Level" (unit "%"), moved
// also by MIDI controller 7, the component's level as its component state, a view scale of its
// own as its state, no editor, and a slot for the VST2 wrapper's NKS notifier.

#include "wrapperlib/Vst2Layer/INKSHostNotifierReceiver.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace TarnixTest {

class TestSynthController : public Steinberg::Vst::EditController,
                            public Steinberg::Vst::IMidiMapping,
                            public Meridane::WrapperLib::INKSHostNotifierReceiver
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
};

}  // namespace TarnixTest
