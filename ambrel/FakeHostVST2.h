#pragma once
// CFakeHostVST2: the IFakeHost of a VST 2.4 plug-in library (the bundle library's VSTPluginMain
// entry, over the project's own description of the interface). It loads the library through the
// foundation's SharedLibrary, opens the effect, answers its host callback (name "Meridane AAX
// Wrapper", the time record, automation to the AAX side, window sizes), turns the AAX
// transport into the time record, passes the AAX MIDI packets in and the effect's MIDI events
// out (during the render call only), forwards parameter changes, carries its bank chunk and
// embeds its editor. With the log category "bundle" at debug, a freshly opened effect gets the
// platform check and the diagnostic check sequence (properties, programs, parameters,
// capabilities, five test blocks). GetParameterInfo checks its index through the log's
// assertion ("Bad access to parameters info": written, and raised, only as the configuration of
// "fakehost" says) and answers false for an index outside the effect's parameters.
//
// Threads: see IFakeHost. Process and the callbacks the effect makes during processReplacing
// run on the render thread and allocate nothing; parameter changes call setParameter on the
// caller's thread. SetState never overlaps Process (Ambrel_Parameters holds the render off).

#include "IFakeHost.h"
#include "RenderThreadReports.h"

#include "basictools/platform/SharedLibrary.h"
#include "sdkhelpers/Vst2Types.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace Ambrel {

class CFakeHostVST2 : public IFakeHost
{
public:
    CFakeHostVST2(Ambrel_Parameters* inParameters, const std::string& inPath);
    ~CFakeHostVST2() override;

    void CreateEffect() override;
    void StartProcessing() override {}
    void Quit() override;
    std::string GetVendorString() override;
    std::string GetVendorVersion() override;
    int32_t GetUniqueID() override;
    int32_t GetParameterCount() override;
    bool GetParameterInfo(int32_t inParamIndex, std::string& outName, float& outValue) override;
    bool GetCurrentValue(int32_t inParamIndex, double& outValue) override;
    void Process(const SAmbrelContext& inContext) override;
    void AddInputChangeForProcessing(uint32_t inParamIndex, double inValue) override;
    void SetParamNormalizedOnController(uint32_t /*inParamID*/, double /*inValue*/) override {}
    void CloseEditor() override;
    void CreateGUI(Aax::AAX_IViewContainer* inContainer) override;
    void GetViewSize(float& outWidth, float& outHeight) override;
    int32_t TimerWakeup() override;
    void GetState(uint32_t& ioSize, unsigned char* outData) override;
    bool SetState(uint32_t inSize, const unsigned char* inData) override;

    // "V" and the version's bytes from the highest, separated by "."; empty for 0.
    static std::string VersionText(uint32_t inVersion);
    // The platform check run before the check sequence: logs the build's word width and the
    // sizes of the VST2 interface's types ("init", debug); true when its pointer-sized integer
    // is as wide as a pointer and its 32-bit integer has 4 bytes (a failure is logged by the
    // caller: "Platform verification failed! Please check your Compiler Settings!").
    static bool VerifyPlatform(std::size_t inIntPtrBytes = sizeof(intptr_t),
                               std::size_t inInt32Bytes = sizeof(int32_t),
                               std::size_t inPointerBytes = sizeof(void*));
    // The host callback handed to the effect.
    static intptr_t staticHostCallback(Vst2::AEffect* inEffect, int32_t inOpcode, int32_t inIndex,
                                       intptr_t inValue, void* inPtr, float inOpt);

private:
    intptr_t HostCallback(int32_t inOpcode, int32_t inIndex, intptr_t inValue, void* inPtr,
                          float inOpt);
    intptr_t Dispatch(int32_t inOpcode, int32_t inIndex = 0, intptr_t inValue = 0,
                      void* inPtr = nullptr, float inOpt = 0.0f) const;
    void RunChecks();
    // The input packets of one piece of the host's block (the last piece takes every later
    // timestamp), one effProcessEvents each, offsets from the piece's start.
    void PushInputMidiEvents(const SAmbrelContext& inContext, int32_t inStart, int32_t inFrames,
                             bool inLastPiece);

    std::unique_ptr<Meridane::SharedLibrary> mModule;
    Vst2::AEffect* mEffect = nullptr;
    bool mOpened = false;
    Vst2::VstTimeInfo mTimeInfo = {};
    Vst2::VstMidiEvent mMidiEvent = {};
    Vst2::VstEvents mEventBlock = {};
    Aax::AAX_IViewContainer* mViewContainer = nullptr;
    bool mViewSizePending = true;
    std::vector<float> mScratch;  // spare channels of one piece, silent
    // The host callback's lines of a render call, written by TimerWakeup and at the end.
    RenderThreadReports mRenderReports;
};

}  // namespace Ambrel
