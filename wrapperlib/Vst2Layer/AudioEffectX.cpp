/*
 * Bridges the C record that a VST2 host holds and the virtual operations of a C++ object. The host
 * calls a function pointer in the record; the static entry behind it finds the object with
 * FromRecord, calls the matching operation inside a try block and turns an exception into a
 * neutral result. Opcode requests go through dispatcher, while audio blocks and parameter values
 * have entries of their own. In the other direction, callHost sends requests through the host
 * callback, with the record telling the host which effect is asking.
 */
#include "wrapperlib/Vst2Layer/AudioEffectX.h"

#include <cstring>

namespace Vst2 {

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : mAudioMaster(audioMaster)
{
    // Figures not set below start at zero: no flags, no unique id, no initial delay. setFlag
    // relies on this, since it changes single bits of the existing value.
    std::memset(&mRecord, 0, sizeof(mRecord));
    mRecord.magic = kEffectMagic;
    mRecord.dispatcher = &DispatcherEntry;
    mRecord.process = &ProcessEntry;
    mRecord.setParameter = &SetParameterEntry;
    mRecord.getParameter = &GetParameterEntry;
    mRecord.processReplacing = &ProcessReplacingEntry;
    // Null offers the host no 64-bit block entry, in line with the default setProcessPrecision,
    // which accepts 32-bit only.
    mRecord.processDoubleReplacing = nullptr;
    mRecord.numPrograms = numPrograms;
    mRecord.numParams = numParams;
    mRecord.numInputs = 0;
    mRecord.numOutputs = 2;
    mRecord.ioRatio = 1.0f;
    // Stored as an AudioEffectX pointer, the type FromRecord casts back to. With a derived class
    // that has several bases, storing another pointer type here could give a different address and
    // break that cast.
    mRecord.object = this;
    mRecord.version = 1;
}

AudioEffectX* AudioEffectX::FromRecord(AEffect* effect)
{
    // Other effects carry the same magic number, so the dispatcher address is what proves that
    // `object` points to this class. Replacing the dispatcher pointer in a record would make each
    // entry point ignore it.
    if (effect == nullptr || effect->magic != kEffectMagic ||
        effect->dispatcher != &DispatcherEntry)
        return nullptr;
    return static_cast<AudioEffectX*>(effect->object);
}

void AudioEffectX::setFlag(int32_t flag, bool on)
{
    if (on)
        mRecord.flags |= flag;
    else
        mRecord.flags &= ~flag;
}

// --- Host requests ------------------------------------------------------------------------------

intptr_t AudioEffectX::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt) const
{
    if (mAudioMaster == nullptr)
        return 0;
    // The C callback takes a mutable record, so this const method has to cast the const away.
    return mAudioMaster(const_cast<AEffect*>(&mRecord), opcode, index, value, ptr, opt);
}

intptr_t AudioEffectX::getMasterVersion() const
{
    return callHost(audioMasterVersion);
}

intptr_t AudioEffectX::canHostDo(const char* text) const
{
    return callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text));
}

bool AudioEffectX::getHostProductString(char* text) const
{
    // Emptied first, so a host that writes nothing leaves an empty string; the last byte is forced
    // to zero afterwards in case the host filled the whole buffer. Success needs both a nonzero
    // answer and some text.
    text[0] = 0;
    const bool answered = callHost(audioMasterGetProductString, 0, 0, text) != 0;
    text[kVstMaxProductStrLen - 1] = 0;
    return answered && text[0] != 0;
}

bool AudioEffectX::beginEdit(int32_t index) const
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32_t index) const
{
    return callHost(audioMasterEndEdit, index) != 0;
}

