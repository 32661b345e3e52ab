/*
 * Forwards changes of one source parameter to other parameters, as described by an XML node. With
 * data_block children, the source's raw bytes are cut into consecutive blocks, each sent to its
 * own parameter or skipped. Without children, the source's value or index is copied to a single
 * destination, optionally under a condition on the destination. Create parses the node into
 * blocks, and UpdateViewFromModel later picks one of the two ways.
 */
#include "jucemeridanelib/actions/DataDispatcher.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"
#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kClass = "DataDispatcher.cpp";

// A byte count of the description (C atoi rule); negative counts fail the build.
int ByteCount(const XmlNode* node, const char* attribute, const char* fallback)
{
    // Text that does not start with a number reads as 0, following atoi.
    const std::string text = OptionalAttribute(node, attribute, fallback);
    const int count = std::atoi(text.c_str());
    if (count < 0)
        WIDGET_THROW(kClass, std::string("Negative ") + attribute + " " + text +
                                 " in data_block of data_dispatcher");
    return count;
}

ParamId ForwardTo(XmlNode* node, const std::string& element,
                  const DeclarativeUI::UIBuilderContext& context)
{
    return DeclarativeUI::GetParamAttribute(node, element, node->first_attribute("forward_to"),
                                            context)
        .mId;
}

// The fallback serves only for a missing attribute; one that is present but not a number makes
// std::stof throw.
float FloatAttribute(const XmlNode* node, const char* attribute, float fallback)
{
    const XmlAttribute* found = node->first_attribute(attribute);
    return found == nullptr ? fallback : std::stof(AttributeValue(*found));
}

}  // namespace

DataDispatcher* DataDispatcher::Create(XmlNode* node, const std::string& title,
                                       DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, title, context);
    std::vector<DataBlock> blocks;
    GetDispatchDataBlocks(node, context, blocks);
    // The source must come first, since the constructor takes ids.front() as the source. Skipped
    // blocks have no parameter and are left out.
    std::vector<ParamId> ids{params.mId};
    for (const DataBlock& block : blocks)
        if (block.mParamId != kNoParamId)
            ids.push_back(block.mParamId);
    // -1 stands for "no condition", so it cannot itself be used as a value to compare with.
    const float ifDestEquals = FloatAttribute(node, "if_dest_equals", -1.0f);
    const float destOffset = FloatAttribute(node, "dest_offset", 0.0f);
    return new DataDispatcher(title, context.mParamControllerGenerator, ids, std::move(blocks),
                              node->first_node() != nullptr, ifDestEquals, destOffset);
}

void DataDispatcher::GetDispatchDataBlocks(XmlNode* node,
                                           const DeclarativeUI::UIBuilderContext& context,
                                           std::vector<DataBlock>& blocks)
{
    // The short form becomes a single 4-byte block, so CopyToDestination can rely on mDataBlocks
    // having a front element.
    if (node->first_node() == nullptr)
    {
        blocks.push_back({ForwardTo(node, "data_dispatcher", context), 4});
        return;
    }
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string element(child->name(), child->name_size());
        if (element != "data_block")
            DUI_THROW_AT_FUNCTION("[DATA DISPATCHER] Unknown node " + element);
        // "skip" takes precedence over "forward_to": the block only moves the read position
        // forward.
        if (child->first_attribute("skip") != nullptr)
        {
            blocks.push_back({kNoParamId, ByteCount(child, "skip", "0")});
            continue;
        }
        const ParamId id = ForwardTo(child, "data_block", context);
        blocks.push_back({id, ByteCount(child, "block_size", "4")});
    }
}

DataDispatcher::DataDispatcher(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<ParamId>& ids, std::vector<DataBlock> blocks,
                               bool hasBlocks, float ifDestEquals, float destOffset)
    : IViewControlled(generator, ids, nullptr),
      ISmartComponentListener(name),
      mDataParamId(ids.front()),
      mHasDataBlocks(hasBlocks),
      mDataBlocks(std::move(blocks)),
      mIfDestEquals(ifDestEquals),
      mDestOffset(destOffset)
{
}

void DataDispatcher::UpdateViewFromModel(ParamId paramId)
{
    // The destinations are among the ids given to the base class too, so an update for one of them
    // must not start another dispatch.
    if (paramId != mDataParamId)
        return;
    if (mHasDataBlocks)
        DispatchBlocks();
    else
        CopyToDestination();
}

// Walks through the source's bytes with a running offset counted in 4-byte words. Blocks of 4,
// skip 8 and 4 start at bytes 0, 4 and 12, and need 16 bytes of data.
void DataDispatcher::DispatchBlocks()
{
    IParameterController* source = GetParameterController(mDataParamId);
    const ParamDataValue data = source->GetDataValue();
    const auto* bytes = static_cast<const char*>(data.mData);
    std::uint64_t offsetWords = 0;
    for (const DataBlock& block : mDataBlocks)
    {
        const std::uint64_t begin = 4 * offsetWords;
        const auto size = static_cast<std::uint64_t>(block.mSize);
        // Checked block by block, so when the data runs out, the blocks before this one have
        // already been delivered. Skipped blocks must fit as well.
        if (bytes == nullptr || begin + size > data.mSize)
        {
            DUI_LOG_LOCATED(kLogParameters, CLog::kError,
                            "Data Dispatcher : there is more target blocks than available data !");
            return;
        }
        if (block.mParamId != kNoParamId)
        {
            // Exactly 4 bytes are taken as a float and set as a value; other sizes are handed on
            // as raw data.
            if (block.mSize == 4)
            {
                float value = 0.0f;
                // Copied with memcpy because the bytes need not be aligned for a float.
                std::memcpy(&value, bytes + begin, sizeof value);
                SetParamValue(block.mParamId, value, true);
            }
            else
            {
                GetParameterController(block.mParamId)->SetDataValue({bytes + begin, size}, true);
            }
        }
        offsetWords += size / 4;
    }
}

void DataDispatcher::CopyToDestination()
{
    const ParamId destination = mDataBlocks.front().mParamId;
    if (destination == kNoParamId)
        return;
    IParameterController* target = GetParameterController(destination);
    IParameterController* source = GetParameterController(mDataParamId);
    if (target->IsDiscrete())
    {
        // For a discrete destination, the condition and the offset work on item indexes, not on
        // values from 0 to 1.
        const int current = target->GetDiscreteIndex();
        if (mIfDestEquals != -1.0f && static_cast<float>(current) != mIfDestEquals)
            return;
        // The cast drops the fraction of the offset, so 1.9 shifts by 1.
        const int wanted = source->GetDiscreteIndex() + static_cast<int>(mDestOffset);
        if (wanted == current)
            return;
        const int last = target->GetNbItems() - 1;
        // Turns the index into a value from 0 to 1. With 5 items, source index 2 and offset 1,
        // this gives 3 / 4 = 0.75; an index past the end is clamped to 1. A list with one item has
        // last == 0 and would otherwise divide by zero.
        const float value =
            last == 0
                ? 0.0f
                : std::clamp(static_cast<float>(wanted) / static_cast<float>(last), 0.0f, 1.0f);
        SetParamValue(destination, value, true);
        return;
    }
    const float current = target->GetValue();
    // The current value is truncated before comparing, so a condition of 0 also matches 0.7. The
    // offset plays no part for a continuous destination.
    if (mIfDestEquals != -1.0f && static_cast<float>(static_cast<int>(current)) != mIfDestEquals)
        return;
    const float value = source->GetValue();
    // An equal value is not set again, which spares the destination a needless change.
    if (value != current)
        SetParamValue(destination, value, true);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
