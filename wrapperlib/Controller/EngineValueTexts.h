#pragma once
// EngineValueTexts: the value texts of host-visible parameters as the engine formats them, for
// the edit controller, which has no engine of its own.
//
// It loads the slot's engine library privately (the processor component loads the same file
// for its own engine; the system shares the code) and keeps one engine processor that never
// renders. A text is asked for through the engine's tooltip protocol: the engine formats the
// text of a parameter after every change of it, and on demand when its tooltip-update
// parameter is set to the parameter's engine id; the text is read back as the data of its
// tooltip-text parameter.
//
// Texts of some parameters depend on others (an oscillator's coarse and fine tune, a time and
// its tempo sync). Before each text the private engine is brought in step with the owner's
// current host-visible values (only the values that changed since the last text are sent).
//
// The engine leaves the previous text in place for a parameter without a text. To tell "no
// text" from "the same text", two reference parameters with different texts are found at
// start-up; before a text the tooltip shows the first one's, and when the parameter's text
// equals it the check is repeated with the second one.
//
// Typed texts: the first number of the typed text is searched among the numbers the engine
// shows for the parameter (FindValueForNumber).
//
// Discrete parameters are left to the item texts (GetValueText gives false for them).
//
// Threads: message thread (the host asks for texts on its UI thread); a mutex keeps two
// callers apart anyway. Ownership: the handler and its processor go before the factory, the
// factory before the library.

#include "wrapperlib/Controller/ParamValueTexts.h"
#include "wrapperlib/Params/ParameterDescriptor.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Meridane {

class SharedLibrary;

namespace Processor {
class IProcessorFactory;
}

namespace WrapperLib {

class IParametersModifier;
class PlugInHandler;

class EngineValueTexts : public IParamValueTexts
{
public:
    // The engine's names of its tooltip parameters.
    static constexpr const char* kTooltipTextParamName = "TOOLTIP_TEXT";
    static constexpr const char* kTooltipUpdateParamName = "TOOLTIP_UPDATE";

    // Loads the engine library of the main processor (found in the resources folders),
    // initialises a processor and binds the slot's host-visible parameters by their engine
    // names. Null (logged, category "process") when the library, the engine or its tooltip
    // parameters are missing. The owner's values are read through inOwner, which must outlive
    // the result.
    static std::unique_ptr<EngineValueTexts> Open(IParametersModifier& inOwner, uint32_t inSlot);
    // A source that calls Open at its first text request (either call), so that an instance
    // whose host never asks for a text carries no second engine: its voices, tables and delay
    // lines are megabytes. When Open gives null, it is not tried again and every call gives
    // false (the caller's own forms are then shown). Threads: as Open's result; the first
    // request opens under a mutex.
    static std::unique_ptr<IParamValueTexts> OpenOnFirstUse(IParametersModifier& inOwner,
                                                            uint32_t inSlot);

    ~EngineValueTexts() override;
    EngineValueTexts(const EngineValueTexts&) = delete;
    EngineValueTexts& operator=(const EngineValueTexts&) = delete;

    bool GetValueText(ParamID inId, const ParameterDescriptor& inDescriptor, float inNormalized,
                      std::string& outText) override;
    bool GetValueFromText(ParamID inId, const ParameterDescriptor& inDescriptor,
                          const std::string& inText, float& outNormalized) override;

    // Number of host-visible parameters bound to an engine parameter.
    std::size_t GetBoundCount() const { return mEntries.size(); }

private:
    // One bound parameter: its descriptor, with the engine id filled in.
    struct Entry
    {
        ParamID mId = 0;
        ParameterDescriptor mDescriptor;
        float mSent = -1.0f;  // the value last sent to the engine; -1: none yet
    };

    EngineValueTexts(IParametersModifier& inOwner, uint32_t inSlot);
    bool Start();
    Entry* FindEntry(ParamID inId);
    // Sends the owner's value of every bound parameter that changed since it was last sent.
    void CatchUp();
    bool SendValue(Entry& ioEntry, float inValue);
    // The engine's text of an entry at a value; the engine then holds that value (mSent).
    std::string TextAt(Entry& ioEntry, float inValue);
    std::string FormatCurrent(const Entry& inEntry);
    std::string ReadTooltip();
    void FindReferences();

    IParametersModifier& mOwner;
    uint32_t mSlot;
    std::mutex mMutex;
    std::unique_ptr<SharedLibrary> mLibrary;
    std::unique_ptr<Processor::IProcessorFactory> mFactory;
    std::unique_ptr<PlugInHandler> mHandler;
    int32_t mTooltipTextId = -1;
    int32_t mTooltipUpdateId = -1;
    std::vector<Entry> mEntries;
    // Positions in mEntries of the two reference parameters; -1 when not found.
    int mFirstReference = -1;
    int mSecondReference = -1;
};

}  // namespace WrapperLib
}  // namespace Meridane
