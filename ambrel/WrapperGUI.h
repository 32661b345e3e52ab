#pragma once
// CWrapperGUI: the wrapper's GUI object. It draws nothing itself: it borrows the fake host of
// the instance's Ambrel_Parameters and lets it embed the wrapped plug-in's editor in the host's
// view container, report the editor's size and do its periodic idle work. Without a fake host
// every operation only logs.
//
// Threads: the host's user-interface thread.

#include "IFakeHost.h"

#include "ambrel/AaxStandIn/AaxEffectGUI.h"

namespace Ambrel {

class CWrapperGUI : public Aax::AAX_CEffectGUI
{
public:
    static Aax::AAX_IEffectGUI* Create();

    CWrapperGUI();
    ~CWrapperGUI() override;

    Aax::AAX_Result GetViewSize(Aax::AAX_Point* ioSize) const override;
    Aax::AAX_Result TimerWakeup() override;

protected:
    void CreateViewContainer() override;
    void CreateViewContents() override;
    void DeleteViewContainer() override;

private:
    IFakeHost* mFakeHost = nullptr;
};

}  // namespace Ambrel
