/*
 * Draws one frame of slice data as a lit surface and keeps it in step with the bound parameters.
 * UpdateViewFromModel turns parameter changes into camera, frame and play state; Update copies the
 * frame's leading valid blocks into mSliceValues and sets mValidRowCount. RenderOpenGL only reads
 * that state: it paints the picture and the axes, then has BuildSurface make strips and normals
 * from the rows. An id's place in the list built by ExpandParamIds decides its meaning, so that
 * order and the index tests here must change together.
 */
#include "jucemeridanelib/widgets/straven/ThreeDWaveDisplay.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::WaveDisplay3d;

using Vertex = ThreeDWaveDisplay::Vertex;

Vertex Minus(Vertex a, Vertex b)
{
    return {a.mX - b.mX, a.mY - b.mY, a.mZ - b.mZ};
}

Vertex Cross(Vertex a, Vertex b)
{
    return {a.mY * b.mZ - a.mZ * b.mY, a.mZ * b.mX - a.mX * b.mZ, a.mX * b.mY - a.mY * b.mX};
}

float Length(Vertex a)
{
    return std::sqrt(a.mX * a.mX + a.mY * a.mY + a.mZ * a.mZ);
}

Vertex Scaled(Vertex a, float s)
{
    return {a.mX * s, a.mY * s, a.mZ * s};
}

float Dot(Vertex a, Vertex b)
{
    return a.mX * b.mX + a.mY * b.mY + a.mZ * b.mZ;
}

}  // namespace

// Keeps the first eight ids as they are and replaces the ninth by a run of consecutive ids, one
// per frame and slice. The slices of a frame lie next to each other: slice 0 of the second frame
// is entry 8 + 51 = 59.
std::vector<ParamId> ThreeDWaveDisplay::ExpandParamIds(const std::vector<ParamId>& ids)
{
    std::vector<ParamId> list;
    list.reserve(kListSize);
    for (std::size_t k = 0; k < 8; ++k)
        list.push_back(k < ids.size() ? ids[k] : ParamId{0});
    const ParamId blocks = ids.size() > 8 ? ids[8] : ParamId{0};
    for (ParamId k = 0; k < kNbFrames * kNbSlices; ++k)
        list.push_back(blocks + k);
    return list;
}

ThreeDWaveDisplay::ThreeDWaveDisplay(const std::string& name,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<ParamId>& ids)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mParamIds(ids),
      mSliceValues(kNbSlices)
{
    RegisterSlot<void()>(Names::kUpdate, DeclarativeUI::e_void_void, [this] { Update(); });
    SetRendersWithOpenGL(true);
}

ThreeDWaveDisplay::~ThreeDWaveDisplay()
{
    // The Update slot captures this, so its connections are cut before the members it writes are
    // destroyed.
    DisconnectIncomingConnections();
}

ThreeDWaveDisplay* ThreeDWaveDisplay::Create(XmlNode* node, const std::string& name,
                                             DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    const XmlAttribute* image = node->first_attribute(Names::kOpenglBgImg);
    const std::string path =
        image == nullptr
            ? std::string()
            : DeclarativeUI::ReplaceStringConstants(AttributeValue(*image),
                                                    builder.GetContext().mStringConstants);
    auto display =
        std::make_unique<ThreeDWaveDisplay>(name, builder.GetContext().mParamControllerGenerator,
                                            ExpandParamIds(params.mIds));
    if (!path.empty() && !display->SetImage(Names::kOpenglBgImg, path, false))
        DUI_THROW_AT_FUNCTION("Can't find image " + path + " for 3dwavedisplay " + name);
    display->InitMidiAssignables(builder.GetMidiAssignmentManager(), display.get());
    return display.release();
}

// Counts from -1, so mValidRowCount ends as the index of the last valid slice, which is also the
// number of strips between the rows: three valid slices give 2, a single one gives 0 and no
// surface. Rows beyond it keep older values, which BuildSurface doesn't read.
void ThreeDWaveDisplay::Update()
{
    mValidRowCount = -1;
    if (!FrameValid())
        return;
    for (int s = 0; s < kNbSlices; ++s)
    {
        const ParamId id = mParamIds[static_cast<std::size_t>(8 + kNbSlices * mFrame + s)];
        const ParamDataValue data = GetParameterController(id)->GetDataValue();
        // A missing or wrongly sized block ends the run just as an unmarked one does; later valid
        // blocks are ignored, so the rows in use have no gap.
        if (data.mData == nullptr || data.mSize != static_cast<std::uint64_t>(kBlockSize))
            break;
        float floats[kBlockSize / 4];
        std::memcpy(floats, data.mData, kBlockSize);
        if (floats[0] != 1.0f)
            break;
        ++mValidRowCount;
        std::copy(floats + kFirstValue, floats + kFirstValue + kNbValues,
                  mSliceValues[static_cast<std::size_t>(s)].begin());
    }
}

