#pragma once
// The "data_dispatcher" action: at every change of one data parameter it writes other
// parameters.
//
//   <data_dispatcher title="Split" param="SHAPE_DATA">
//     <data_block forward_to="GAIN"/>                        4 bytes: a normalised float
//     <data_block forward_to="CURVE" block_size="8"/>        8 bytes: a data value
//     <data_block skip="4"/>                                 4 bytes ignored
//   </data_dispatcher>
//   <data_dispatcher title="Copy" param="MODE_SRC" forward_to="MODE_DST" dest_offset="1"
//                    if_dest_equals="0"/>
//
// With blocks, the data value is cut into consecutive blocks (multiples of 4 bytes; floats
// little-endian); a block past the end of the data is logged and stops that dispatch. Without
// blocks, the data parameter is copied to "forward_to": the normalised value for a continuous
// destination, the item index plus "dest_offset" for a discrete one (item k of n written
// k/(n-1), held to 0...1), only while the destination equals "if_dest_equals" when given.
// Changes of the destinations are ignored. Negative "block_size" or "skip" fail the build.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
struct UIBuilderContext;
}  // namespace DeclarativeUI

class DataDispatcher : public DeclarativeUI::IViewControlled,
                       public DeclarativeUI::ISmartComponentListener
{
public:
    struct DataBlock
    {
        // kNoParamId: a skipped block.
        ParamId mParamId = kNoParamId;
        int mSize = 4;
    };

    static DataDispatcher* Create(XmlNode* node, const std::string& title,
                                  DeclarativeUI::UIBuilder& builder);

    DataDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<ParamId>& ids, std::vector<DataBlock> blocks, bool hasBlocks,
                   float ifDestEquals, float destOffset);

    void UpdateViewFromModel(ParamId paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }

private:
    static void GetDispatchDataBlocks(XmlNode* node, const DeclarativeUI::UIBuilderContext& context,
                                      std::vector<DataBlock>& blocks);
    void DispatchBlocks();
    void CopyToDestination();

    ParamId mDataParamId;
    bool mHasDataBlocks;
    std::vector<DataBlock> mDataBlocks;
    float mIfDestEquals;
    float mDestOffset;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
