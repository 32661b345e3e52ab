/*
 * Serves a plug-in library's class list to the host and creates instances from it. Registration
 * stores the class description with a create function and its context; the info queries copy from
 * that entry by index, while createInstance looks it up by class id and asks the new object for
 * the wanted interface. Registration refuses duplicate ids, so a lookup has at most one match. The
 * list has no lock, so registering must not overlap with host calls.
 */
#include "sdkhelpers/PluginFactory.h"

#include <cstring>

namespace Steinberg {

CPluginFactory* gPluginFactory = nullptr;

CPluginFactory::CPluginFactory(const PFactoryInfo& info)
    : mFactoryInfo(info){FUNKNOWN_CTOR}

      // The global is cleared only if it still points here, so destroying one factory does not
      // drop another. Passing null to setHostContext gives back the reference held on the host's
      // context.
      CPluginFactory::~CPluginFactory()
{
    if (gPluginFactory == this)
        gPluginFactory = nullptr;
    setHostContext(nullptr);
    FUNKNOWN_DTOR
}

IMPLEMENT_REFCOUNT(CPluginFactory)

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID queriedIid, void** obj)
{
    QUERY_INTERFACE(queriedIid, obj, FUnknown::iid, IPluginFactory)
    QUERY_INTERFACE(queriedIid, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE(queriedIid, obj, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE(queriedIid, obj, IPluginFactory3::iid, IPluginFactory3)
    *obj = nullptr;
    return kNoInterface;
}

bool CPluginFactory::registerClass(const PClassInfo2& info, CreateFunction createFunction,
                                   void* context)
{
    if (createFunction == nullptr || isClassRegistered(FUID::fromTUID(info.cid)))
        return false;
    mClasses.push_back({info, createFunction, context});
    return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    for (const ClassEntry& entry : mClasses)
        if (FUID::fromTUID(entry.mInfo.cid) == cid)
            return true;
    return false;
}

void CPluginFactory::removeAllClasses()
{
    mClasses.clear();
}

// The pointer is into the vector, so a later registerClass or removeAllClasses may invalidate it.
const CPluginFactory::ClassEntry* CPluginFactory::EntryAt(int32 index) const
{
    if (index < 0 || index >= static_cast<int32>(mClasses.size()))
        return nullptr;
    return &mClasses[static_cast<size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    *info = mFactoryInfo;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return static_cast<int32>(mClasses.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const ClassEntry* entry = EntryAt(index);
    if (info == nullptr || entry == nullptr)
        return kInvalidArgument;
    *info = PClassInfo();
    // The older struct has room for only these four fields, so they are picked out one by one; the
    // id is 16 raw bytes without a terminator.
    std::memcpy(info->cid, entry->mInfo.cid, sizeof(TUID));
    info->cardinality = entry->mInfo.cardinality;
    std::memcpy(info->category, entry->mInfo.category, sizeof(info->category));
    std::memcpy(info->name, entry->mInfo.name, sizeof(info->name));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const ClassEntry* entry = EntryAt(index);
    if (info == nullptr || entry == nullptr)
        return kInvalidArgument;
    *info = entry->mInfo;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    const ClassEntry* entry = EntryAt(index);
    if (info == nullptr || entry == nullptr)
        return kInvalidArgument;
    *info = PClassInfoW();
    info->fromAscii(entry->mInfo);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString queriedIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || queriedIid == nullptr)
        return kInvalidArgument;
    // Despite its string type, cid is read as the 16 raw bytes of a TUID, not as text.
    const FUID classId = FUID::fromTUID(reinterpret_cast<const int8*>(cid));
    for (const ClassEntry& entry : mClasses)
    {
        if (FUID::fromTUID(entry.mInfo.cid) != classId)
            continue;
        // The create function must return an object that already carries one reference for the
        // caller, since that reference is released below.
        FUnknown* instance = entry.mCreate(entry.mContext);
        if (instance == nullptr)
            return kNoInterface;
        const tresult result =
            instance->queryInterface(reinterpret_cast<const int8*>(queriedIid), obj);
        // The create function's reference is given up; a found interface holds its own.
        instance->release();
        if (result != kResultOk)
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context)
{
    // Added before the old one is released: if the same context is set again and ours is its last
    // reference, releasing first would delete it.
    if (context != nullptr)
        context->addRef();
    if (mHostContext != nullptr)
        mHostContext->release();
    mHostContext = context;
    return kResultOk;
}

}  // namespace Steinberg
