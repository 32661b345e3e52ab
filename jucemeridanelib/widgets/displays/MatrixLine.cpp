/*
 * Shows and edits a matrix of switches. A MatrixLine is one row, whose cells are the bits of a
 * whole number kept in a single parameter: a press finds the column, flips its bit and writes the
 * parameter, and painting reads the parameter back. MatrixHighlight is the parent of such rows; it
 * draws the grid and thickens the lines through the hovered row and column. The rows register it
 * as their listener once loaded, so it also follows the mouse while a row has it. Both compute
 * column positions from the layout, so ResizeChildren must run before drawing or finding a column
 * makes sense.
 */
#include "jucemeridanelib/widgets/displays/MatrixLine.h"

#include "jucemeridanelib/widgets/EditGesture.h"
#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "basictools/log/LogCategories.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
constexpr const char kLineClass[] = "MatrixLine";
constexpr const char kHighlightClass[] = "MatrixHighlight";
// The bits travel through the parameter as a float, which holds whole numbers exactly up to 2 to
// the power 24. More bits could be lost in the rounding.
constexpr int kMaxBits = 24;
}  // namespace

// ---------------------------------------------------------------------------------------------
// MatrixLine

MatrixLine::MatrixLine(const std::string& name, const MatrixLineAttributes& attributes,
                       DeclarativeUI::IParameterControllerGenerator* generator, ParamId id)
    : SmartComponent(name),
      IViewControlled(generator, id, this),
      mParamId(id),
      mMask(attributes.mMask),
      mNbColumn(attributes.mNbColumn),
      mMouseToParent(attributes.mMouseToParent)
{
}

MatrixLine::~MatrixLine()
{
    // Done in the body, while the members and base classes of this object still exist.
    DisconnectIncomingConnections();
}

// Keeps the bits of existing columns: a mask of 0xFF with 4 columns becomes 0x0F. The clamp keeps
// the shift valid for an int, and a count of 0 or less gives an empty mask.
int MatrixLine::LimitMask(int mask, int nbColumn)
{
    const int bits = std::clamp(nbColumn, 0, kMaxBits);
    return mask & ((1 << bits) - 1);
}

MatrixLineAttributes MatrixLine::GetMatrixLineAttribute(XmlNode* node,
                                                        DeclarativeUI::UIBuilder& builder)
{
    namespace Names = EditorNames::MatrixLine;
    const EditorAttributes read(node, EditorNames::Elements::kMatrixLine, builder);
    const auto path = [&](const char* attribute) {
        return DeclarativeUI::ReplaceStringConstants(read.Text(attribute, ""),
                                                     read.Context().mStringConstants);
    };
    MatrixLineAttributes attributes;
    // The common path gives both image names; a path for one state, read after it, replaces just
    // that image.
    if (read.Find(Names::kImgPath) != nullptr)
    {
        attributes.mImageOn = path(Names::kImgPath) + "On.png";
        attributes.mImageOff = path(Names::kImgPath) + "Off.png";
    }
    if (read.Find(Names::kImgOn) != nullptr)
        attributes.mImageOn = path(Names::kImgOn);
    if (read.Find(Names::kImgOff) != nullptr)
        attributes.mImageOff = path(Names::kImgOff);
    // Must be read before the mask, which is cut to this count. Text that is not a number gives 0,
    // which Create refuses.
    if (const XmlAttribute* columns = node->first_attribute(Names::kNbColumn))
        attributes.mNbColumn = std::atoi(AttributeValue(*columns).c_str());
    if (const XmlAttribute* mask = read.Find(Names::kMask))
    {
        const std::string text = AttributeValue(*mask);
        // Base 0 accepts several notations: "15", "0x0F" and "017" all give 15. Text without a
        // number gives 0, so it is logged with the same warning as a written 0; the mask is then
        // empty and no cell is drawn.
        const long value = std::strtol(text.c_str(), nullptr, 0);
        if (value == 0)
            CSingleton<CLog>::GetInstance()->Log(kLogDescription, CLog::kWarning,
                                                 "unknown mask :", text);
        attributes.mMask = LimitMask(static_cast<int>(value & 0xFFFFFF), attributes.mNbColumn);
    }
    attributes.mMouseToParent = read.Flag(Names::kMouseToParent, true);
    return attributes;
}

