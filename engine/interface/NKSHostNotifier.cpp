#include "engine/interface/NKSHostNotifier.h"

namespace Meridane {

NKSHostNotifier::NKSHostNotifier(Vst2Effect* effect, Vst2HostCallback audioMaster)
    : mEffect(effect), mAudioMaster(audioMaster)
{
}

bool NKSHostNotifier::NotifyHost20(int a, int value)
{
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
    if (mAudioMaster == nullptr || !HostSupportsNKS())
        return false;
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

}  // namespace Meridane
