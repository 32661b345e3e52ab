#pragma once
// The GUI object of one effect instance: the host-facing face AAX_IEffectGUI, the view
// container a host gives it, and the base class AAX_CEffectGUI that effects derive from.
//
// Calling order of a host: the create procedure, Initialize with the instance's parameters
// object, SetViewContainer (the base calls CreateViewContainer, then CreateViewContents),
// GetViewSize and TimerWakeup any number of times, SetViewContainer(null) (the base calls
// DeleteViewContainer), deletion. Threads: the host's user-interface thread only.

#include "AaxEffectParameters.h"

namespace Aax {

class AAX_IViewContainer
{
public:
    virtual int32_t GetType() = 0;  // AAX_EViewContainer_Type
    // The native view: a window handle or, for X11, the window id as a pointer-sized value.
    virtual void* GetPtr() = 0;
    // The effect asks for a new size of its view.
    virtual AAX_Result SetViewSize(AAX_Point& inSize) = 0;

protected:
    ~AAX_IViewContainer() = default;
};

class AAX_IEffectGUI
{
public:
    virtual ~AAX_IEffectGUI() = default;
    virtual AAX_Result Initialize(AAX_IEffectParameters* inParameters) = 0;
    // A container to embed the view in; null takes it away.
    virtual AAX_Result SetViewContainer(AAX_IViewContainer* inContainer) = 0;
    virtual AAX_Result GetViewSize(AAX_Point* ioSize) const = 0;
    virtual AAX_Result TimerWakeup() = 0;
};

class AAX_CEffectGUI : public AAX_IEffectGUI
{
public:
    AAX_Result Initialize(AAX_IEffectParameters* inParameters) override;
    AAX_Result SetViewContainer(AAX_IViewContainer* inContainer) override;
    AAX_Result GetViewSize(AAX_Point* ioSize) const override;
    AAX_Result TimerWakeup() override { return AAX_SUCCESS; }

protected:
    virtual void CreateViewContainer() {}
    virtual void CreateViewContents() {}
    virtual void DeleteViewContainer() {}

    AAX_IEffectParameters* GetEffectParameters() const { return mParameters; }
    AAX_IViewContainer* GetViewContainer() const { return mContainer; }

private:
    AAX_IEffectParameters* mParameters = nullptr;
    AAX_IViewContainer* mContainer = nullptr;
};

}  // namespace Aax