void ThreeDWaveDisplay::UpdateViewFromModel(ParamId id)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), id);
    if (found == mParamIds.end())
        return;
    // If an id occurs twice, only its first entry is served. Entries from 8 on are found but
    // change nothing, so new block contents wait for Update.
    const int n = static_cast<int>(found - mParamIds.begin());
    IParameterController* controller = GetParameterController(id);
    if (n <= 5)
        mView[static_cast<std::size_t>(n)] = 2.0f * controller->GetValue() - 1.0f;
    else if (n == 6)
    {
        // Discrete index 0 becomes -1, which FrameValid rejects, so Update then leaves
        // mValidRowCount at -1.
        mFrame = controller->GetDiscreteIndex() - 1;
        Update();
    }
    else if (n == 7)
    {
        const ParamDataValue data = controller->GetDataValue();
        if (data.mData == nullptr || data.mSize != static_cast<std::uint64_t>(kPlayStateSize) ||
            !FrameValid())
            return;
        float floats[kPlayStateSize / 4];
        std::memcpy(floats, data.mData, kPlayStateSize);
        // Frame index 2 reads floats 16 and 17. A fraction of 0.5 gives 25.5 and so slice 25; 1.0
        // would give 51, hence the limit of 50.
        mPlaySlice = std::min(static_cast<int>(51.0f * floats[6 * mFrame + 4]), 50);
        mPlayPosition = floats[6 * mFrame + 5];
        if (isShowing())
            repaint();
    }
}

void ThreeDWaveDisplay::UpdateAfterChildrenLoading()
{
    // List order puts the frame selector before the play state, which is read only with a valid
    // mFrame. The fill below wipes the rows that the selector's Update has read, so the last
    // Update is needed to load them again.
    for (ParamId id : mParamIds)
        UpdateViewFromModel(id);
    for (Row& row : mSliceValues)
        row.fill(0.0f);
    Update();
}

ThreeDWaveDisplay::Surface ThreeDWaveDisplay::BuildSurface(const std::vector<Row>& rows, int strips)
{
    Surface surface;
    // A strip needs two rows, so rows.size() - 1 is the most possible. n is also the divisor for
    // z: the last row used lies at 1 however many rows there are.
    const int n = std::min(strips, static_cast<int>(rows.size()) - 1);
    if (n < 1)
        return surface;
    const float last = static_cast<float>(kNbValues - 1);
    auto at = [&](int k, int r) -> Vertex {
        return {static_cast<float>(k) / last,
                rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)],
                static_cast<float>(r) / static_cast<float>(n)};
    };
    // Central differences inside, one-sided at the edges; the normal faces up (y > 0).
    auto normal = [&](int k, int r) -> Vertex {
        const Vertex across =
            Minus(at(std::min(k + 1, kNbValues - 1), r), at(std::max(k - 1, 0), r));
        const Vertex deep = Minus(at(k, std::min(r + 1, n)), at(k, std::max(r - 1, 0)));
        // The differences are full vectors whose x and z parts carry the step, so the shorter
        // spans at the edges need no scaling. The y part is dz * dx, and on a flat area the result
        // points along (0, 1, 0).
        Vertex up = Cross(deep, across);
        if (up.mY < 0.0f)
            up = Scaled(up, -1.0f);
        const float length = Length(up);
        return length > 0.0f ? Scaled(up, 1.0f / length) : Vertex{0.0f, 1.0f, 0.0f};
    };
    for (int j = 0; j < n; ++j)
    {
        std::vector<Vertex> strip;
        std::vector<Vertex> normals;
        for (int k = 0; k < kNbValues; ++k)
        {
            strip.push_back(at(k, j + 1));
            normals.push_back(normal(k, j + 1));
            strip.push_back(at(k, j));
            normals.push_back(normal(k, j));
        }
        surface.mStrips.push_back(std::move(strip));
        surface.mNormals.push_back(std::move(normals));
    }
    return surface;
}

