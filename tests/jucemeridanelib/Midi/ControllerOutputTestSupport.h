#pragma once
// Doubles for the controller output tests: the machine's MIDI outputs as a recording fake, the
// edit controller's parameters as a name table with listener lists, and the bytes of messages
// as hexadecimal text for readable comparisons.

#include "jucemeridanelib/Midi/IControllerOutputParams.h"
#include "jucemeridanelib/Midi/IMidiOutputPort.h"
#include "jucemeridanelib/Midi/SysExMessage.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace TarnixTest {

using Meridane::JuceMeridaneLib::ControllerParamValue;
using Meridane::JuceMeridaneLib::IControllerOutputParams;
using Meridane::JuceMeridaneLib::IControllerParamListener;
using Meridane::JuceMeridaneLib::IMidiOutputDevices;
using Meridane::JuceMeridaneLib::IMidiOutputPort;
using Meridane::JuceMeridaneLib::SysExMessage;

// "f0 00 3d 5a ..." without the trailing blank.
inline std::string Hex(const uint8_t* data, std::size_t size)
{
    std::string text = Meridane::JuceMeridaneLib::MidiMessageToHex(data, size);
    if (!text.empty())
        text.pop_back();
    return text;
}

inline std::string Hex(const SysExMessage& message)
{
    return Hex(message.GetRawData(), message.GetRawDataSize());
}

// A fixed list of output devices. Every port it opens writes what it sends, and its opening and
// closing, into the shared journal, so the test reads one ordered record of the whole exchange.
class RecordingMidiOutputDevices : public IMidiOutputDevices
{
public:
    struct Journal
    {
        // "open <device>", "close <device>", or "<device>: <message bytes>".
        std::vector<std::string> mEvents;
        // The message bytes alone, in order.
        std::vector<std::string> mSent;
    };

    explicit RecordingMidiOutputDevices(std::vector<std::string> names) : mNames(std::move(names))
    {
    }

    std::vector<std::string> GetOutputDeviceNames() override { return mNames; }

    std::unique_ptr<IMidiOutputPort> OpenOutputDevice(std::size_t index) override
    {
        if (index >= mNames.size() ||
            std::count(mRefused.begin(), mRefused.end(), mNames[index]) > 0)
            return nullptr;
        mJournal->mEvents.push_back("open " + mNames[index]);
        return std::make_unique<Port>(mNames[index], mJournal);
    }

    // Devices that fail to open.
    void Refuse(const std::string& name) { mRefused.push_back(name); }

    const Journal& Record() const { return *mJournal; }
    void Clear()
    {
        mJournal->mEvents.clear();
        mJournal->mSent.clear();
    }

private:
    class Port : public IMidiOutputPort
    {
    public:
        Port(std::string name, std::shared_ptr<Journal> journal)
            : mName(std::move(name)), mJournal(std::move(journal))
        {
        }
        ~Port() override { mJournal->mEvents.push_back("close " + mName); }

        void SendMessageNow(const uint8_t* data, std::size_t size) override
        {
            mJournal->mSent.push_back(Hex(data, size));
            mJournal->mEvents.push_back(mName + ": " + mJournal->mSent.back());
        }

    private:
        std::string mName;
        std::shared_ptr<Journal> mJournal;
    };

    std::vector<std::string> mNames;
    std::vector<std::string> mRefused;
    std::shared_ptr<Journal> mJournal = std::make_shared<Journal>();
};

// The edit controller's parameters as the output manager sees them: a name table and, per id,
// the registered listeners, with Change() playing the controller's notification.
class FakeControllerParams : public IControllerOutputParams
{
public:
    explicit FakeControllerParams(std::map<std::string, uint32_t> names) : mNames(std::move(names))
    {
    }

    bool GetParamIndexByName(const std::string& name, uint32_t& index) const override
    {
        const auto found = mNames.find(name);
        if (found == mNames.end())
            return false;
        index = found->second;
        return true;
    }
    void AddParamListener(uint32_t paramId, IControllerParamListener* listener) override
    {
        mCalls.push_back("add " + std::to_string(paramId));
        mListeners[paramId].push_back(listener);
    }
    void RemoveParamListener(uint32_t paramId, IControllerParamListener* listener) override
    {
        mCalls.push_back("remove " + std::to_string(paramId));
        std::vector<IControllerParamListener*>& list = mListeners[paramId];
        list.erase(std::remove(list.begin(), list.end(), listener), list.end());
    }

    void Change(uint32_t paramId, float value, int sender)
    {
        for (IControllerParamListener* listener : mListeners[paramId])
            listener->OnParamChanged(paramId, ControllerParamValue::FromFloat(value), sender);
    }
    void ChangeText(uint32_t paramId, const std::string& text, int sender)
    {
        for (IControllerParamListener* listener : mListeners[paramId])
            listener->OnParamChanged(paramId,
                                     ControllerParamValue::FromData(text.data(), text.size()),
                                     sender);
    }

    std::vector<std::string> mCalls;

private:
    std::map<std::string, uint32_t> mNames;
    std::map<uint32_t, std::vector<IControllerParamListener*>> mListeners;
};

// A description file around `body` (the elements inside rootnode).
inline std::string ControllersFile(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n" + body + "</rootnode>\n";
}

}  // namespace TarnixTest
