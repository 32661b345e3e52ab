/*
 * Keeps the pointers a host hands to an editor and turns container changes into create and delete
 * hooks.
 */
#include "AaxEffectGUI.h"

namespace Aax {

AAX_Result AAX_CEffectGUI::Initialize(AAX_IEffectParameters* inParameters)
{
    mParameters = inParameters;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* inContainer)
{
    // The old view is torn down while GetViewContainer still returns its container.
    if (mContainer != nullptr)
        DeleteViewContainer();
    mContainer = inContainer;
    if (mContainer != nullptr)
    {
        CreateViewContainer();
        CreateViewContents();
    }
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Point* /*ioSize*/) const
{
    return AAX_SUCCESS;
}

}  // namespace Aax