MatrixLine* MatrixLine::Create(XmlNode* node, const std::string& name,
                               DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const MatrixLineAttributes attributes = GetMatrixLineAttribute(node, builder);
    // The column step is a division by the count less one, so a single column cannot be laid out.
    if (attributes.mNbColumn < 2)
        WIDGET_THROW(kLineClass, std::string(EditorNames::Elements::kMatrixLine) + " " + name +
                                     ": nb-column must be 2 or more");
    // Held by a unique_ptr because the checks below can throw; the line is then deleted. The
    // caller gets ownership with the release at the end.
    auto line = std::make_unique<MatrixLine>(name, attributes, context.mParamControllerGenerator,
                                             params.mId);
    if (line->GetParameterController(params.mId)->IsAutomatable())
        WIDGET_THROW(kLineClass, std::string(EditorNames::Elements::kMatrixLine) + " " + name +
                                     ": the parameter " + std::to_string(params.mId) +
                                     " is seen by the host; a bit field needs an internal one");
    // The images are stored under the names DrawCell looks up. An empty path is accepted and
    // leaves that state without a picture, while a path that fails to load stops the build.
    for (const auto& [image, path] :
         {std::pair{EditorNames::MatrixLine::kImgOn, attributes.mImageOn},
          std::pair{EditorNames::MatrixLine::kImgOff, attributes.mImageOff}})
        if (!path.empty() && !line->SetImage(image, path, true))
            WIDGET_THROW(kLineClass, "Can't find image " + path + " for matrixline " + name);
    DeclarativeUI::ApplyParameterAttributes(node, name, context, params, *line);
    line->InitMidiAssignables(builder.GetMidiAssignmentManager(), line.get());
    RecordParameterTooltip(context, params, *line, *line);
    return line.release();
}

// The parameter holds the bit field itself, not a fraction of a range, so it is cast without
// scaling: 5 means that columns 0 and 2 are on.
int MatrixLine::GetValue()
{
    return static_cast<int>(GetParamNormalizedValue(mParamId));
}

// A column reaches from a quarter cell left of its picture to the same point before the next one,
// so the gap on its right belongs to it. With a cell of 20 and a step of 60, column 1 is drawn
// from 60 and answers from 55 to 114. The result can exceed the last column, so callers must check
// it.
int MatrixLine::ColumnAt(int x) const
{
    // The step is not positive when the row is no wider than it is high; there is then no column
    // to find, and the division is avoided.
    if (mStep <= 0.0f)
        return -1;
    return static_cast<int>(static_cast<float>(mCell / 4 + x) / mStep);
}

void MatrixLine::ToggleBit(int bit)
{
    // Keeps the shift in range and ignores the edit while AnyLearning is true for this parameter.
    // The mask is not tested here: mouseDown does that before calling.
    if (bit < 0 || bit >= kMaxBits || AnyLearning(*this, {mParamId}))
        return;
    // Exclusive or flips one bit and keeps the others: a value of 5 with bit 1 becomes 7, and a
    // second press brings back 5.
    const int value = GetValue() ^ (1 << bit);
    // The gesture is begun before the value is written and lives to the end of the method, so the
    // write falls inside it.
    EditGesture gesture(*this);
    gesture.Begin(mParamId);
    SetActiveParamsValue(static_cast<float>(value), true);
}

// Counts below 2 are ignored because ResizeChildren divides by the count less one. The mask is
// left as it was.
void MatrixLine::SetNbColumn(int nbColumn)
{
    if (nbColumn < 2)
        return;
    mNbColumn = nbColumn;
    ResizeChildren();
}

void MatrixLine::UpdateViewFromModel(ParamId)
{
    repaint();
}

void MatrixLine::UpdateAfterChildrenLoading()
{
    if (!mMouseToParent)
        return;
    // The parent has to be both a SmartComponent and a listener, as MatrixHighlight is; with any
    // other parent nothing is registered. MatrixHighlight removes itself again in its destructor.
    if (auto* parent = dynamic_cast<DeclarativeUI::SmartComponent*>(getParentComponent()))
        if (auto* listener = dynamic_cast<DeclarativeUI::ISmartComponentListener*>(parent))
            AddListener(listener);
}

void MatrixLine::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    mCell = getHeight();
    const int half = getHeight() / 2;
    // Cells are as wide as the row is high, and the last one ends at the right edge. A row of 200
    // by 20 with 4 columns gives a step of 60, with cells at 0, 60, 120 and 180.
    mStep = static_cast<float>(getWidth() - 2 * half) / static_cast<float>(mNbColumn - 1);
    UpdateViewFromModel(0);
}

void MatrixLine::DrawCell(juce::Graphics& g, int x, bool lit)
{
    juce::Image* image =
        GetImageByName(lit ? EditorNames::MatrixLine::kImgOn : EditorNames::MatrixLine::kImgOff);
    if (image == nullptr || !image->isValid())
        return;
    // The whole image is stretched into the cell. The width is limited to what remains of the row:
    // at a height of 21 the halves add up to 20, so the last cell starts at 180 of 200 and is
    // drawn 20 wide.
    g.drawImage(*image, x, 0, std::min(mCell, getWidth() - x), mCell, 0, 0, image->getWidth(),
                image->getHeight());
}

