#pragma once
// The link between the plug-in and our own stand-alone application (Tarnix3), besides VST3.
//
// The application implements IStandaloneHost. After loading the plug-in it finds, by run-time
// type casts, StandaloneHostNotifier on the edit controller and on the editor view (to hand
// them its IStandaloneHost*) and IStandaloneHostListener on the controller (to tell it what
// the user chose in the application).
//
// The two sides are separate modules: every argument that crosses the boundary is a plain C
// type. Texts travel as zero-terminated UTF-8 (`const char*` passed as the void* argument),
// valid only during the call; the receiver copies what it keeps.
//
// Threads: the application's message thread, which is also the plug-in's.
// Ownership: nobody owns the other side; the application clears the host pointer
// (ClearStandaloneHost) before it unloads, and a request made without a host is dropped.

#include <cstdint>

namespace Meridane {
namespace JuceMeridaneLib {

// Requests of the plug-in to the application (IStandaloneHost::OnPluginRequest).
enum StandaloneRequest : int32_t
{
    kRequestOpenAudioMidiSettings = 0,  // argument: none (null)
    kRequestEnableMidiInput = 1,        // argument: const char*, the MIDI input's name
    // The editor's scale changed (or the host was just set): argument const float*, the
    // editor's width in physical pixels over its width at the skin's first (1x) size. The
    // application's own windows over the editor follow it.
    kRequestEditorScale = 2,
};

// Notifications of the application to the plug-in
// (IStandaloneHostListener::OnStandaloneHostNotification).
enum StandaloneNotification : int32_t
{
    kNotifyMidiInputInUse = 0,  // argument: const char*, the MIDI input's name
};

class IStandaloneHost
{
public:
    virtual ~IStandaloneHost() = default;
    // kind: a StandaloneRequest; the result is the application's (0 when handled).
    virtual int32_t OnPluginRequest(int32_t inKind, void* inArgument) = 0;
};

class IStandaloneHostListener
{
public:
    virtual ~IStandaloneHostListener() = default;
    // kind: a StandaloneNotification; unknown kinds are ignored.
    virtual void OnStandaloneHostNotification(int32_t inKind, void* inArgument) = 0;
};

// Keeps the application's pointer and sends it requests; a base of the controller and of the
// editor view.
class StandaloneHostNotifier
{
public:
    virtual ~StandaloneHostNotifier() = default;

    virtual void SetStandaloneHost(IStandaloneHost* inHost) { mStandaloneHost = inHost; }
    virtual void ClearStandaloneHost() { mStandaloneHost = nullptr; }
    // Calls the host when one is stored; otherwise the request is dropped.
    virtual void SendRequestToHost(int32_t inKind, void* inArgument)
    {
        if (mStandaloneHost != nullptr)
            mStandaloneHost->OnPluginRequest(inKind, inArgument);
    }

    IStandaloneHost* GetStandaloneHost() const { return mStandaloneHost; }

protected:
    IStandaloneHost* mStandaloneHost = nullptr;  // not owned
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
