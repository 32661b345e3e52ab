#pragma once
// Paints the pictures of a skin recipe (SkinRecipe.h) with JUCE's renderer, the one the editor
// uses: SVG sources through juce::Drawable, arcs as paths, texts in the skin's font, into ARGB
// images, then written as PNG files under one folder per size.
//
// The painter needs JUCE's GUI side initialised on the calling thread (drawings are
// components); it is used by the build-time program SkinPictureRenderer and by its tests. SVG
// sources are read once from the source folder, with the palette's names replaced by colours.
// Missing or unreadable sources, and files that cannot be written, are CExceptions naming them.

#include "jucemeridanelib/SkinPictures/SkinRecipe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace SkinPictures {

class SkinPainter
{
public:
    // `fontFile` is the typeface of the texts of dials (may be empty when the recipe has none).
    SkinPainter(std::string sourceFolder, Palette palette, const std::string& fontFile);

    juce::Image RenderPicture(const PictureRecipe& picture, float scale);
    // `frames` square frames of size x scale pixels, stacked from top to bottom.
    juce::Image RenderStrip(const StripRecipe& strip, const StripVariant& variant, float scale);
    juce::Image RenderDial(const DialRecipe& dial, float scale);

    // Renders every picture, strip variant and dial of the recipe at every size into
    // `outputFolder`/<size folder>/<name> (a strip variant as its numbered frame files, see
    // SkinRecipe.h), and the predefined pictures into `outputFolder`/kPredefinedFolder/<name>;
    // returns the files written.
    std::vector<std::string> RenderAll(const SkinRecipe& recipe, const std::string& outputFolder);

    // The angle (radians, clockwise from the top) of a position 0..1 over a sweep in degrees
    // centred on the top.
    static float AngleOf(float position, float sweepDegrees);

private:
    // A source file's text with the palette's names replaced.
    std::string SvgText(const std::string& file) const;
    // The drawing of a source file, loaded once.
    juce::Drawable& Svg(const std::string& file);
    // Draws a drawing stretched into the area, turned by `angle` around the area's centre.
    void DrawSvg(juce::Graphics& g, const std::string& file, juce::Rectangle<float> area,
                 float angle = 0.0f);

    std::string mSourceFolder;
    Palette mPalette;
    juce::Typeface::Ptr mTypeface;
    std::map<std::string, std::unique_ptr<juce::Drawable>> mSvgs;
    std::map<std::string, juce::Rectangle<float>> mViewBoxes;
};

// Writes an image as a PNG file, making its folder; throws CException when it cannot.
void WritePngFile(const juce::Image& image, const std::string& path);

}  // namespace SkinPictures
}  // namespace JuceMeridaneLib
}  // namespace Meridane
