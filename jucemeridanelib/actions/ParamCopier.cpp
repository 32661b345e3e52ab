/*
 * Copies blocks of parameter values into a buffer and writes them back at a chosen block. Create
 * checks the XML's parameter list and expands it into one flat id list, which the constructor
 * keeps and BlockParamId indexes. The Copy slot packs the selected blocks one after another and
 * counts the items in mCount; Paste relies on that count, so it does nothing until a Copy has
 * stored at least one whole block. Values go through mValues or mDataBlocks depending on mIsData,
 * and only the one in use is allocated.
 */
#include "jucemeridanelib/actions/ParamCopier.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"
#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "basictools/log/LogCategories.h"

#include <cstdlib>
#include <cstring>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kClass = "ParamCopier.cpp";

}  // namespace

ParamCopier* ParamCopier::Create(XmlNode* node, const std::string& name,
                                 DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const std::vector<ParamId> list =
        DeclarativeUI::GetParametersAttributes(node, name, context).mIds;
    const int selectors = std::atoi(OptionalAttribute(node, "selectors_count", "0").c_str());
    // The three extra entries are the first id, the last id and the destination. With
    // selectors_count="2" the list must hold exactly 5 ids. The negative test comes first because
    // the count is used as an index below.
    if (selectors < 0 || static_cast<int>(list.size()) != selectors + 3)
        WIDGET_THROW(kClass,
                     "[ParamCopier] invalid number of parameters :" + std::to_string(list.size()));
    const bool isData = IntOrZero(OptionalAttribute(node, "is_data", "0")) == 1;
    const bool reset = IntOrZero(OptionalAttribute(node, "reset", "0")) == 1;
    const ParamId first = list[static_cast<size_t>(selectors)];
    const ParamId last = list[static_cast<size_t>(selectors) + 1];
    // A block ends at or after its first parameter; a reversed range names no block.
    if (first == kNoParamId || last == kNoParamId || last < first)
        WIDGET_THROW(kClass, "[ParamCopier] invalid parameter range of " + name);
    // Both ends count: first 100 and last 103 give 4 parameters per block.
    const int perBlock = static_cast<int>(last - first) + 1;
    std::vector<ParamId> bound(list.begin(), list.begin() + selectors);
    // Only block 0 is named in the XML; the other ids are computed, so the blocks must follow each
    // other without gaps. With 2 selectors, first 100 and 4 per block, this appends 100 to 103 and
    // then 104 to 107.
    for (int i = 0; i < selectors; ++i)
        for (int j = 0; j < perBlock; ++j)
            bound.push_back(first + static_cast<ParamId>(i * perBlock + j));
    // The destination stays last because Paste reads it with back(). The example's list ends up
    // with 2 + 8 + 1 = 11 ids.
    bound.push_back(list.back());
    return new ParamCopier(name, context.mParamControllerGenerator, bound, selectors, perBlock,
                           isData, reset);
}

ParamCopier::ParamCopier(const std::string& name,
                         DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<ParamId>& paramIds, int selectorsCount,
                         int paramsPerSelector, bool isData, bool reset)
    : IViewControlled(generator, paramIds, nullptr),
      ISmartComponentListener(name),
      mIsData(isData),
      mReset(reset),
      mSelectorsCount(selectorsCount),
      mParamsPerSelector(paramsPerSelector),
      mParamIds(paramIds)
{
    using namespace DeclarativeUI;
    RegisterSignal("CopySignal", e_void_int, &mCopySignal);
    RegisterSignal("PasteSignal", e_void_int, &mPasteSignal);
    RegisterSlot<void()>("Copy", e_void_void, [this] { Copy(); });
    // The lambda captures this, so the slot must not be called after the object is gone.
    RegisterSlot<void()>("Paste", e_void_void, [this] { Paste(); });
    const size_t items =
        static_cast<size_t>(selectorsCount) * static_cast<size_t>(paramsPerSelector);
    if (mIsData)
    {
        mDataBlocks.resize(items);
        // Each buffer gets its full size up front, so Copy can write into it without resizing.
        for (CopiedDataBlock& block : mDataBlocks)
            block.mData.resize(kMaxCopiedDataSize);
    }
    else
        mValues.assign(items, 0.0f);
}

