#pragma once
// FactoryEngineRig: plays factory presets through the real engine library, driven by the
// plug-in's own engine host (PlugInsManager, PlugInHandler), so that what a sound designer and
// the factory tests hear is what the plug-in plays.
//
// - The contents description must have been loaded as instrument 0 first
//   (FactoryParamTable::Load); the rig lays the engine library into a work folder where the
//   description's processor element puts it and makes that folder the resources folder.
// - LoadPreset starts a fresh engine in slot 0 (the plug-in's defaults bound, as on a new
//   instance) and applies the preset as a preset load does: the engine's preset-loading flag
//   raised, every host parameter that presets carry set from the preset (its default when the
//   preset lacks it) through the handler's value scaling, the curve data blocks sent, the flag
//   lowered. A fresh engine each time: a running one carries oscillator and LFO phases, filter
//   drift and clocks from one preset to the next, so a preset would play differently after
//   each other preset; fresh, a preset plays the same whatever was played before.
// - Play renders an audition: the notes pressed together at the first frame (velocity 100),
//   released after the hold time, then a tail; the host transport runs at 120 BPM.
//
// Threads: one thread; the rig plays the role of both the message and the audio thread.
// Not copyable. Its constructor sets the process-wide resources folder (Meridane::Resources)
// to the work folder, where the engine host looks for the library.

#include "jucemeridanelib/Preset/PresetData.h"
#include "tools/factory-content/FactoryPackSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace WrapperLib {
class PlugInsManager;
}

namespace JuceMeridaneLib {

// A stereo rendering.
struct FactoryRender
{
    float mSampleRate = 44100.0f;
    std::vector<float> mLeft;
    std::vector<float> mRight;
};

class FactoryEngineRig
{
public:
    static constexpr float kSampleRate = 44100.0f;
    static constexpr int kBlockFrames = 512;
    static constexpr uint8_t kVelocity = 100;

    // Copies inEngineLibrary into inWorkFolder (created when missing) under the library file
    // text of processor 0 and sets the resources folder to inWorkFolder. Throws CException when
    // no contents description is loaded or the library cannot be copied.
    FactoryEngineRig(const std::string& inEngineLibrary, const std::string& inWorkFolder);
    ~FactoryEngineRig();
    FactoryEngineRig(const FactoryEngineRig&) = delete;
    FactoryEngineRig& operator=(const FactoryEngineRig&) = delete;

    // A fresh engine with the preset loaded. False (nothing to play) when the engine does not
    // start or a value of the preset does not reach it.
    bool LoadPreset(const PresetData& inPreset);

    // Sets one host parameter (slot-0 position) to a normalised value as the plug-in sends it,
    // the way a learned MIDI controller moves it. False without an engine or a binding.
    bool SetHostParameter(uint32_t inPosition, float inValue);

    // Renders inAudition and then inTailSeconds more. Empty without a loaded preset.
    FactoryRender Play(const FactoryAudition& inAudition, double inTailSeconds);

private:
    class Modifier;

    bool StartEngine();
    bool SendFloat(uint32_t inDescriptorIndex, float inValue);

    std::unique_ptr<Modifier> mModifier;
    std::unique_ptr<WrapperLib::PlugInsManager> mManager;
    bool mLoaded = false;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