void MatrixLine::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    const int value = GetValue();
    // The limit keeps the shifts within the bits in use. A column outside the mask leaves its
    // place empty, and the others do not move up.
    for (int i = 0; i < std::min(mNbColumn, kMaxBits); ++i)
        if ((mMask >> i) & 1)
            DrawCell(g, static_cast<int>(static_cast<float>(i) * mStep), ((value >> i) & 1) != 0);
}

void MatrixLine::mouseDown(const juce::MouseEvent& event)
{
    const int column = ColumnAt(event.getPosition().x);
    // Tests the range before the shift, and the mask so that a press on an empty place changes
    // nothing. The base class still gets the press in either case.
    if (column >= 0 && column < kMaxBits && ((mMask >> column) & 1) != 0)
        ToggleBit(column);
    SmartComponent::mouseDown(event);
}

// With mMouseToParent off, the base class is not told about the mouse entering or leaving.
void MatrixLine::mouseEnter(const juce::MouseEvent& event)
{
    if (mMouseToParent)
        SmartComponent::mouseEnter(event);
}

void MatrixLine::mouseExit(const juce::MouseEvent& event)
{
    if (mMouseToParent)
        SmartComponent::mouseExit(event);
}

// Saves the bit field as decimal text, so columns 0 and 2 give "5".
DeclarativeUI::SmartComponent::StateProperties MatrixLine::GetStateProperties()
{
    StateProperties state = SmartComponent::GetStateProperties();
    state[kStateKey] = std::to_string(GetValue());
    return state;
}

