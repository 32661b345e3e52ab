#pragma once
// The "param_copier" action: copies the values (or data values) of repeated blocks of
// consecutive parameters and pastes them onto other blocks.
//
//   <param_copier title="StepCopy" selectors_count="2">
//     <multiple_params param="SEL_A"/> <multiple_params param="SEL_B"/>
//     <multiple_params param="STEP_FIRST"/> <multiple_params param="STEP_LAST"/>
//     <multiple_params param="PASTE_TO"/>
//   </param_copier>
//   <connect src="CopyButton" signal="Clicked" dest="StepCopy" slot="Copy"/>
//
// The parameter list holds the S selectors, block 0's first and last parameter and the
// destination: block i is block 0 shifted by i*n ids (n = last - first + 1). "Copy" stores the
// blocks whose selector is exactly 1.0 (default values with reset="1"; data values up to 1024
// bytes with is_data="1"), emitting "CopySignal"(i) per item. "Paste" writes the stored whole
// blocks from block (destination item - 1) on, up to the last block, emitting "PasteSignal"(b)
// per block; with the destination at item 0 there is no block to start at and nothing is written.
// Writes carry notify and no edit gesture.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

struct CopiedDataBlock
{
    std::vector<char> mData;
    int mSize = 0;
};

class ParamCopier : public DeclarativeUI::IViewControlled,
                    public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::Signals,
                    public DeclarativeUI::Slots
{
public:
    static constexpr int kMaxCopiedDataSize = 1024;

    static ParamCopier* Create(XmlNode* node, const std::string& name,
                               DeclarativeUI::UIBuilder& builder);

    ParamCopier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<ParamId>& paramIds, int selectorsCount, int paramsPerSelector,
                bool isData, bool reset);

    // False when the copy stopped early (a parameter of the wrong kind, data too big); the items
    // stored before stay.
    bool Copy();
    void Paste();

    int GetCount() const { return mCount; }

    void UpdateViewFromModel(ParamId) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }

private:
    ParamId BlockParamId(int block, int index) const;

    bool mIsData;
    bool mReset;
    int mSelectorsCount;
    int mParamsPerSelector;
    std::vector<ParamId> mParamIds;
    std::vector<float> mValues;
    std::vector<CopiedDataBlock> mDataBlocks;
    int mCount = 0;
    DeclarativeUI::SignalVoidInt mCopySignal;
    DeclarativeUI::SignalVoidInt mPasteSignal;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
