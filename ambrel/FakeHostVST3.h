#pragma once
// CFakeHostVST3: the IFakeHost of a VST3 plug-in. It loads the plug-in's bundle or library
// through the hosting library (Vst3Module), chooses its first "Audio Module Class" (a factory
// without one is refused), lets the host context CVST3Loader create and drive the instance,
// renders AAX render calls (transport, MIDI, audio), carries the wrapper chunk and embeds the
// plug-in's editor with the frame CPlugFrame (set before the view is attached, so the editor
// finds its run loop and its first resize requests reach the container). TimerWakeup serves
// the editor's run loop.
//
// Render path: the transport becomes the process context; note messages become events (a
// note-on of velocity 0 is a note-off); controllers, pitch bend and channel pressure become
// parameter changes through the plug-in's MIDI mapping, program changes through its
// program-change parameter; blocks above the processor's declared maximum are cut into pieces,
// each with its own MIDI. Output channels the plug-in does not write are zeroed. MIDI-caused
// changes also go into mControllerQueue, which TimerWakeup hands to the edit controller (the
// last value per parameter, in id order), so the editor follows MIDI.
//
// Threads: see IFakeHost. Process takes no lock and allocates nothing; SetState is never run
// while Process runs (Ambrel_Parameters holds the render call off meanwhile).

#include "ChangeQueues.h"
#include "IFakeHost.h"
#include "VST3Loader.h"
#include "ViewRunLoop.h"
#include "WrapperConstants.h"

#include "vst3hosting/Vst3Module.h"

#include "basictools/lockfree/SpscRing.h"

#include "pluginterfaces/gui/iplugview.h"

#include <atomic>
#include <memory>

namespace Ambrel {

// The frame of the embedded editor: its resize requests go to the host's view container, and
// it lends the editor the wrapper's run loop (CViewRunLoop), served by the GUI's TimerWakeup.
class CPlugFrame : public Steinberg::IPlugFrame
{
public:
    explicit CPlugFrame(Aax::AAX_IViewContainer* inContainer);
    virtual ~CPlugFrame();
    CPlugFrame(const CPlugFrame&) = delete;
    CPlugFrame& operator=(const CPlugFrame&) = delete;

    CViewRunLoop& RunLoop() { return *mRunLoop; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID inIid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++mRefCount; }
    Steinberg::uint32 PLUGIN_API release() override;
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;

private:
    std::atomic<int32_t> mRefCount{1};
    Aax::AAX_IViewContainer* mViewContainer;
    CViewRunLoop* mRunLoop;
};

class CFakeHostVST3 : public IFakeHost
{
public:
    struct ControllerChange
    {
        uint32_t mId = 0;
        double mValue = 0.0;
    };
    using ControllerQueue = Meridane::LockFree::SpscRing<ControllerChange, 128>;

    CFakeHostVST3(Ambrel_Parameters* inParameters, const std::string& inPath);
    ~CFakeHostVST3() override;

    void CreateEffect() override;
    void StartProcessing() override;
    void Quit() override;
    std::string GetVendorString() override;
    std::string GetVendorVersion() override;
    int32_t GetUniqueID() override { return 0; }
    int32_t GetParameterCount() override;
    bool GetParameterInfo(int32_t inParamIndex, std::string& outName, float& outValue) override;
    bool GetCurrentValue(int32_t inParamIndex, double& outValue) override;
    void Process(const SAmbrelContext& inContext) override;
    void AddInputChangeForProcessing(uint32_t inParamIndex, double inValue) override;
    void SetParamNormalizedOnController(uint32_t inParamID, double inValue) override;
    void CloseEditor() override;
    void CreateGUI(Aax::AAX_IViewContainer* inContainer) override;
    void GetViewSize(float& outWidth, float& outHeight) override;
    int32_t TimerWakeup() override;
    void GetState(uint32_t& ioSize, unsigned char* outData) override;
    bool SetState(uint32_t inSize, const unsigned char* inData) override;

    CVST3Loader* GetLoader() const { return mVst3Loader.get(); }
    // The frame of the open editor, or null.
    CPlugFrame* GetPlugFrame() const { return mPlugFrame; }
    const ControllerQueue& GetControllerQueue() const { return mControllerQueue; }

private:
    void FillProcessContext(const SAmbrelContext& inContext, int64_t inSampleOffset);
    // The packets of [inStart, inStart + inFrames) of the block (the last piece takes any
    // later timestamp too), at offsets relative to inStart.
    void PushInputMidiEvents(Aax::AAX_IMIDINode* inNode, uint32_t inStart, uint32_t inFrames,
                             bool inLastPiece);
    // A MIDI-caused change of this block (nothing for an id below 0), also queued for the
    // controller; the index of the parameter's queue in the block's input changes, or -1 when
    // the change found no room.
    int32_t ApplyMidiChange(int32_t inId, double inValue, int32_t inOffset);

    Meridane::Vst3Hosting::Vst3Module mModule;
    Steinberg::PClassInfo2 mClassInfo2 = {};
    bool mHasClass = false;
    std::unique_ptr<CVST3Loader> mVst3Loader;
    CPlugFrame* mPlugFrame = nullptr;
    Steinberg::IPlugView* mView = nullptr;
    ControllerQueue mControllerQueue;
};

}  // namespace Ambrel
