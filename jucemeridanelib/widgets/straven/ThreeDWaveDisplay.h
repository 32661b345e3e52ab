#pragma once
// ThreeDWaveDisplay (element "3dwavedisplay", optional background picture "opengl-bg-img"): the
// current frame's time slices as a lit OpenGL surface, 24 values across (x 0 ... 1), the valid
// slices in depth (z 0 ... 1), under a camera of six view parameters.
//
// Nine parameter ids P0 ... P8 bind 620 parameters: the view (eye x, y, z, centre x, y, z, each
// read as 2 value - 1), the frame selector (frames 1 ... 12 at discrete indices 1 ... 12), the
// 288-byte play state (six floats a frame: play slice at 4, position inside it at 5) and the
// 12 x 51 slice blocks from P8 on (448 bytes; float 0 exactly 1.0 marks a valid slice, floats
// 16 ... 39 its values). The slot "Update" rereads the frame's leading run of valid slices; the
// frame selector and the layout reread them too. The playing strip is drawn brighter. A frame
// outside 1 ... 12 shows nothing and reads no block.
//
// Surface and LookAt are pure functions of the geometry. The widget's state changes on the
// message thread; RenderOpenGL runs on the OpenGL context's thread while the message thread is
// held (the root view renders under its lock), with that context current and its
// compatibility profile (fixed-function lighting).
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <array>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class ThreeDWaveDisplay : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kNbSlices = 51;
    static constexpr int kNbFrames = 12;
    static constexpr int kNbValues = 24;
    static constexpr int kBlockSize = 448;
    static constexpr int kPlayStateSize = 288;
    static constexpr int kFirstValue = 16;
    static constexpr int kListSize = 8 + kNbFrames * kNbSlices;
    using Row = std::array<float, kNbValues>;

    struct Vertex
    {
        float mX = 0.0f;
        float mY = 0.0f;
        float mZ = 0.0f;
    };
    // The quad strips of a surface: strip j holds, for k = 0 ... 23, the vertex of row j + 1 then
    // the vertex of row j, each with its normal (unit length, facing up).
    struct Surface
    {
        std::vector<std::vector<Vertex>> mStrips;
        std::vector<std::vector<Vertex>> mNormals;
    };

    ThreeDWaveDisplay(const std::string& name,
                      DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<ParamId>& ids);
    ~ThreeDWaveDisplay() override;
    // Throws "Can't find image " + path + " for 3dwavedisplay " + name.
    static ThreeDWaveDisplay* Create(XmlNode* node, const std::string& name,
                                     DeclarativeUI::UIBuilder& builder);
    // The 620 bound ids from the nine attribute ids (missing ones read as 0).
    static std::vector<ParamId> ExpandParamIds(const std::vector<ParamId>& ids);
    // The surface of rows 0 ... strips (no strip below 1).
    static Surface BuildSurface(const std::vector<Row>& rows, int strips);
    // The viewing matrix from eye to centre with the up vector, column-major; the identity when
    // the eye is on the centre or the up vector along the view.
    static std::array<float, 16> LookAt(Vertex eye, Vertex centre, Vertex up);

    void UpdateAfterChildrenLoading() override;
    void RenderOpenGL() override;
    void UpdateViewFromModel(ParamId id) override;
    void Update();

    int GetFrame() const { return mFrame; }
    int GetValidRowCount() const { return mValidRowCount; }
    int GetPlaySlice() const { return mPlaySlice; }
    float GetPlayPosition() const { return mPlayPosition; }
    const std::array<float, 6>& GetView() const { return mView; }
    const Row& GetRow(int slice) const { return mSliceValues[static_cast<std::size_t>(slice)]; }

private:
    bool FrameValid() const { return mFrame >= 0 && mFrame < kNbFrames; }
    void DrawBackground();

    std::vector<ParamId> mParamIds;
    std::vector<Row> mSliceValues;
    std::array<float, 6> mView{};
    int mFrame = -1;
    int mValidRowCount = -1;
    int mPlaySlice = 0;
    float mPlayPosition = 0.0f;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
