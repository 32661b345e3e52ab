#pragma once
// The seven entry points a host looks up in an AAX-style plug-in library. Only registration
// does work: ACFRegisterPlugin hands the host's collection to the plug-in's
// GetEffectDescriptions and passes its result back unchanged; the others answer success (or,
// for the class factory, that there is none).

#include "AaxDescription.h"

#define AAX_ACF_EXPORT extern "C" __attribute__((visibility("default")))

// Defined by the plug-in.
Aax::AAX_Result GetEffectDescriptions(Aax::AAX_ICollection* outCollection);

AAX_ACF_EXPORT Aax::AAX_Result ACFRegisterPlugin(Aax::AAX_ICollection* inHostCollection);
AAX_ACF_EXPORT Aax::AAX_Result ACFRegisterComponent(void* inHost, void* inComponent);
AAX_ACF_EXPORT Aax::AAX_Result ACFGetClassFactory(void* inHost, const void* inClassId,
                                                  const void* inInterfaceId, void** outFactory);
AAX_ACF_EXPORT Aax::AAX_Result ACFCanUnloadNow(void* inHost);
AAX_ACF_EXPORT Aax::AAX_Result ACFStartup(void* inHost);
AAX_ACF_EXPORT Aax::AAX_Result ACFShutdown(void* inHost);
AAX_ACF_EXPORT Aax::AAX_Result ACFGetSDKVersion(uint64_t* outVersion);
