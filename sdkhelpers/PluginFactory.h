#pragma once
// CPluginFactory: the class factory a plug-in module hands to hosts through GetPluginFactory.
// It implements IPluginFactory, IPluginFactory2 and IPluginFactory3 over a list of registered
// classes, each a class record and the function that creates an object of the class.
//
//   auto* factory = new CPluginFactory(factoryInfo);      // reference count 1
//   factory->registerClass(processorInfo, &MyProcessor::createInstance);
//
// Records: a class is registered with its 8-bit record (PClassInfo2); the factory answers the
// three record queries from it: getClassInfo (the first fields), getClassInfo2 (the record as
// given) and getClassInfoUnicode (its texts widened to UTF-16). A class id registered twice
// keeps its first record.
//
// Creation: createInstance(cid, iid) calls the class's create function with the context given
// at registration and asks the new object for `iid`. Results: kResultOk with *obj set;
// kInvalidArgument for a null argument; kNoInterface when the class is unknown, its create
// function returns null, or the object lacks the interface (the object is then released).
// *obj is null after every failure.
//
// Lifetime: reference counted by the VST3 rules. `gPluginFactory` is the module's process-wide
// factory: GetPluginFactory sets it, and the destructor of that factory clears it, so the next
// GetPluginFactory builds a new one.
//
// Threads: classes are registered once, before the factory is handed out; after that every
// query may come from any host thread. Reference counting is atomic.

#include "pluginterfaces/base/ipluginbase.h"

#include <vector>

namespace Steinberg {

class CPluginFactory : public IPluginFactory3
{
public:
    // Creates one object of a class; `context` is the pointer given at registration.
    using CreateFunction = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);
    virtual ~CPluginFactory();

    // Adds a class. False when the create function is null or the class id is already
    // registered (the first record stays).
    bool registerClass(const PClassInfo2& info, CreateFunction createFunction,
                       void* context = nullptr);
    bool isClassRegistered(const FUID& cid) const;
    void removeAllClasses();

    // The host context given by setHostContext (not owned by callers; the factory holds a
    // reference), or null.
    FUnknown* getHostContext() const { return mHostContext; }

    // --- IPluginFactory -------------------------------------------------------------------------
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) SMTG_OVERRIDE;
    int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) SMTG_OVERRIDE;
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) SMTG_OVERRIDE;
    // --- IPluginFactory2 ------------------------------------------------------------------------
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) SMTG_OVERRIDE;
    // --- IPluginFactory3 ------------------------------------------------------------------------
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) SMTG_OVERRIDE;
    // Holds a reference to the context (null clears it); kResultOk.
    tresult PLUGIN_API setHostContext(FUnknown* context) SMTG_OVERRIDE;

    DECLARE_FUNKNOWN_METHODS

private:
    struct ClassEntry
    {
        PClassInfo2 mInfo;
        CreateFunction mCreate;
        void* mContext;
    };

    const ClassEntry* EntryAt(int32 index) const;

    PFactoryInfo mFactoryInfo;
    std::vector<ClassEntry> mClasses;
    FUnknown* mHostContext = nullptr;
};

// The module's factory while one exists (see above). Read and written on the host's loading
// thread only.
extern CPluginFactory* gPluginFactory;

}  // namespace Steinberg
