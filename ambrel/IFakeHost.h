#pragma once
// IFakeHost: the one face through which the AAX side (Ambrel_Parameters, the process
// procedure and CWrapperGUI) drives the wrapped plug-in, whatever its format. CFakeHostVST3
// hosts a VST3 plug-in, CFakeHostVST2 a VST2 one. Ambrel_Parameters creates and owns the fake
// host; the others borrow it.
//
// Calling order: construction (library loaded or not), the vendor and id checks, CreateEffect,
// StartProcessing, then Process, parameter changes, states, the editor and the timer in any
// interleaving, Quit, destruction.
//
// Threads:
// - Process: the host's real-time render thread.
// - CreateGUI, CloseEditor, GetViewSize, TimerWakeup: the host's user-interface thread.
// - Construction, checks, CreateEffect, StartProcessing, Quit, destruction, parameter changes
//   and states: the host's non-real-time threads.
// Each implementation says what it makes safe between Process and the rest.

#include "ambrel/AaxStandIn/AaxEffectGUI.h"

#include <cstdint>
#include <string>

namespace Ambrel {

class Ambrel_Parameters;
struct SAmbrelContext;

class IFakeHost
{
public:
    explicit IFakeHost(Ambrel_Parameters* inParameters) : mParameters(inParameters) {}
    virtual ~IFakeHost() = default;
    IFakeHost(const IFakeHost&) = delete;
    IFakeHost& operator=(const IFakeHost&) = delete;

    virtual void CreateEffect() = 0;
    virtual void StartProcessing() = 0;
    virtual void Quit() = 0;
    virtual std::string GetVendorString() = 0;
    virtual std::string GetVendorVersion() = 0;
    // Four ASCII letters, the first in the most significant byte; 0 means none.
    virtual int32_t GetUniqueID() = 0;
    // -1 without a plug-in instance.
    virtual int32_t GetParameterCount() = 0;
    // Name and a value (VST3: the default; VST2: the current value). False, outputs untouched,
    // when the information cannot be read; VST3 also answers false, outputs filled, for a
    // read-only or hidden parameter.
    virtual bool GetParameterInfo(int32_t inParamIndex, std::string& outName, float& outValue) = 0;
    // The parameter's current normalised value on the plug-in's edit side; false, output
    // untouched, when it cannot be read.
    virtual bool GetCurrentValue(int32_t inParamIndex, double& outValue) = 0;
    // One render call; throws nothing.
    virtual void Process(const SAmbrelContext& inContext) = 0;
    virtual void AddInputChangeForProcessing(uint32_t inParamIndex, double inValue) = 0;
    virtual void SetParamNormalizedOnController(uint32_t inParamID, double inValue) = 0;
    virtual void CloseEditor() = 0;
    virtual void CreateGUI(Aax::AAX_IViewContainer* inContainer) = 0;
    // Outputs untouched without an editor.
    virtual void GetViewSize(float& outWidth, float& outHeight) = 0;
    virtual int32_t TimerWakeup() { return 0; }
    // The wrapper chunk's data area. With a null buffer only the size; with a buffer, ioSize
    // holds its room on entry: a state that does not fit is not written and ioSize becomes 0.
    virtual void GetState(uint32_t& ioSize, unsigned char* outData) = 0;
    // Restores from a data area of inSize bytes; false when it is refused (nothing applied).
    virtual bool SetState(uint32_t inSize, const unsigned char* inData) = 0;

protected:
    Ambrel_Parameters* Parameters() const { return mParameters; }

private:
    Ambrel_Parameters* mParameters;
};

}  // namespace Ambrel
