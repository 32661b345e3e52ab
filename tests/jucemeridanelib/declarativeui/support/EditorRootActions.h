#pragma once
// What the editor's root view offers the skin's connections, for harnesses whose root is a plain
// SmartComponent: the slot "OpenAbout" opens the skin's "AboutPanel"; the signal
// "SetAudioSettingsEnabled" is what a host with audio settings (the stand-alone) emits; the slot
// "OpenAudioSettings" counts the requests a host would get. The root's slots keep the returned
// actions alive as long as the root, so its signal outlives every connection made to it.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include <memory>

namespace TarnixTest {

struct EditorRootActions
{
    Meridane::JuceMeridaneLib::DeclarativeUI::SignalVoidInt mSetAudioSettingsEnabled;
    int mAudioSettingsRequests = 0;
};

inline std::shared_ptr<EditorRootActions> StandInForTheRootsActions(
    Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent& root)
{
    using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
    auto actions = std::make_shared<EditorRootActions>();
    root.RegisterSignal("SetAudioSettingsEnabled", e_void_int, &actions->mSetAudioSettingsEnabled);
    root.RegisterSlot<void()>("OpenAudioSettings", e_void_void,
                              [actions] { ++actions->mAudioSettingsRequests; });
    SmartComponent* self = &root;
    root.RegisterSlot<void()>("OpenAbout", e_void_void, [self] {
        if (SmartComponent* panel = self->FindChildComponent("AboutPanel", true, -1))
            panel->OpenComponent("");
    });
    return actions;
}

}  // namespace TarnixTest