// An eye at (0, 0, 1) and a centre at the origin give f = (0, 0, -1), s = (1, 0, 0), u = (0, 1, 0)
// and a translation of (0, 0, -1).
std::array<float, 16> ThreeDWaveDisplay::LookAt(Vertex eye, Vertex centre, Vertex up)
{
    std::array<float, 16> m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    const Vertex forward = Minus(centre, eye);
    const float forwardLength = Length(forward);
    if (forwardLength <= 0.0f)
        return m;
    const Vertex f = Scaled(forward, 1.0f / forwardLength);
    const Vertex side = Cross(f, up);
    const float sideLength = Length(side);
    // With a unit up vector this length is the sine of its angle to f; a view straight up or down
    // gives nearly 0 and no usable side direction.
    if (sideLength <= 1e-6f)
        return m;
    const Vertex s = Scaled(side, 1.0f / sideLength);
    const Vertex u = Cross(s, f);
    // Rows s, u, -f; then the eye moved to the origin.
    m = {s.mX, u.mX, -f.mX, 0.0f, s.mY,         u.mY,         -f.mY,       0.0f,
         s.mZ, u.mZ, -f.mZ, 0.0f, -Dot(s, eye), -Dot(u, eye), Dot(f, eye), 1.0f};
    return m;
}

// Draws through a temporary 2D context that covers the whole target component in physical pixels.
// The scale transform lets the rest use logical coordinates, with the widget's bounds converted to
// the target's. The picture is stretched to the widget without keeping its proportions.
void ThreeDWaveDisplay::DrawBackground()
{
    juce::OpenGLContext* context = juce::OpenGLContext::getCurrentContext();
    juce::Image* image = GetImageByName(Names::kOpenglBgImg);
    if (context == nullptr || image == nullptr || image->isNull())
        return;
    juce::Component* target = context->getTargetComponent();
    if (target == nullptr)
        return;
    const double scale = context->getRenderingScale();
    std::unique_ptr<juce::LowLevelGraphicsContext> low(
        juce::createOpenGLGraphicsContext(*context, juce::roundToInt(scale * target->getWidth()),
                                          juce::roundToInt(scale * target->getHeight())));
    if (low == nullptr)
        return;
    juce::Graphics g(*low);
    g.addTransform(juce::AffineTransform::scale(static_cast<float>(scale)));
    const juce::Rectangle<int> area = target->getLocalArea(this, getLocalBounds());
    g.drawImage(*image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0,
                image->getWidth(), image->getHeight(), false);
}

void ThreeDWaveDisplay::RenderOpenGL()
{
    using namespace juce::gl;
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawBackground();
    // The picture's pass leaves its own state: ours again.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(0);

    const std::array<float, 16> view =
        LookAt({mView[0], mView[1], mView[2]}, {mView[3], mView[4], mView[5]}, {0.0f, 1.0f, 0.0f});
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The view is all the projection matrix holds, so there is no perspective, and what lies
    // outside -1 ... 1 in view coordinates is clipped.
    glLoadMatrixf(view.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const GLfloat light[] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The position is transformed by the modelview matrix current at this call; with the identity
    // there, the light stays at (1, 1, 1) in the surface's space however the camera moves.
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glLineWidth(2.0f);
    const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 1.0f);
    for (int k = 0; k < kNbValues; ++k)
    {
        const float x = static_cast<float>(k) / static_cast<float>(kNbValues - 1);
        glVertex3f(x, 0.0f, 0.0f);
        glVertex3f(x, 0.0f, -0.02f);
    }
    glEnd();

    if (mValidRowCount < 1 || !FrameValid())
        return;
    const Surface surface = BuildSurface(mSliceValues, mValidRowCount);
    for (std::size_t j = 0; j < surface.mStrips.size(); ++j)
    {
        // Slice 0 at position 0 is also the initial state, so it doesn't count as playing.
        const bool playing = static_cast<int>(j) == mPlaySlice && (j != 0 || mPlayPosition != 0.0f);
        const float green = playing ? (mPlayPosition + 1.0f) * 0.5f : 1.0f;
        const GLfloat diffuse[] = {0.0f, green, 0.0f, 0.5f};
        const GLfloat ambient[] = {0.0f, 0.0f, 0.9f, 1.0f};
        const GLfloat specular[] = {0.0f, 0.0f, 0.5f, 0.5f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 120.0f);
        glBegin(GL_QUAD_STRIP);
        for (std::size_t v = 0; v < surface.mStrips[j].size(); ++v)
        {
            const Vertex& normal = surface.mNormals[j][v];
            const Vertex& vertex = surface.mStrips[j][v];
            glNormal3f(normal.mX, normal.mY, normal.mZ);
            glVertex3f(vertex.mX, vertex.mY, vertex.mZ);
        }
        glEnd();
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
