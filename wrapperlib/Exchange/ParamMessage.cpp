/*
 * Packs a parameter's value into one binary attribute of a VST 3 message and reads it back, with
 * integer attributes beside it for an arrival time and a learned controller move. SetBinaryMessage
 * writes a header with the parameter id and the value's size, then the value; GetBinaryMessage
 * checks the message id and that header before it reports success. The functions for the integer
 * attributes neither set nor check the message id. The value pointer handed to a reader points
 * into the message's own data, so the message must outlive its use.
 */
#include "wrapperlib/Exchange/ParamMessage.h"

#include "basictools/log/CLog.h"

#include <cstring>
#include <limits>
#include <vector>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

void WriteLittleEndian32(uint8_t* outBytes, uint32_t inValue)
{
    // The lowest byte goes first whatever the machine's own order: 0x12345678 is stored as 78 56
    // 34 12.
    for (int i = 0; i < 4; ++i)
        outBytes[i] = static_cast<uint8_t>(inValue >> (8 * i));
}

uint32_t ReadLittleEndian32(const uint8_t* inBytes)
{
    uint32_t value = 0;
    // The cast comes before the shift because a byte is promoted to a signed int, where 0xFF
    // shifted by 24 would not fit.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(inBytes[i]) << (8 * i);
    return value;
}

}  // namespace

bool SetBinaryMessage(int32_t inParamId, const void* inData, uint64_t inSize,
                      Steinberg::Vst::IMessage* ioMessage,
                      Steinberg::Vst::IAttributeList* ioScratchList)
{
    if (ioMessage == nullptr)
        return false;
    // Set before the size is checked, so after a false return the message can carry the id without
    // a new block.
    ioMessage->setMessageID(kParamMessageId);
    Steinberg::Vst::IAttributeList* attributes = ioMessage->getAttributes();
    if (attributes == nullptr)
    {
        Log().Log(kLogMessage, CLog::kError, "could not retrive attributes");
        return false;
    }
    // The header is subtracted from the limit rather than added to inSize, where a huge size could
    // wrap round and pass. Null data is accepted only for an empty value, which travels as a
    // header alone.
    if (inSize > std::numeric_limits<uint32_t>::max() - kParamMessageHeaderSize ||
        (inData == nullptr && inSize != 0))
    {
        Log().Log(kLogMessage, CLog::kError, "value of ", inSize,
                  " bytes cannot travel in a parameter message, param ", inParamId);
        return false;
    }

    const auto blockSize = static_cast<uint32_t>(inSize + kParamMessageHeaderSize);
    std::vector<uint8_t> block(blockSize);
    // Bytes 0 to 3 hold the id and 4 to 7 the size. A negative id keeps its bit pattern: -1 is
    // stored as four FF bytes, and the reader gets it back as an unsigned number.
    WriteLittleEndian32(block.data(), static_cast<uint32_t>(inParamId));
    WriteLittleEndian32(block.data() + 4, static_cast<uint32_t>(inSize));
    // memcpy must not be given a null pointer even for zero bytes, and inData may be null here.
    if (inSize != 0)
        std::memcpy(block.data() + kParamMessageHeaderSize, inData,
                    static_cast<std::size_t>(inSize));

    // The message takes the copy that the caller's scratch list holds; without a scratch list
    // (or when it refuses the block) it takes the block directly.
    const void* source = block.data();
    uint32_t sourceSize = blockSize;
    if (ioScratchList != nullptr && ioScratchList->setBinary(kParamMessageAttribute, block.data(),
                                                             blockSize) == Steinberg::kResultOk)
    {
        const void* copy = nullptr;
        uint32_t copySize = 0;
        // The scratch copy is used only when it reads back with the full size; otherwise source
        // still points to the local block.
        if (ioScratchList->getBinary(kParamMessageAttribute, copy, copySize) ==
                Steinberg::kResultOk &&
            copy != nullptr && copySize == blockSize)
        {
            source = copy;
            sourceSize = copySize;
        }
    }
    if (attributes->setBinary(kParamMessageAttribute, source, sourceSize) != Steinberg::kResultOk)
    {
        Log().Log(kLogInternal, CLog::kError, "set binary of vst3 message to processor failed: ");
        return false;
    }
    return true;
}

