#pragma once
// AudioEffectX: the plug-in side of one VST2 effect instance. It owns the effect record that
// the host holds, turns the record's C entry points into calls of this object's virtual
// operations, and offers the host callback's common requests.
//
// A derived class fills the record's figures (channels, parameters, flags, ids) through the
// setters, then overrides the operations it supports; every default below answers as a plug-in
// without that feature would (0, nothing written). The host owns the object through its
// record: the `effClose` opcode deletes it.
//
// No exception leaves the record's entry points: a throwing operation answers 0 (a block
// answers silence).
//
// Threads: the host calls the dispatcher from its message thread, except the opcodes it
// sends around the block (effProcessEvents, effStartProcess/effStopProcess) and the process
// entries, which come from its audio thread; setParameter/getParameter may come from any
// thread. This class adds no locking of its own.

#include "sdkhelpers/Vst2Types.h"

#include <cstdint>

namespace Vst2 {

class AudioEffectX
{
public:
    AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffectX() = default;
    AudioEffectX(const AudioEffectX&) = delete;
    AudioEffectX& operator=(const AudioEffectX&) = delete;

    // The record handed to the host.
    AEffect* getAeffect() { return &mRecord; }
    audioMasterCallback getAudioMaster() const { return mAudioMaster; }

    // The object behind a record made by this class, or null for any other record.
    static AudioEffectX* FromRecord(AEffect* effect);

    // --- Host callback requests -----------------------------------------------------------------
    // A raw call; 0 without a callback.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const;
    // The host's VST version (audioMasterVersion); 0 without an answer.
    intptr_t getMasterVersion() const;
    // The host's answer to a capability text (audioMasterCanDo): 1 yes, -1 no, 0 unknown.
    intptr_t canHostDo(const char* text) const;
    // The host's product name, empty when it gives none.
    bool getHostProductString(char* text) const;  // text: kVstMaxProductStrLen bytes
    bool beginEdit(int32_t index) const;
    bool endEdit(int32_t index) const;
    // Tells the host a parameter changed from the plug-in side (audioMasterAutomate).
    void setParameterAutomated(int32_t index, float value) const;
    // The host's time information with at least the fields of `filter`, or null.
    VstTimeInfo* getTimeInfo(int32_t filter) const;
    bool ioChanged() const;
    bool updateDisplay() const;
    bool sizeWindow(int32_t width, int32_t height) const;

    // --- Record figures -------------------------------------------------------------------------
    void setUniqueID(int32_t id) { mRecord.uniqueID = id; }
    void setVersion(int32_t version) { mRecord.version = version; }
    void setNumInputs(int32_t channels) { mRecord.numInputs = channels; }
    void setNumOutputs(int32_t channels) { mRecord.numOutputs = channels; }
    void setNumParams(int32_t count) { mRecord.numParams = count; }
    void setNumPrograms(int32_t count) { mRecord.numPrograms = count; }
    void setInitialDelay(int32_t samples) { mRecord.initialDelay = samples; }
    void setFlag(int32_t flag, bool on);
    bool hasFlag(int32_t flag) const { return (mRecord.flags & flag) != 0; }

    // --- Operations the host reaches through the record -----------------------------------------
    // The dispatcher: maps each opcode to the operations below; unknown opcodes answer 0.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void setSampleRate(float /*sampleRate*/) {}
    virtual void setBlockSize(int32_t /*blockSize*/) {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void startProcess() {}
    virtual void stopProcess() {}
    virtual bool setProcessPrecision(int32_t precision)
    {
        return precision == kVstProcessPrecision32;
    }

    virtual void processReplacing(float** /*inputs*/, float** /*outputs*/, int32_t /*frames*/) {}
    // Accumulating process of old hosts: the default renders through processReplacing and adds
    // the result to what the outputs hold. Audio thread.
    virtual void process(float** inputs, float** outputs, int32_t frames);
    virtual intptr_t processEvents(VstEvents* /*events*/) { return 0; }

    virtual void setParameter(int32_t /*index*/, float /*value*/) {}
    virtual float getParameter(int32_t /*index*/) { return 0.0f; }
    // Each writes a zero-terminated text into the host's buffer (sizes in Vst2Types.h).
    virtual void getParameterName(int32_t /*index*/, char* text) { text[0] = 0; }
    virtual void getParameterLabel(int32_t /*index*/, char* text) { text[0] = 0; }
    virtual void getParameterDisplay(int32_t /*index*/, char* text) { text[0] = 0; }
    virtual bool canParameterBeAutomated(int32_t /*index*/) { return true; }
    // `text` null asks whether texts are understood at all.
    virtual bool string2parameter(int32_t /*index*/, const char* /*text*/) { return false; }

    virtual void setProgram(int32_t /*program*/) {}
    virtual int32_t getProgram() { return 0; }
    virtual void setProgramName(const char* /*name*/) {}
    virtual void getProgramName(char* name) { name[0] = 0; }
    virtual bool getProgramNameIndexed(int32_t /*category*/, int32_t /*index*/, char* /*name*/)
    {
        return false;
    }

    // The state as one block owned by the effect until the next call; its size, 0 on failure.
    virtual int32_t getChunk(void** data, bool /*isPreset*/)
    {
        *data = nullptr;
        return 0;
    }
    virtual int32_t setChunk(void* /*data*/, int32_t /*size*/, bool /*isPreset*/) { return 0; }

    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual int32_t getPlugCategory() { return kPlugCategUnknown; }
    virtual intptr_t canDo(const char* /*text*/) { return kCanDoDontKnow; }
    virtual intptr_t vendorSpecific(int32_t /*index*/, intptr_t /*value*/, void* /*ptr*/,
                                    float /*opt*/)
    {
        return 0;
    }
    virtual int32_t getTailSize() { return 0; }
    virtual int32_t getNumMidiInputChannels() { return 0; }
    virtual int32_t getNumMidiOutputChannels() { return 0; }
    virtual bool setBypass(bool /*on*/) { return false; }

    virtual bool getEditorRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    virtual bool openEditor(void* /*parent*/) { return false; }
    virtual void closeEditor() {}
    virtual void idleEditor() {}

private:
    static intptr_t DispatcherEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                    void* ptr, float opt);
    static void ProcessEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void ProcessReplacingEntry(AEffect* effect, float** inputs, float** outputs,
                                      int32_t frames);
    static void SetParameterEntry(AEffect* effect, int32_t index, float value);
    static float GetParameterEntry(AEffect* effect, int32_t index);

    AEffect mRecord;
    audioMasterCallback mAudioMaster;
};

}  // namespace Vst2
