#pragma once
// The build context: the one record that the UI builder owns and hands by reference to every
// component and action factory, attribute reader and section builder while it reads a UI
// description. A plain value type: attribute readers copy it to evaluate position macros
// locally, so the builder's own macros stay untouched between components.
//
// Pointers in it do not own what they point to; the XML nodes of mPredefinedStyles live as long
// as the document they come from. Message thread only.

#include "jucemeridanelib/declarativeui/params/IParameterController.h"

#include "basictools/xml/XmlTools.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class MultiModulationsCache;
class MessageManager;
class ParamTooltipManager;

namespace DeclarativeUI {

class SmartComponent;
class ISmartComponentListener;
class IParameterControllerGenerator;

// One resolution of the description: its name, the path of its images and its size.
struct Resolution
{
    std::string mName;
    std::string mPath;
    int mW = 0;
    int mH = 0;
};

struct UIBuilderContext
{
    // (component title, parameter name, internal flag in and out) -> parameter id, kNoParamId
    // when the name is unknown (a strict resolver throws instead).
    using ParamIdFromName = std::function<ParamId(const std::string&, const std::string&, bool&)>;

    // Numeric constants and the position macros "PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL".
    std::map<std::string, double> mConstants;
    std::vector<Resolution> mResolutions;
    // Name of the resolution last applied.
    std::string mCurrentResolution;
    // 0 for the main editor, the slot's index for an editor inside a slot.
    int mSlotIndex = 0;
    // String constants, rewritten per array item by the array aliases.
    std::map<std::string, std::string> mStringConstants;
    // One line of help per parameter name, from the "help-texts" section.
    std::map<std::string, std::string> mHelpTexts;
    // Current skin and size names ("__SKIN__" and "__SIZE__").
    std::string mSkin;
    std::string mSizeName;
    // Parameter bound by "__SIZE__", kNoParamId for none.
    ParamId mSizeParamId = kNoParamId;
    // 1 when the shared components declare a debug toolbar.
    int mDebugToolbar = 0;
    SmartComponent* mRootComponent = nullptr;
    MultiModulationsCache* mMultiModulationsCache = nullptr;
    MessageManager* mMessageManager = nullptr;
    ParamTooltipManager* mParamTooltipManager = nullptr;
    // Style name -> style element.
    std::map<std::string, XmlNode*> mPredefinedStyles;
    // Action title -> action (null for titles whose element creates no object); the builder
    // owns them.
    std::map<std::string, ISmartComponentListener*> mActions;
    IParameterControllerGenerator* mParamControllerGenerator = nullptr;
    ParamIdFromName mParamIdFromName;
    bool mStrictParamNames = false;
    bool mSlotUI = false;
    bool mNKSHost = false;
};

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