bool GetBinaryMessage(Steinberg::Vst::IMessage* inMessage, uint32_t& outParamId,
                      const void*& outData, uint64_t& outSize)
{
    if (inMessage == nullptr)
        return false;
    const char* id = inMessage->getMessageID();
    if (id == nullptr)
    {
        Log().Log(kLogMessage, CLog::kError, "this message has no id");
        return false;
    }
    // Null was ruled out above because strcmp needs a real string.
    if (std::strcmp(id, kParamMessageId) != 0)
    {
        Log().Log(kLogMessage, CLog::kError, "the msg id received is not correct");
        return false;
    }
    Steinberg::Vst::IAttributeList* attributes = inMessage->getAttributes();
    if (attributes == nullptr)
    {
        Log().Log(kLogMessage, CLog::kError, "could not retrive attributes");
        return false;
    }
    const void* data = nullptr;
    uint32_t size = 0;
    if (attributes->getBinary(kParamMessageAttribute, data, size) != Steinberg::kResultOk)
    {
        Log().Log(
            kLogInternal, CLog::kInfo,
            "get binary of vst3 message to processor failed, maybe no attribute of this type ");
        return false;
    }
    // The header is read below without further tests, so a block too short to hold it has to end
    // here.
    if (data == nullptr || size < kParamMessageHeaderSize)
        return false;

    const auto* bytes = static_cast<const uint8_t*>(data);
    // The outputs are filled before the sizes are compared, so that the error message can use
    // them. Callers may rely on them only when the result is true.
    outSize = size - kParamMessageHeaderSize;
    outData = bytes + kParamMessageHeaderSize;
    outParamId = ReadLittleEndian32(bytes);
    const uint32_t storedSize = ReadLittleEndian32(bytes + 4);
    // The size in the header must equal what is left after it: a stored 4 with 4 bytes behind the
    // header passes, with 3 or 5 it is refused.
    if (storedSize == outSize)
        return true;
    Log().Log(kLogMessage, CLog::kError, "incoherent data sizes ", "\n[LOG] ## size = ", outSize,
              "\n[LOG] ## uintdata[1] = ", storedSize,
              "\n[LOG] ## paramid = ", static_cast<int32_t>(outParamId));
    return false;
}

bool SetArrivalTime(Steinberg::Vst::IMessage* ioMessage, int64_t inNanoseconds)
{
    // A null message gives a null list, so both cases end in the same false result.
    Steinberg::Vst::IAttributeList* attributes =
        ioMessage != nullptr ? ioMessage->getAttributes() : nullptr;
    return attributes != nullptr &&
           attributes->setInt(kArrivalTimeAttribute, inNanoseconds) == Steinberg::kResultOk;
}

bool GetArrivalTime(Steinberg::Vst::IMessage* inMessage, int64_t& outNanoseconds)
{
    Steinberg::Vst::IAttributeList* attributes =
        inMessage != nullptr ? inMessage->getAttributes() : nullptr;
    Steinberg::int64 value = 0;
    // On failure outNanoseconds keeps the value the caller gave it.
    if (attributes == nullptr ||
        attributes->getInt(kArrivalTimeAttribute, value) != Steinberg::kResultOk)
        return false;
    outNanoseconds = value;
    return true;
}

bool SetLearnedController(Steinberg::Vst::IMessage* ioMessage, const LearnedMove& inMove)
{
    Steinberg::Vst::IAttributeList* attributes =
        ioMessage != nullptr ? ioMessage->getAttributes() : nullptr;
    // The flag is written first and a failure stops the chain. If only the flag was stored,
    // IsLearnedController still returns true, with a default move.
    return attributes != nullptr &&
           attributes->setInt(kLearnedControllerAttribute, 1) == Steinberg::kResultOk &&
           attributes->setInt(kLearnedHelperAttribute, inMove.mHelper) == Steinberg::kResultOk &&
           attributes->setInt(kLearnedMovesAttribute, inMove.mMoves) == Steinberg::kResultOk;
}

bool IsLearnedController(Steinberg::Vst::IMessage* inMessage, LearnedMove& outMove)
{
    // Reset first, so that no path leaves an old move in the caller's variable.
    outMove = LearnedMove();
    Steinberg::Vst::IAttributeList* attributes =
        inMessage != nullptr ? inMessage->getAttributes() : nullptr;
    Steinberg::int64 value = 0;
    // Only the value 1 counts as learned; a missing attribute or another number gives false.
    if (attributes == nullptr ||
        attributes->getInt(kLearnedControllerAttribute, value) != Steinberg::kResultOk ||
        value != 1)
        return false;
    Steinberg::int64 helper = 0;
    Steinberg::int64 moves = 0;
    // Both numbers must be present and fit in 32 unsigned bits, or neither is taken: a helper of 7
    // with moves of -1 leaves the default move. The result stays true, since the flag alone
    // decides it.
    if (attributes->getInt(kLearnedHelperAttribute, helper) == Steinberg::kResultOk &&
        attributes->getInt(kLearnedMovesAttribute, moves) == Steinberg::kResultOk && helper >= 0 &&
        helper <= UINT32_MAX && moves >= 0 && moves <= UINT32_MAX)
        outMove = LearnedMove{static_cast<uint32_t>(helper), static_cast<uint32_t>(moves)};
    return true;
}

}  // namespace WrapperLib
}  // namespace Meridane
