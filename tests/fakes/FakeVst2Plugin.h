#pragma once
// A scripted VST2 plug-in for the wrapper's tests, built as a module of its own
// (fake_vst2_module, entry point VSTPluginMain). The test reaches its script through the
// exported FakeVst2GetControl of the same loaded module: the vendor and unique id the effect
// reports, the value it writes into every output sample, whether it sends a note to its host
// from inside processReplacing, the block lengths it was given, and SendNote, which sends one
// note to the host from the calling thread, as a plug-in's own thread would. It also answers a
// scripted vendor version, journals the mains and sample-rate calls ("mains 1", "rate 48000")
// and the editor's ("edit rect", "can do <capability>", "edit open", "edit close"),
// and keeps the host's time record as processReplacing finds it (audioMasterGetTime).
//
// Threads: the script is set by the test while no instance exists; processReplacing (the
// host's render thread) records block lengths; SendNote runs on the caller's thread.

#include "sdkhelpers/Vst2Types.h"

#include <string>
#include <vector>

namespace TarnixTest {

struct FakeVst2Control
{
    std::string mVendor = "Meridane";
    int32_t mUniqueId = Vst2::FourCharCode('T', 'R', 'X', '3');
    float mOutputValue = 0.25f;
    bool mNoteInProcess = false;            // processReplacing sends note-on 60 at frame 3
    int32_t mVendorVersion = 0;             // effGetVendorVersion
    std::vector<int32_t> mBlocks;           // the frames of every processReplacing call
    std::vector<std::string> mCalls;        // "mains <value>", "rate <hertz>", the editor's
    std::vector<Vst2::VstTimeInfo> mTimes;  // per processReplacing call, when the host gave one
    Vst2::AEffect* mEffect = nullptr;       // the latest effect made
    Vst2::audioMasterCallback mHost = nullptr;

    void Reset() { *this = FakeVst2Control(); }
    // Note-on inPitch at inFrame through audioMasterProcessEvents of the latest effect.
    void SendNote(int inPitch, int32_t inFrame = 0) const
    {
        if (mEffect == nullptr || mHost == nullptr)
            return;
        Vst2::VstMidiEvent note = {};
        note.type = Vst2::kVstMidiType;
        note.byteSize = static_cast<int32_t>(sizeof(note));
        note.deltaFrames = inFrame;
        note.midiData[0] = static_cast<char>(0x90);
        note.midiData[1] = static_cast<char>(inPitch);
        note.midiData[2] = 100;
        Vst2::VstEvents events = {};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<Vst2::VstEvent*>(&note);
        mHost(mEffect, Vst2::audioMasterProcessEvents, 0, 0, &events, 0.0f);
    }
};

}  // namespace TarnixTest