void AudioEffectX::setParameterAutomated(int32_t index, float value) const
{
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter) const
{
    // The answer is an address carried in the integer result, so 0 becomes a null pointer that
    // callers must test for. The wanted fields travel in the value argument.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::ioChanged() const
{
    return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::updateDisplay() const
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::sizeWindow(int32_t width, int32_t height) const
{
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

// --- Operations ---------------------------------------------------------------------------------

void AudioEffectX::process(float** inputs, float** outputs, int32_t frames)
{
    // Old hosts expect the effect to add to what is already in the outputs. Rendered in short
    // slices into a fixed stack buffer, so nothing allocates on the audio thread.
    constexpr int32_t kSlice = 64;
    constexpr int32_t kMaxChannels = 16;
    const int32_t channels = mRecord.numOutputs;
    if (channels <= 0 || channels > kMaxChannels)
    {
        processReplacing(inputs, outputs, frames);
        return;
    }
    float scratch[kMaxChannels][kSlice];
    float* scratchPointers[kMaxChannels];
    float* inputSlices[kMaxChannels];
    for (int32_t c = 0; c < channels; ++c)
        scratchPointers[c] = scratch[c];
    const int32_t inputChannels =
        mRecord.numInputs > kMaxChannels ? kMaxChannels : mRecord.numInputs;
    for (int32_t start = 0; start < frames; start += kSlice)
    {
        // The last slice takes the remainder: 150 frames run as 64, 64 and 22.
        const int32_t count = frames - start < kSlice ? frames - start : kSlice;
        for (int32_t c = 0; c < inputChannels; ++c)
            inputSlices[c] = inputs[c] + start;
        processReplacing(inputSlices, scratchPointers, count);
        // Each slice is rendered from scratch frame 0, but belongs at `start` in the host's block,
        // hence the two different indices.
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < count; ++i)
                outputs[c][start + i] += scratch[c][i];
    }
}

// The meaning of index, value, ptr and opt depends on the opcode, and each case unpacks what its
// operation needs. Overrides that receive text, chunk, rectangle or event pointers can rely on
// them being non-null, except string2parameter; openEditor and vendorSpecific also get ptr just as
// the host sent it.
intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt)
{
    char* text = static_cast<char*>(ptr);
    switch (opcode)
    {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        // The record is a member of this object, so it disappears here too. Nothing after this
        // line may touch a member, and the host must not use the record again.
        delete this;
        return 1;
    case effSetProgram:
        setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text != nullptr)
            setProgramName(text);
        return 0;
    case effGetProgramName:
        if (text != nullptr)
            getProgramName(text);
        return 0;
    case effGetParamLabel:
        if (text != nullptr)
            getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        if (text != nullptr)
            getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        if (text != nullptr)
            getParameterName(index, text);
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case effMainsChanged:
        if (value != 0)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        if (ptr == nullptr)
            return 0;
        return getEditorRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return openEditor(ptr) ? 1 : 0;
    case effEditClose:
        closeEditor();
        return 0;
    case effEditIdle:
        idleEditor();
        return 0;
    case effGetChunk:
        if (ptr == nullptr)
            return 0;
        // A nonzero index asks for a single program, zero for the whole bank; effSetChunk reads it
        // the same way.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        // The size arrives pointer-wide but setChunk takes an int32_t. Without the upper limit,
        // 0x100000001 would be cut to 1.
        if (ptr == nullptr || value <= 0 || value > INT32_MAX)
            return 0;
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    case effProcessEvents:
        return ptr != nullptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        return string2parameter(index, text) ? 1 : 0;
    case effGetProgramNameIndexed:
        // The category comes in value and the program number in index, so the arguments swap
        // places on the way to the operation.
        return text != nullptr && getProgramNameIndexed(static_cast<int32_t>(value), index, text)
                   ? 1
                   : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        return text != nullptr && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
        return text != nullptr && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text != nullptr && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        return text != nullptr ? canDo(text) : kCanDoDontKnow;
    case effGetTailSize:
        return getTailSize();
    case effGetVstVersion:
        return kVstVersion;
    case effStartProcess:
        startProcess();
        return 0;
    case effStopProcess:
        stopProcess();
        return 0;
    case effSetProcessPrecision:
        return setProcessPrecision(static_cast<int32_t>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    default:
        return 0;
    }
}

// --- C entry points -----------------------------------------------------------------------------
// The host is C: nothing may unwind into it. A failed call answers 0, or silence for a block.

intptr_t AudioEffectX::DispatcherEntry(AEffect* effect, int32_t opcode, int32_t index,
                                       intptr_t value, void* ptr, float opt)
{
    AudioEffectX* self = FromRecord(effect);
    if (self == nullptr)
        return 0;
    try
    {
        // After effClose the object no longer exists, so the result is returned without using
        // `self` again.
        return self->dispatcher(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        return 0;
    }
}

namespace {

// Runs inside a catch handler, so it sticks to plain memory writes, which cannot throw. The
// channel count comes from the record, and null channels are skipped.
void SilenceOutputs(AEffect* effect, float** outputs, int32_t frames)
{
    if (outputs == nullptr || frames <= 0)
        return;
    for (int32_t c = 0; c < effect->numOutputs; ++c)
        if (outputs[c] != nullptr)
            std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(frames));
}

}  // namespace

void AudioEffectX::ProcessEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    AudioEffectX* self = FromRecord(effect);
    if (self == nullptr)
        return;
    try
    {
        // If a later slice throws, the slices already added remain in the outputs.
        self->process(inputs, outputs, frames);
    }
    catch (...)
    {
        // Accumulating: what the outputs hold stays.
    }
}

void AudioEffectX::ProcessReplacingEntry(AEffect* effect, float** inputs, float** outputs,
                                         int32_t frames)
{
    AudioEffectX* self = FromRecord(effect);
    if (self == nullptr)
        return;
    try
    {
        self->processReplacing(inputs, outputs, frames);
    }
    catch (...)
    {
        SilenceOutputs(effect, outputs, frames);
    }
}

void AudioEffectX::SetParameterEntry(AEffect* effect, int32_t index, float value)
{
    AudioEffectX* self = FromRecord(effect);
    if (self == nullptr)
        return;
    try
    {
        // There is no result to report a failure with, so an exception simply ends the call.
        self->setParameter(index, value);
    }
    catch (...)
    {
    }
}

float AudioEffectX::GetParameterEntry(AEffect* effect, int32_t index)
{
    AudioEffectX* self = FromRecord(effect);
    if (self == nullptr)
        return 0.0f;
    try
    {
        return self->getParameter(index);
    }
    catch (...)
    {
        return 0.0f;
    }
}

}  // namespace Vst2
