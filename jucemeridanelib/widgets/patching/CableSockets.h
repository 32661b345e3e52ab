#pragma once
// The sockets of the patch panel (CableManager).
//
// CableInput ("cableinput"): a combo box over the discrete parameter that says which output the
// input is plugged into. It shows no text and opens no menu on a press (a press and drag patches
// in the cable manager). A right-button release shows its own menu: one sub-menu per "submenu"
// child (display positions joined by "_", the element's children before its style's), entries
// ticked at the current item; "Remove Connection" when connected (the none index, "none-index",
// must be 0 or above for it to exist); "Bypass Default Connection" when not connected and a
// "bypass-index" is set. A choice is written inside one gesture; nothing while MIDI learn holds
// the parameter.
//
// CableOutput ("cableoutput"): names its item in the parameters' item list ("out-target",
// required) and gives the colour of the cables plugged into it ("cable-color", transparent
// black when absent).
//
// Message thread only.
#include "jucemeridanelib/widgets/controls/Combobox.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

struct CableSubMenu
{
    std::string mTitle;
    std::vector<int> mPositions;
};

// Reads a display order of positions joined by "_" for `owner`'s sub-menu: throws when it
// names more entries than `maxEntries`, or a position (negative ones included) or entry index
// not below `limit`. A non-numeric token throws the standard conversion error.
std::vector<int> ReadSubMenuOrder(const std::string& order, const std::string& owner,
                                  int maxEntries, std::size_t limit, const char* className);

class CableInput : public Combobox
{
public:
    // The results of the menu's entries: a position is listed as position + kPositionResult.
    static constexpr int kBypassResult = 1;
    static constexpr int kRemoveResult = 2;
    static constexpr int kPositionResult = 10;

    CableInput(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               ParamId paramId);
    ~CableInput() override;
    static CableInput* Create(XmlNode* node, const std::string& name,
                              DeclarativeUI::UIBuilder& builder);

    void AddSubMenu(const std::string& title, const std::string& order);
    void SetNoneIndex(int index) { mNoneIndex = index; }
    void SetBypassIndex(int index) { mBypassIndex = index; }
    int GetNoneIndex() const { return mNoneIndex; }
    int GetBypassIndex() const { return mBypassIndex; }
    ParamId GetParamId() const { return mParamId; }
    const std::vector<CableSubMenu>& GetSubMenus() const { return mSubMenus; }

    // The connection menu as the right-button release shows it.
    DeclarativeUI::MenuDescription BuildConnectionMenu();
    // Applies a result of the connection menu; other results change nothing.
    void ApplyMenuResult(int result);

    void UpdateTextValue(int ignored) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    ParamId mParamId;
    std::vector<CableSubMenu> mSubMenus;
    int mNoneIndex = -1;
    int mBypassIndex = -1;
};

class CableOutput : public DeclarativeUI::SmartComponent
{
public:
    CableOutput(const std::string& name, std::string target);
    static CableOutput* Create(XmlNode* node, const std::string& name,
                               DeclarativeUI::UIBuilder& builder);

    std::string GetTarget() const { return mTarget; }
    juce::Colour GetCableColour() const { return mCableColour; }
    void SetCableColour(juce::Colour colour) { mCableColour = colour; }

private:
    std::string mTarget;
    juce::Colour mCableColour{0x00000000u};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
