#pragma once
// The description a plug-in gives a host at registration: the collection, the effect and
// component descriptors and the property map of a process procedure. The host implements
// these; the wrapper's GetEffectDescriptions fills them. Procedures are handed over as plain
// function pointers of the types below.

#include "AaxTypes.h"

namespace Aax {

class AAX_IEffectParameters;
class AAX_IEffectGUI;

// The render call: an array of algorithm context pointers, from `first` to one past the last.
using AAX_CProcessProc = void (*)(void* const inInstancesBegin[], const void* inInstancesEnd);
using AAX_CCreateParametersProc = AAX_IEffectParameters* (*)();
using AAX_CCreateGUIProc = AAX_IEffectGUI* (*)();
// Any procedure, as AddProcPtr carries it.
using AAX_CProcPtr = void (*)();

class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() = default;
    virtual AAX_Result AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue) = 0;
};

class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() = default;
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex inField) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex inField) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex inField) = 0;
    virtual AAX_Result AddSampleRate(AAX_CFieldIndex inField) = 0;
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex inField, AAX_EMIDINodeType inType,
                                   const char* inName, uint32_t inChannelMask) = 0;
    virtual AAX_Result AddDataInPort(AAX_CFieldIndex inField, uint32_t inPacketSize,
                                     int32_t inPortType) = 0;
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex inField, int32_t inDataSize,
                                      uint32_t inOptions) = 0;
    virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex inField, int32_t inStemFormat,
                                        const char* inName) = 0;
    // A new property map owned by the descriptor, or null.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc inProcessProc,
                                             AAX_IPropertyMap* inProperties) = 0;
};

class AAX_IEffectDescriptor
{
public:
    virtual ~AAX_IEffectDescriptor() = default;
    // A new component descriptor owned by the effect descriptor, or null.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* inComponent) = 0;
    virtual AAX_Result AddName(const char* inName) = 0;
    virtual AAX_Result AddCategory(uint32_t inCategory) = 0;
    virtual AAX_Result AddProcPtr(AAX_CProcPtr inProc, AAX_EProcPtrID inProcID) = 0;
};

class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() = default;
    // A new effect descriptor owned by the collection, or null.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* inEffectID, AAX_IEffectDescriptor* inDescriptor) = 0;
    virtual AAX_Result SetManufacturerName(const char* inName) = 0;
    virtual AAX_Result AddPackageName(const char* inName) = 0;
    virtual AAX_Result SetPackageVersion(uint32_t inVersion) = 0;
};

}  // namespace Aax
