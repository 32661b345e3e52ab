/*
 * Fills the fixed-width records that describe the factory and its two classes to a host. Each
 * getter builds its record in a function-local static on the first call, which C++ makes
 * thread-safe, and returns the same object from then on. Text goes in through CopyRecordText, so
 * no text field keeps stray bytes.
 */
#include "wrapperlib/VST3/PluginFactoryRecords.h"

#include "wrapperlib/Constants/PluginClassIds.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <cstring>

using Steinberg::PClassInfo;
using Steinberg::PClassInfo2;
using Steinberg::PFactoryInfo;

namespace Meridane {
namespace WrapperLib {

// Stops the build if the hexadecimal id and the four characters drift apart: T, R, X and 3 are
// 0x54, 0x52, 0x58 and 0x33.
static_assert(kVst2UniqueId == static_cast<int32_t>(MakeFourCharWord("TRX3")), "VST2 unique id");

namespace {

PClassInfo2 MakeClassRecord(const Steinberg::FUID& cid, const char* category, uint32_t flags,
                            const char* subCategories)
{
    PClassInfo2 info;
    cid.toTUID(info.cid);
    info.cardinality = PClassInfo::kManyInstances;
    CopyRecordText(info.category, sizeof(info.category), category);
    CopyRecordText(info.name, sizeof(info.name), kPluginName);
    info.classFlags = flags;
    CopyRecordText(info.subCategories, sizeof(info.subCategories), subCategories);
    CopyRecordText(info.vendor, sizeof(info.vendor), "");
    CopyRecordText(info.version, sizeof(info.version), kPluginVersion);
    CopyRecordText(info.sdkVersion, sizeof(info.sdkVersion), kPluginSdkVersion);
    return info;
}

}  // namespace

void CopyRecordText(char* field, size_t width, const char* text)
{
    // With a width of 0, width - 1 below would wrap round to the largest size_t.
    if (width == 0)
        return;
    std::memset(field, 0, width);
    // At most width - 1 characters go over the zeros, so "Tarnix3" in a field of 4 becomes "Tar"
    // and a terminator. A null text leaves the field all zero.
    if (text != nullptr)
        std::memcpy(field, text, strnlen(text, width - 1));
}

const PFactoryInfo& GetFactoryRecord()
{
    static const PFactoryInfo record = [] {
        PFactoryInfo info;
        CopyRecordText(info.vendor, sizeof(info.vendor), kFactoryVendor);
        CopyRecordText(info.url, sizeof(info.url), kFactoryUrl);
        CopyRecordText(info.email, sizeof(info.email), kFactoryEmail);
        info.flags = PFactoryInfo::kUnicode;
        return info;
    }();
    return record;
}

const PClassInfo2& GetProcessorClassRecord()
{
    static const PClassInfo2 record =
        MakeClassRecord(kVst3ProcessorUID, kProcessorClassCategory, kProcessorClassFlags,
                        kProcessorSubCategories);
    return record;
}

const PClassInfo2& GetControllerClassRecord()
{
    static const PClassInfo2 record =
        MakeClassRecord(kVst3ControllerUID, kControllerClassCategory, kControllerClassFlags, "");
    return record;
}

}  // namespace WrapperLib
}  // namespace Meridane
