#pragma once
// One described hardware controller and its actions, as the controller description file gives
// them (see ControllerDescriptionFile.h for the file).
//
// A controller description names the MIDI output device its messages go to (mMidiName), the
// MIDI input device by which it is recognised (mInputName), the actions that follow parameters
// (mParamActions) and the actions sent once when its output is opened (mActionsOnInit).
//
// An action addresses either one controller item (mItemId, not 0) or a list of items
// (mItemIds) among which a value selects one. Plain data.

#include <cstdint>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

struct MidiControllerAction
{
    // The parameter id of an init action.
    static constexpr uint32_t kNoParam = 0xFFFFFFFFu;
    // The on-value of an action that has none.
    static constexpr int32_t kNoOnValue = -1;

    uint64_t mAction = 0;            // OutputMidiAction
    int32_t mVersion = 0;            // controller protocol version; 1 and 2 are served
    uint32_t mParamId = kNoParam;    // VST parameter index the action follows
    uint32_t mItemId = 0;            // the single item addressed; 0 = none given
    std::vector<uint32_t> mItemIds;  // the item list, in file order
    int32_t mOnValue = kNoOnValue;   // 0..127, or kNoOnValue
    bool mTransmitFromCC = false;    // also sent when the change came from a learned controller
};

struct MidiControllerDesc
{
    std::string mName;
    std::string mMidiName;   // MIDI output device name; empty for the default entry
    std::string mInputName;  // MIDI input device name; the output name unless the file says
    std::vector<MidiControllerAction> mParamActions;
    std::vector<MidiControllerAction> mActionsOnInit;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
