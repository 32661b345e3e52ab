#pragma once
// Helpers of the envelope editor tests: gestures on a DraggablePoint or an editor with events
// aimed at the component without a window, and the gesture log's brackets counted per
// parameter.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace TarnixTest {

// A press at `from` and drags through `to` (positions in the component), without the release.
inline void PressAndDrag(juce::Component& component, juce::Point<float> from,
                         const std::vector<juce::Point<float>>& to,
                         juce::ModifierKeys modifiers = kLeftButton)
{
    component.mouseDown(MouseEventAt(component, from, modifiers));
    for (const juce::Point<float>& at : to)
        component.mouseDrag(MouseEventAt(component, at, modifiers, from));
}

// A whole drag: press at `from`, drags through `to`, release at the last position.
inline void Drag(juce::Component& component, juce::Point<float> from,
                 const std::vector<juce::Point<float>>& to,
                 juce::ModifierKeys modifiers = kLeftButton)
{
    PressAndDrag(component, from, to, modifiers);
    const juce::Point<float> last = to.empty() ? from : to.back();
    component.mouseUp(MouseEventAt(component, last, {}, from));
}

// Per parameter id, the counts of "begin", "set" and "end" lines of a gesture log, with a
// check that every bracket opened before its writes and closed after them.
struct GestureCounts
{
    int mBegins = 0;
    int mSets = 0;
    int mEnds = 0;
    bool mOrdered = true;
};

inline std::map<int, GestureCounts> CountGestures(const std::vector<std::string>& log)
{
    std::map<int, GestureCounts> counts;
    for (const std::string& line : log)
    {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        const std::string verb = line.substr(0, space);
        if (verb != "begin" && verb != "set" && verb != "end")
            continue;
        const int id = std::stoi(line.substr(space + 1));
        GestureCounts& c = counts[id];
        const bool open = c.mBegins > c.mEnds;
        if (verb == "begin")
        {
            c.mOrdered = c.mOrdered && !open;
            ++c.mBegins;
        }
        else if (verb == "end")
        {
            c.mOrdered = c.mOrdered && open;
            ++c.mEnds;
        }
        else if (verb == "set")
        {
            c.mOrdered = c.mOrdered && open;
            ++c.mSets;
        }
    }
    return counts;
}

// Whether every parameter of the log has one bracket around at least one write.
inline bool OneBracketPerParameter(const std::vector<std::string>& log)
{
    const std::map<int, GestureCounts> counts = CountGestures(log);
    for (const auto& [id, c] : counts)
        if (c.mBegins != 1 || c.mEnds != 1 || !c.mOrdered)
            return false;
    return !counts.empty();
}

// The opacity the look-and-feel's glowing stroke leaves at `distance` pixels from a straight
// line, outside its core: four halos of glowWidth x 1, 0.8, 0.65 and 0.4 at alpha 0.02, 0.04,
// 0.06 and 0.1, each drawn over the others.
inline float GlowOpacity(float distance, float glowWidth)
{
    const float alphas[] = {0.02f, 0.04f, 0.06f, 0.1f};
    const float widths[] = {1.0f, 0.8f, 0.65f, 0.4f};
    float clear = 1.0f;
    for (int halo = 0; halo < 4; ++halo)
        if (distance < glowWidth * widths[halo] / 2.0f)
            clear *= 1.0f - alphas[halo];
    return 1.0f - clear;
}

// The alpha of a picture at a point in component coordinates painted at `scale`.
inline int AlphaAt(const juce::Image& image, float scale, float x, float y)
{
    return image.getPixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale)).getAlpha();
}

// Expects the look-and-feel's glow of `glowWidth` above a horizontal line at `lineY` in column
// `x` of a picture painted over nothing at `scale`: the opacity of its four halos half way
// between their edges, and nothing just past the widest. A glow of another width or another
// shape (one band, three strokes) fails.
inline void ExpectGlowAbove(const juce::Image& image, float scale, float x, float lineY,
                            float glowWidth)
{
    for (const float fraction : {0.2625f, 0.3625f, 0.45f, 0.55f})
    {
        const float distance = fraction * glowWidth;
        const float y = std::floor((lineY - distance) * scale) / scale;
        EXPECT_NEAR(AlphaAt(image, scale, x, y),
                    255.0f * GlowOpacity(fraction * glowWidth, glowWidth), 2.0f)
            << "at " << distance << " px above the line, scale " << scale;
    }
}

}  // namespace TarnixTest
