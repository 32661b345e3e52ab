#pragma once
// The plug-in's side of the NKS vendor-specific exchange with a VST2 host.
//
// A notifier speaks for one VST2 effect through that effect's host callback. Its three
// notifications each send a one- or two-byte payload to the host as a vendor-specific call
// (host opcode 35) tagged 'KI' with the notification's sub-opcode. A notification reaches
// a host only when the notifier holds both an effect and a host callback and the host says
// it can do "NIMKPIVendorSpecificCallbacks"; otherwise it returns false and sends nothing.
//
// The same class is compiled into the engine library, whose legacy processor derives from
// it with neither an effect nor a callback and replaces NotifyHost19 and SendVendorSpecific.
// The virtual slot order (NotifyHost20, NotifyHost19, NotifyHost22, SendVendorSpecific) is
// shared by both libraries and must not change.
//
// The other direction, the host's vendor-specific calls to the plug-in, is answered by
// HandleVendorSpecific, which the plug-in's VST2 wrapper routes here. Its `index` carries a
// two-letter tag in the upper 16 bits and a sub-opcode in the lower 16 bits:
//   'NI' asks for a value, written at `ptr`:      12 -> int32 3, 13 -> int32 0, 28 -> uint8 1,
//                                                 29 -> uint8 1, 32 -> int64 1;
//   'Ni' asks for a value's size and a flag, written at `ptr` as an int64 size (offset 0) and
//        a uint8 flag (offset 8):                 12 -> 4,0   13 -> 4,1   22 -> 1,0   28 -> 1,0
//                                                 32 -> 8,1 (answered also when `ptr` is null);
//   'ni' tells the plug-in something, `value` bytes at `ptr`: 13 an int32 view mode,
//        32 an int64 host version; each is described by one line of text ("Set the plugin to
//        compact view", "Current host version is: 1") handed back to the caller, which logs it
//        (a plug-in writes nothing to the host's standard output).
// Anything else, a 'NI' call without `ptr` and a 'ni' call of the wrong size answer 0.
//
// The notifier keeps nothing but its two pointers, which are fixed at construction; it may be
// called from any thread, and calls the host on the calling thread. It has no virtual
// destructor: it is used as a member or a base and never deleted through its own type.
//
// Includes only standard headers: the engine interface header includes this one.

#include <cstdint>
#include <string>

namespace Meridane {

// --- Stand-ins for the two VST2 types the notifier needs ------------------------------------
// The VST 2.4 SDK is not part of this tree; the plug-in's VST2 wrapper implements
// `Vst2Effect` over its effect object and passes the host callback it was built with.

// The effect's C record that the host callback receives as its first argument. Opaque here.
struct Vst2EffectRecord;

// The VST2 effect a notifier speaks for: the two effect operations the notifier uses.
class Vst2Effect
{
public:
    // The host's answer to a capability query; greater than 0 means "yes".
    virtual intptr_t CanHostDo(const char* capability) = 0;
    // The record to pass to the host callback.
    virtual Vst2EffectRecord* GetEffectRecord() = 0;

protected:
    ~Vst2Effect() = default;
};

// The VST2 host callback: (effect record, opcode, index, value, ptr, opt) -> result.
using Vst2HostCallback = intptr_t (*)(Vst2EffectRecord* effect, int32_t opcode, int32_t index,
                                      intptr_t value, void* ptr, float opt);

// ---------------------------------------------------------------------------------------------

class NKSHostNotifier
{
public:
    static constexpr int32_t kHostVendorSpecificOpcode = 35;
    static constexpr int32_t kPluginToHostTag = 0x4B49;  // 'KI'
    static constexpr const char* kHostCapability = "NIMKPIVendorSpecificCallbacks";
    static constexpr int32_t kHostValueTag = 0x4E49;      // 'NI'
    static constexpr int32_t kHostValueSizeTag = 0x4E69;  // 'Ni'
    static constexpr int32_t kHostInfoTag = 0x6E69;       // 'ni'
    // The capability text an NKS host asks the plug-in about (compared case-sensitively).
    static constexpr const char* kPluginCapability = "NKSCallbacks";

    // Both may be null (the engine library passes null for both); neither is owned.
    NKSHostNotifier(Vst2Effect* effect, Vst2HostCallback audioMaster);

    // Sub-opcode 20, payload {a, value}, each as its low byte.
    virtual bool NotifyHost20(int a, int value);
    // Sub-opcode 19, payload {key, on ? 1 : 0}; key as its low byte.
    virtual bool NotifyHost19(int key, bool on);
    // Sub-opcode 22, payload {a}, as its low byte.
    virtual bool NotifyHost22(int a);
    // Sends `size` bytes at `payload` to the host under the sub-opcode. False without an
    // effect or callback, when the host does not support the exchange (asked on every call),
    // or when the host's result is not 1.
    virtual bool SendVendorSpecific(int32_t subOpcode, void* payload, int32_t size);

    // True when an effect is set and its host answers the capability query above with a
    // value greater than 0.
    bool HostSupportsNKS() const;

    // 1 when `capability` is exactly "NKSCallbacks", else 0 (also for null).
    static int32_t IsNKSCanDo(const char* capability);

    // Answers one vendor-specific call of the host (see above): 1 when answered, else 0. A 'ni'
    // call answered sets `outHostInfo` (when given) to the line that describes it.
    intptr_t HandleVendorSpecific(int32_t index, intptr_t value, void* ptr,
                                  std::string* outHostInfo = nullptr) const;
    // The 'NI' table: writes the value of `subOpcode` at `ptr`; false when the sub-opcode is
    // not in the table or `ptr` is null.
    bool GetNIValue(int32_t subOpcode, void* ptr) const;
    // The 'Ni' table: writes size and flag at `ptr` when `ptr` is set; false when the
    // sub-opcode is not in the table.
    bool GetNIValueSize(int32_t subOpcode, void* ptr) const;
    // The 'ni' table: the line that describes the host's information, in `outLine` (when
    // given); false for another sub-opcode, a null `ptr` or a size other than the sub-opcode's.
    bool OnHostInfo(int32_t subOpcode, intptr_t size, const void* ptr,
                    std::string* outLine = nullptr) const;

protected:
    Vst2Effect* mEffect;
    Vst2HostCallback mAudioMaster;
};

}  // namespace Meridane
