#pragma once
// A switch matrix: rows of cells ("matrixline"), each row one internal parameter whose value
// is a bit field (bit i lit = cell i on), inside a "matrixhighlight" that draws the grid and a
// cross-hair on the column and row under the mouse.
//
//   <matrixhighlight title="Routes" columns="8" color="40FFFFFF" hl-color="C0FFC040" ...>
//     <matrixline title="Row1" param="ROUTE_ROW1" internal="1" img-path="matrix/cell"
//                 nb-column="8" mask="0xFF" x="0" y="0" w="168" h="20"/>
//   </matrixhighlight>
//
// "mask" (C integer syntax, 0x for hexadecimal) names the cells that exist, limited to the low
// "nb-column" bits (at most 24); a click on an existing cell toggles its bit inside one edit
// gesture, a click elsewhere writes nothing. The value is stored raw (up to 0xFFFFFF), which a
// host parameter would clamp to 0..1: a line binds only an internal parameter. A line and a
// highlight need two columns or more.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

struct MatrixLineAttributes
{
    std::string mImageOn;
    std::string mImageOff;
    int mMask = 0;
    int mNbColumn = 24;
    bool mMouseToParent = true;
};

class MatrixLine : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kStateKey = "MatrixLinevalue";

    MatrixLine(const std::string& name, const MatrixLineAttributes& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator, ParamId id);
    ~MatrixLine() override;

    // The factory. Throws the attribute errors, "Can't find image <path> for matrixline
    // <name>", "matrixline <name>: nb-column must be 2 or more" and "matrixline <name>: the
    // parameter <id> is seen by the host; a bit field needs an internal one".
    static MatrixLine* Create(XmlNode* node, const std::string& name,
                              DeclarativeUI::UIBuilder& builder);
    static MatrixLineAttributes GetMatrixLineAttribute(XmlNode* node,
                                                       DeclarativeUI::UIBuilder& builder);
    // The low `nbColumn` bits of a mask (at most 24).
    static int LimitMask(int mask, int nbColumn);

    int GetMask() const { return mMask; }
    int GetValue();
    // The column of a press at x.
    int ColumnAt(int x) const;
    // Toggles bit `bit` in one edit gesture, without the mask test.
    void ToggleBit(int bit);
    // The number of columns from then on (2 or more; smaller counts are ignored); the cells
    // are laid out again.
    void SetNbColumn(int nbColumn);
    int GetNbColumn() const { return mNbColumn; }
    // Whether the mouse is over the line itself, its children not counted.
    virtual bool IsHovered() const { return isMouseOver(false); }

    void UpdateViewFromModel(ParamId id) override;
    void UpdateAfterChildrenLoading() override;
    void PaintComponent(juce::Graphics& g) override;
    void ResizeChildren() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    StateProperties GetStateProperties() override;
    bool SetStateProperties(const StateProperties& state) override;

private:
    void DrawCell(juce::Graphics& g, int x, bool lit);

    ParamId mParamId;
    int mMask;
    int mNbColumn;
    bool mMouseToParent;
    int mCell = 0;
    float mStep = 0.0f;
};

struct MatrixHighlightAttributes
{
    int mColumns = 0;
    juce::Colour mGridColour{juce::Colours::transparentBlack};
    juce::Colour mHighlightColour{juce::Colours::transparentBlack};
};

class MatrixHighlight : public DeclarativeUI::SmartComponent,
                        public DeclarativeUI::ISmartComponentListener
{
public:
    MatrixHighlight(const std::string& name, int columns, juce::Colour grid,
                    juce::Colour highlight);
    // Leaves its lines' listeners: they are deleted with the base part, after this one.
    ~MatrixHighlight() override;

    // The factory. Throws "matrixhighlight <name>: columns must be 2 or more".
    static MatrixHighlight* Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder);
    // "columns" (an expression, 0 when absent), "color" and "hl-color" (transparent black when
    // absent), all from the element alone.
    static MatrixHighlightAttributes GetMatrixHighlightAttribute(XmlNode* node,
                                                                 DeclarativeUI::UIBuilder& builder);
    int GetColumns() const { return mColumns; }

    // The first column whose centre lies within half a step of x; -1 when none.
    int FindColumn(int x) const;
    const std::vector<int>& GetColumnCentres() const { return mColumnCentres; }
    int GetHoveredColumn() const { return mHoveredColumn; }
    int GetHoveredRow() const { return mHoveredRow; }
    bool IsHovered() const { return mHovered; }

    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent*,
                                    const juce::MouseEvent&) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent*,
                                   const juce::MouseEvent&) override;
    void onSmartComponentMouseMove(DeclarativeUI::SmartComponent* row,
                                   const juce::MouseEvent& event) override;

private:
    int mColumns;
    juce::Colour mGridColour;
    juce::Colour mHighlightColour;
    std::vector<int> mColumnCentres;
    std::vector<int> mRowTops;
    int mCell = 0;
    float mStep = 0.0f;
    bool mHovered = false;
    int mHoveredColumn = -1;
    int mHoveredRow = -1;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
