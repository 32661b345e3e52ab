#pragma once
// What a host gives an effect's parameters object: the controller (sample rate, packets of
// data-in ports) and the automation delegate (set-value, touch and release requests). The host
// implements both.

#include "AaxTypes.h"

namespace Aax {

class AAX_IController
{
public:
    virtual AAX_Result GetSampleRate(float* outSampleRate) const = 0;
    // A packet for the data-in port at that context field; the host hands the latest one to
    // the next render call.
    virtual AAX_Result PostPacket(AAX_CFieldIndex inField, const void* inData, uint32_t inSize) = 0;

protected:
    ~AAX_IController() = default;
};

class AAX_IAutomationDelegate
{
public:
    // A value the effect wants a parameter to take; the host answers with
    // UpdateParameterNormalizedValue (on its own schedule).
    virtual AAX_Result PostSetValueRequest(AAX_CParamID inID, double inNormalizedValue) = 0;
    virtual AAX_Result PostTouchRequest(AAX_CParamID inID) = 0;
    virtual AAX_Result PostReleaseRequest(AAX_CParamID inID) = 0;

protected:
    ~AAX_IAutomationDelegate() = default;
};

}  // namespace Aax
