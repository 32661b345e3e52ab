/*
 * Exchanges vendor-specific messages with a VST2 host in both directions. Outgoing notifications
 * pack their bytes into a small payload and share one sender, which first asks whether the host
 * knows the protocol. Incoming calls are split into tag and sub-opcode, then answered from fixed
 * values or turned into a line of text. Both directions use the same index layout: tag in the
 * upper 16 bits, sub-opcode in the lower.
 */
#include "engine/interface/NKSHostNotifier.h"

#include <cstring>
#include <string>

namespace Meridane {

NKSHostNotifier::NKSHostNotifier(Vst2Effect* effect, Vst2HostCallback audioMaster)
    : mEffect(effect), mAudioMaster(audioMaster)
{
}

bool NKSHostNotifier::NotifyHost20(int a, int value)
{
    // Each argument is cut to its low 8 bits. The payload lives on the stack, so it is valid only
    // during the call.
    uint8_t payload[2] = {static_cast<uint8_t>(a), static_cast<uint8_t>(value)};
    return SendVendorSpecific(20, payload, 2);
}

bool NKSHostNotifier::NotifyHost19(int key, bool on)
{
    uint8_t payload[2] = {static_cast<uint8_t>(key), static_cast<uint8_t>(on ? 1 : 0)};
    return SendVendorSpecific(19, payload, 2);
}

bool NKSHostNotifier::NotifyHost22(int a)
{
    uint8_t payload[1] = {static_cast<uint8_t>(a)};
    return SendVendorSpecific(22, payload, 1);
}

bool NKSHostNotifier::SendVendorSpecific(int32_t subOpcode, void* payload, int32_t size)
{
    // The support check also rejects a null effect, which makes the dereference below valid.
    if (mAudioMaster == nullptr || !HostSupportsNKS())
        return false;
    // The work is done unsigned so that a tag with its top bit set does not shift into a sign bit;
    // sub-opcode 20 fills the low half with 0x0014.
    const int32_t index = static_cast<int32_t>((static_cast<uint32_t>(kPluginToHostTag) << 16) |
                                               (static_cast<uint32_t>(subOpcode) & 0xFFFFu));
    const intptr_t result = mAudioMaster(mEffect->GetEffectRecord(), kHostVendorSpecificOpcode,
                                         index, static_cast<intptr_t>(size), payload, 0.0f);
    return result == 1;
}

bool NKSHostNotifier::HostSupportsNKS() const
{
    return mEffect != nullptr && mEffect->CanHostDo(kHostCapability) > 0;
}

int32_t NKSHostNotifier::IsNKSCanDo(const char* capability)
{
    return capability != nullptr && std::strcmp(capability, kPluginCapability) == 0 ? 1 : 0;
}

// Decodes an incoming index and returns 1 when the request was answered, 0 for an unknown tag or
// sub-opcode. For host information, value carries the byte size of the data.
intptr_t NKSHostNotifier::HandleVendorSpecific(int32_t index, intptr_t value, void* ptr,
                                               std::string* outHostInfo) const
{
    const auto bits = static_cast<uint32_t>(index);
    const auto tag = static_cast<int32_t>(bits >> 16);
    const auto subOpcode = static_cast<int32_t>(bits & 0xFFFFu);
    bool answered = false;
    if (tag == kHostValueTag)
        answered = GetNIValue(subOpcode, ptr);
    else if (tag == kHostValueSizeTag)
        answered = GetNIValueSize(subOpcode, ptr);
    else if (tag == kHostInfoTag)
        answered = OnHostInfo(subOpcode, value, ptr, outHostInfo);
    return answered ? 1 : 0;
}

// Writes 1, 4 or 8 bytes depending on the sub-opcode, so the buffer must have that room. Copying
// bytewise puts no alignment demand on ptr.
bool NKSHostNotifier::GetNIValue(int32_t subOpcode, void* ptr) const
{
    if (ptr == nullptr)
        return false;
    switch (subOpcode)
    {
    case 12:
    {
        const int32_t answer = 3;
        std::memcpy(ptr, &answer, sizeof(answer));
        return true;
    }
    case 13:
    {
        const int32_t answer = 0;
        std::memcpy(ptr, &answer, sizeof(answer));
        return true;
    }
    case 28:
    case 29:
    {
        const uint8_t answer = 1;
        std::memcpy(ptr, &answer, sizeof(answer));
        return true;
    }
    case 32:
    {
        const int64_t answer = 1;
        std::memcpy(ptr, &answer, sizeof(answer));
        return true;
    }
    default:
        return false;
    }
}

// The reply takes nine bytes: a 64-bit size, then the flag at offset 8. For 12, 13, 28 and 32 the
// size equals what GetNIValue writes, so change both together. A null ptr still reports whether
// the sub-opcode is known.
bool NKSHostNotifier::GetNIValueSize(int32_t subOpcode, void* ptr) const
{
    int64_t size = 0;
    uint8_t flag = 0;
    switch (subOpcode)
    {
    case 12:
        size = 4;
        flag = 0;
        break;
    case 13:
        size = 4;
        flag = 1;
        break;
    case 22:
        size = 1;
        flag = 0;
        break;
    case 28:
        size = 1;
        flag = 0;
        break;
    case 32:
        size = 8;
        flag = 1;
        break;
    default:
        return false;
    }
    if (ptr != nullptr)
    {
        auto* bytes = static_cast<uint8_t*>(ptr);
        std::memcpy(bytes, &size, sizeof(size));
        bytes[sizeof(size)] = flag;
    }
    return true;
}

bool NKSHostNotifier::OnHostInfo(int32_t subOpcode, intptr_t size, const void* ptr,
                                 std::string* outLine) const
{
    if (ptr == nullptr)
        return false;
    // The size must match exactly before that many bytes are read. A null outLine drops the text,
    // but the message still counts as handled.
    if (subOpcode == 13 && size == static_cast<intptr_t>(sizeof(int32_t)))
    {
        int32_t mode = 0;
        std::memcpy(&mode, ptr, sizeof(mode));
        const char* view = mode == 2 ? "compact" : mode == 1 ? "big" : "not embedded";
        if (outLine != nullptr)
            *outLine = std::string("Set the plugin to ") + view + " view";
        return true;
    }
    if (subOpcode == 32 && size == static_cast<intptr_t>(sizeof(int64_t)))
    {
        int64_t version = 0;
        std::memcpy(&version, ptr, sizeof(version));
        if (outLine != nullptr)
            *outLine = "Current host version is: " + std::to_string(version);
        return true;
    }
    return false;
}

}  // namespace Meridane
