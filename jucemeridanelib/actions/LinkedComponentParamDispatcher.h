#pragma once
// The "linkedcompparamdispatcher" action: a family of numbered parameters (<prefix>1 ...
// <prefix>N) in which one member, the master, drags the linked members along.
//
//   <linkedcompparamdispatcher title="LevelLink" param_prefix="Level" params_count="4"
//                              absolute_link="0" update-mode="param"/>
//   <connect src="Partials" signal="PartialSelect_ItemStatus" dest="LevelLink"
//            slot="LinkedComponentParamDispatcherStatus"/>
//   <connect src="Level1" signal="ParameterValueChangedWithParamId" dest="LevelLink"
//            slot="lcpdParamChanged"/>
//
// Slot "LinkedComponentParamDispatcherStatus"(index, status): status 0 unlinks member `index`
// (0-based), 1 links it, 3 makes it the master (and unlinks it); other statuses and indexes
// outside the family do nothing. Slot "lcpdParamChanged"(id, value): when id is the master,
// every linked member moves by the master's change (relative) or takes its value
// (absolute_link="1"), clamped to 0...1, in ascending id order; members whose value would not
// change are left alone. With update-mode="signal" the new values are only emitted on
// "lcpd_updateparam"(id, value), never written.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "basictools/xml/XmlTools.h"

#include <set>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

class LinkedComponentParamDispatcher : public DeclarativeUI::ISmartComponentListener,
                                       public DeclarativeUI::IViewControlled,
                                       public DeclarativeUI::Signals,
                                       public DeclarativeUI::Slots
{
public:
    static constexpr int kUpdateParams = 0;
    static constexpr int kUpdateSignal = 1;

    static LinkedComponentParamDispatcher* Create(XmlNode* node, const std::string& name,
                                                  DeclarativeUI::UIBuilder& builder);

    LinkedComponentParamDispatcher(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<ParamId>& paramIds, int updateMode,
                                   bool absoluteLink);

    void SetMemberStatus(int index, int status);
    void OnMasterValueChanged(int paramId, float value);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }
    void UpdateViewFromModel(ParamId) override {}

private:
    bool mHasMaster = false;
    ParamId mMasterParamId = kNoParamId;
    std::set<ParamId> mLinkedParamIds;
    float mLastMasterValue = -1.0f;
    int mUpdateMode;
    bool mAbsoluteLink;
    DeclarativeUI::SignalVoidIntFloat mUpdateParamSignal;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