// False can also mean that the base state was applied but the value is absent; the parameter then
// keeps its value. Text that is not a number is read as 0, which turns all cells off.
bool MatrixLine::SetStateProperties(const StateProperties& state)
{
    if (!SmartComponent::SetStateProperties(state))
        return false;
    const auto found = state.find(kStateKey);
    if (found == state.end())
        return false;
    SetActiveParamsValue(std::strtof(found->second.c_str(), nullptr), false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// MatrixHighlight

MatrixHighlight::MatrixHighlight(const std::string& name, int columns, juce::Colour grid,
                                 juce::Colour highlight)
    : SmartComponent(name),
      ISmartComponentListener(name),
      mColumns(columns),
      mGridColour(grid),
      mHighlightColour(highlight),
      mColumnCentres(static_cast<std::size_t>(columns))
{
}

// Takes back the registration made by the rows while the children can still be reached, so that no
// row keeps a pointer to a destroyed listener.
MatrixHighlight::~MatrixHighlight()
{
    for (int index = 0; index < GetNbChildren(); ++index)
        if (SmartComponent* line = GetChild(index))
            line->RemoveListener(this);
}

MatrixHighlightAttributes MatrixHighlight::GetMatrixHighlightAttribute(
    XmlNode* node, DeclarativeUI::UIBuilder& builder)
{
    namespace Names = EditorNames::MatrixHighlight;
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    MatrixHighlightAttributes attributes;
    // The count goes through EvaluateInt with the builder's context, unlike the count of a
    // MatrixLine, which is read as a plain number.
    if (const XmlAttribute* columns = node->first_attribute(Names::kColumns))
        attributes.mColumns =
            DeclarativeUI::UIBuilderUtils::EvaluateInt(AttributeValue(*columns), context);
    const auto colour = [&](const char* attribute) {
        const XmlAttribute* found = node->first_attribute(attribute);
        return found == nullptr ? juce::Colours::transparentBlack
                                : AColour::GetColourFromAttribute(found, context.mStringConstants);
    };
    attributes.mGridColour = colour(Names::kColor);
    attributes.mHighlightColour = colour(Names::kHlColor);
    return attributes;
}

MatrixHighlight* MatrixHighlight::Create(XmlNode* node, const std::string& name,
                                         DeclarativeUI::UIBuilder& builder)
{
    const MatrixHighlightAttributes attributes = GetMatrixHighlightAttribute(node, builder);
    // Also protects the constructor, which converts the count to an unsigned size for its vector:
    // a negative one would become huge.
    if (attributes.mColumns < 2)
        WIDGET_THROW(kHighlightClass, std::string(EditorNames::Elements::kMatrixHighlight) + " " +
                                          name + ": columns must be 2 or more");
    return new MatrixHighlight(name, attributes.mColumns, attributes.mGridColour,
                               attributes.mHighlightColour);
}

// Takes the first column whose centre is within half a step, limits included, so a tie goes to the
// left. With centres at 10, 70, 130 and 190, x = 40 is column 0, 41 is column 1, and 221 is past
// the last one and gives -1.
int MatrixHighlight::FindColumn(int x) const
{
    const float half = static_cast<float>(std::lround(mStep)) * 0.5f;
    for (std::size_t i = 0; i < mColumnCentres.size(); ++i)
        if (static_cast<float>(std::abs(x - mColumnCentres[i])) <= half)
            return static_cast<int>(i);
    return -1;
}

void MatrixHighlight::UpdateAfterChildrenLoading()
{
    // Gives mRowTops one entry per child; ResizeChildren just fills the entries that exist, so
    // this must come first.
    mRowTops.assign(static_cast<std::size_t>(GetNbChildren()), 0);
    ResizeChildren();
}

void MatrixHighlight::ResizeChildren()
{
    // The base class goes first because the geometry below is read from the bounds of the
    // children.
    SmartComponent::ResizeChildren();
    SmartComponent* first = GetChild(0);
    if (first == nullptr)
        return;
    const int x0 = first->getX();
    mCell = first->getHeight();
    // The first child stands for all rows, so they should share its left edge, width and height.
    // Its cells are square, which makes the distance between the first and last centre the width
    // less the height.
    mStep = static_cast<float>(first->getWidth() - first->getHeight()) /
            static_cast<float>(mColumns - 1);
    for (std::size_t i = 0; i < mRowTops.size(); ++i)
        if (SmartComponent* row = GetChild(static_cast<int>(i)))
            mRowTops[i] = row->getY();
    // Centres are in this component's coordinates, hence x0. Rows of 200 by 20 at x = 5 with 4
    // columns have centres at 15, 75, 135 and 195.
    for (std::size_t i = 0; i < mColumnCentres.size(); ++i)
        mColumnCentres[i] = mCell / 2 + static_cast<int>(static_cast<float>(i) * mStep) + x0;
}

void MatrixHighlight::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    if (mColumnCentres.empty() || mRowTops.empty())
        return;
    const float t = static_cast<float>(getHeight()) * 0.005f;
    // Column lines stop at the middle of the last child's row, so the children must be in order
    // from top to bottom.
    const float bottom = static_cast<float>(mRowTops.back() + mCell / 2);
    const float width = static_cast<float>(getWidth());
    const auto rowLine = [&](int top) { return static_cast<float>(top + mCell / 2); };
    g.setColour(mGridColour);
    for (int x : mColumnCentres)
        g.drawLine(static_cast<float>(x), 0.0f, static_cast<float>(x), bottom, t);
    for (int top : mRowTops)
        g.drawLine(0.0f, rowLine(top), width, rowLine(top), t);
    // The last hovered column and row are kept when the mouse leaves, and their lines are then
    // drawn in a transparent colour.
    g.setColour(mHovered ? mHighlightColour : juce::Colours::transparentWhite);
    if (mHoveredColumn >= 0 && mHoveredColumn < static_cast<int>(mColumnCentres.size()))
    {
        const float x =
            static_cast<float>(mColumnCentres[static_cast<std::size_t>(mHoveredColumn)]);
        g.drawLine(x, 0.0f, x, bottom, 2.0f * t);
    }
    // mHoveredRow is the top of the row in pixels, not its index, so it goes through rowLine like
    // the entries of mRowTops.
    if (mHoveredRow >= 0)
        g.drawLine(0.0f, rowLine(mHoveredRow), width, rowLine(mHoveredRow), 2.0f * t);
}

void MatrixHighlight::mouseEnter(const juce::MouseEvent& event)
{
    mHovered = true;
    repaint();
    SmartComponent::mouseEnter(event);
}

void MatrixHighlight::mouseExit(const juce::MouseEvent& event)
{
    mHovered = false;
    repaint();
    SmartComponent::mouseExit(event);
}

// When the mouse passes from this component onto a row, JUCE sends mouseExit here before the row
// gets its mouseEnter, so the flag ends up true again.
void MatrixHighlight::onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&)
{
    mHovered = true;
}

void MatrixHighlight::onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&)
{
    mHovered = false;
}

void MatrixHighlight::onSmartComponentMouseMove(SmartComponent* row, const juce::MouseEvent& event)
{
    // The event is relative to the row, while the column centres are relative to this component,
    // so it is converted first.
    const int column = FindColumn(event.getEventRelativeTo(this).getPosition().x);
    const int top = row->getY();
    // Repaints only when the mouse reaches another column or row, not on each move within the same
    // cell.
    if (column != mHoveredColumn || top != mHoveredRow)
    {
        mHoveredColumn = column;
        mHoveredRow = top;
        repaint();
    }
    // Passes the move on as if it had happened on this component itself.
    SmartComponent::mouseMove(event.getEventRelativeTo(this));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