// Skips the selectors, then whole blocks. With 2 selectors and 4 per block, block 1 index 2 is
// entry 2 + 4 + 2 = 8, which is id 106 when the first is 100. Callers keep block below
// mSelectorsCount and index below mParamsPerSelector.
ParamId ParamCopier::BlockParamId(int block, int index) const
{
    return mParamIds[static_cast<size_t>(mSelectorsCount + block * mParamsPerSelector + index)];
}

bool ParamCopier::Copy()
{
    // Reset before anything is read, so a copy that fails on its first item leaves nothing to
    // paste.
    mCount = 0;
    for (int i = 0; i < mSelectorsCount; ++i)
    {
        IParameterController* selector = GetParameterController(mParamIds[static_cast<size_t>(i)]);
        // A selector without a controller counts as not selected, whereas a missing block
        // parameter further down ends the copy.
        if (selector == nullptr || selector->GetValue() != 1.0f)
            continue;
        for (int j = 0; j < mParamsPerSelector; ++j)
        {
            IParameterController* controller = GetParameterController(BlockParamId(i, j));
            if (controller == nullptr)
                return false;
            if (mIsData)
            {
                if (!controller->IsDataParam())
                    return false;
                const ParamDataValue data = controller->GetDataValue();
                // Checked before the memcpy, whose target buffer has exactly this size, and before
                // the size is narrowed to int.
                if (data.mSize > static_cast<std::uint64_t>(kMaxCopiedDataSize))
                {
                    DUI_LOG_LOCATED(kLogParameters, CLog::kError,
                                    "[Param Copier] : param data is bigger than max allowed : " +
                                        std::to_string(data.mSize));
                    return false;
                }
                // Items are packed in copy order, not stored by block number: copying blocks 0 and
                // 2 fills the first two block positions of the buffer. mCount cannot pass the end,
                // since each block parameter is stored at most once per copy.
                CopiedDataBlock& block = mDataBlocks[static_cast<size_t>(mCount)];
                if (data.mSize > 0 && data.mData != nullptr)
                    std::memcpy(block.mData.data(), data.mData, static_cast<size_t>(data.mSize));
                block.mSize = static_cast<int>(data.mSize);
            }
            else
            {
                if (controller->IsDataParam())
                    return false;
                // The reset flag matters only here; data parameters are copied with their current
                // value whatever it says.
                mValues[static_cast<size_t>(mCount)] =
                    mReset ? controller->GetDefaultValue() : controller->GetValue();
            }
            ++mCount;
            // Sent after the item is counted, with the block number, so a block of 4 parameters
            // sends the same number 4 times.
            mCopySignal(i);
        }
    }
    return true;
}

void ParamCopier::Paste()
{
    // Less than one whole block is never pasted. This also covers the state before the first Copy.
    if (mCount < mParamsPerSelector)
        return;
    IParameterController* destination = GetParameterController(mParamIds.back());
    if (destination == nullptr)
        return;
    // Integer division drops a block left incomplete by a copy that stopped early: 6 items at 4
    // per block paste as 1 block.
    const int blocks = mCount / mParamsPerSelector;
    const int start = destination->GetDiscreteIndex() - 1;
    // Item 0 of the destination names no block: positions before block 0 are never written.
    if (start < 0)
        return;
    // Stored blocks that would land past the last one are dropped. With 3 blocks, 2 of them stored
    // and the destination at index 3, start is 2 and only block 2 is written.
    for (int b = start; b < start + blocks && b < mSelectorsCount; ++b)
    {
        for (int j = 0; j < mParamsPerSelector; ++j)
        {
            const ParamId id = BlockParamId(b, j);
            // Position in the packed buffer, counted from start and not from block 0.
            const size_t item = static_cast<size_t>((b - start) * mParamsPerSelector + j);
            if (mIsData)
            {
                IParameterController* controller = GetParameterController(id);
                if (controller != nullptr)
                    controller->SetDataValue({mDataBlocks[item].mData.data(),
                                              static_cast<std::uint64_t>(mDataBlocks[item].mSize)},
                                             true);
            }
            else
                SetParamValue(id, mValues[item], true);
        }
        mPasteSignal(b);
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
