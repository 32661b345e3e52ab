/*
 * Renders a skin recipe into picture files: RenderAll walks the sizes, has each picture, knob
 * strip and dial drawn at that size's scale, and writes the results as PNG files. Drawing goes
 * through DrawSvg, which takes parsed sources from Svg; that method fills two caches together, the
 * drawings and their view boxes. Palette colours are put into the SVG text before it is parsed.
 * Sources that can't be read and files that can't be written end the run with an exception,
 * leaving files already written in place.
 */
#include "jucemeridanelib/SkinPictures/SkinPainter.h"

#include "basictools/CException.h"

#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {
namespace SkinPictures {

namespace {

// A dial label with this prefix names an SVG file to draw in place of text.
constexpr const char* kSvgLabelPrefix = "svg:";

// Rounds to whole pixels: 33 at scale 1.25 is 41.25 and gives 41.
int Scaled(float pixels, float scale)
{
    return juce::roundToInt(pixels * scale);
}

}  // namespace

// An empty font name leaves mTypeface null, and RenderDial then uses JUCE's default font. A named
// font is loaded from the file's bytes, so it need not be installed; one that fails to load
// throws.
SkinPainter::SkinPainter(std::string sourceFolder, Palette palette, const std::string& fontFile)
    : mSourceFolder(std::move(sourceFolder)), mPalette(std::move(palette))
{
    if (fontFile.empty())
        return;
    juce::MemoryBlock data;
    if (!juce::File(fontFile).loadFileAsData(data))
        THROW_CEXCEPTION("Font " + fontFile + " cannot be read");
    mTypeface = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    if (mTypeface == nullptr)
        THROW_CEXCEPTION("Font " + fontFile + " is no font");
}

float SkinPainter::AngleOf(float position, float sweepDegrees)
{
    const float sweep = juce::degreesToRadians(sweepDegrees);
    return -0.5f * sweep + position * sweep;
}

std::string SkinPainter::SvgText(const std::string& file) const
{
    const juce::File source = juce::File(mSourceFolder).getChildFile(file);
    // Checked first because loadFileAsString returns an empty string for a missing file, which
    // would only surface later as a bad drawing.
    if (!source.existsAsFile())
        THROW_CEXCEPTION("SVG source " + source.getFullPathName().toStdString() + " not found");
    return SubstitutePalette(source.loadFileAsString().toStdString(), mPalette);
}

// Parses a source on first use and keeps it. The reference stays valid as more files are added,
// since the map holds the drawing by pointer.
juce::Drawable& SkinPainter::Svg(const std::string& file)
{
    auto found = mSvgs.find(file);
    if (found != mSvgs.end())
        return *found->second;
    const juce::File source = juce::File(mSourceFolder).getChildFile(file);
    const std::string text = SvgText(file);
    const std::unique_ptr<juce::XmlElement> xml = juce::parseXML(juce::String(text));
    std::unique_ptr<juce::Drawable> drawable =
        xml != nullptr ? juce::Drawable::createFromSVG(*xml) : nullptr;
    if (drawable == nullptr)
        THROW_CEXCEPTION("SVG source " + source.getFullPathName().toStdString() +
                         " is no SVG drawing");
    // The drawing's frame is its view box, not the bounds of what it draws.
    juce::StringArray box;
    // Both spaces and commas separate the numbers, so "0, 0, 64, 64" leaves empty tokens between
    // them; they are removed before the four values are counted. Without exactly four, the drawn
    // bounds serve as the frame.
    box.addTokens(xml->getStringAttribute("viewBox"), " ,", "");
    box.removeEmptyStrings();
    mViewBoxes[file] = box.size() == 4
                           ? juce::Rectangle<float>(box[0].getFloatValue(), box[1].getFloatValue(),
                                                    box[2].getFloatValue(), box[3].getFloatValue())
                           : drawable->getDrawableBounds();
    return *mSvgs.emplace(file, std::move(drawable)).first->second;
}

void SkinPainter::DrawSvg(juce::Graphics& g, const std::string& file, juce::Rectangle<float> area,
                          float angle)
{
    // Has to come before mViewBoxes is read below, because Svg is what fills the entry.
    juce::Drawable& drawable = Svg(file);
    // The view box is stretched to the area without keeping its proportions, then turned about the
    // area's centre. Rotating after the fit keeps that centre fixed.
    const juce::AffineTransform fit =
        juce::RectanglePlacement(juce::RectanglePlacement::stretchToFit)
            .getTransformToFit(mViewBoxes[file], area)
            .followedBy(
                juce::AffineTransform::rotation(angle, area.getCentreX(), area.getCentreY()));
    drawable.draw(g, 1.0f, fit);
}

juce::Image SkinPainter::RenderPicture(const PictureRecipe& picture, float scale)
{
    const int w = Scaled(static_cast<float>(picture.mWidth), scale);
    const int h = Scaled(static_cast<float>(picture.mHeight), scale);
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    DrawSvg(g, picture.mSvg, image.getBounds().toFloat());
    return image;
}

// Draws all frames into one tall image, frame n starting at y = n * size; RenderAll cuts it up
// again.
juce::Image SkinPainter::RenderStrip(const StripRecipe& strip, const StripVariant& variant,
                                     float scale)
{
    const int size = Scaled(static_cast<float>(strip.mSize), scale);
    const auto area = juce::Rectangle<int>(0, 0, size, size).toFloat();
    const float centre = static_cast<float>(size) * 0.5f;
    const float radius = strip.mArcRadius * scale;
    const juce::PathStrokeType stroke(strip.mArcWidth * scale, juce::PathStrokeType::curved,
                                      juce::PathStrokeType::rounded);

    // The body does not move: painted once, then copied into every frame.
    juce::Image body(juce::Image::ARGB, size, size, true);
    {
        // The inner scope ends this Graphics before the image is copied into the frames.
        juce::Graphics g(body);
        DrawSvg(g, strip.mBody, area);
    }
    juce::Path track;
    track.addCentredArc(centre, centre, radius, radius, 0.0f, AngleOf(0.0f, strip.mSweepDegrees),
                        AngleOf(1.0f, strip.mSweepDegrees), true);

    juce::Image image(juce::Image::ARGB, size, size * strip.mFrames, true);
    juce::Graphics g(image);
    for (int frame = 0; frame < strip.mFrames; ++frame)
    {
        // Dividing by frames - 1 puts the first and last frames exactly on the ends of the sweep:
        // 5 frames stand at 0, 0.25, 0.5, 0.75 and 1.
        const float position = static_cast<float>(frame) / static_cast<float>(strip.mFrames - 1);
        // setOrigin is relative to the current origin, so the state is restored after each frame;
        // otherwise the offsets would add up. The clip keeps a stroke or a turned rotor out of the
        // neighbouring frames.
        const juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(0, frame * size);
        g.reduceClipRegion(0, 0, size, size);
        g.drawImageAt(body, 0, 0);
        g.setColour(strip.mTrack);
        g.strokePath(track, stroke);
        // The value arc grows from the variant's origin rather than from the start of the sweep.
        // With origin 0.5, a sweep of 270 degrees and position 0.25 it runs between -67.5 degrees
        // and 0; min and max below put the ends in rising order.
        const float from = AngleOf(variant.mOrigin, strip.mSweepDegrees);
        const float to = AngleOf(position, strip.mSweepDegrees);
        // At the origin the arc has practically no length and is left out, so that frame shows
        // just the track.
        if (std::abs(to - from) > 1e-4f)
        {
            juce::Path value;
            value.addCentredArc(centre, centre, radius, radius, 0.0f, std::min(from, to),
                                std::max(from, to), true);
            g.setColour(variant.mArc);
            g.strokePath(value, stroke);
        }
        // Drawn last, so the rotor lies over the body and both arcs.
        DrawSvg(g, strip.mRotor, area, to);
    }
    return image;
}

// Spreads the labels evenly over the sweep using AngleOf, so they line up with the frames of a
// strip that has the same sweep.
juce::Image SkinPainter::RenderDial(const DialRecipe& dial, float scale)
{
    juce::Image image(juce::Image::ARGB, Scaled(static_cast<float>(dial.mWidth), scale),
                      Scaled(static_cast<float>(dial.mHeight), scale), true);
    juce::Graphics g(image);
    const juce::Font font = mTypeface != nullptr
                                ? juce::Font(mTypeface).withHeight(dial.mFontSize * scale)
                                : juce::Font(dial.mFontSize * scale);
    g.setFont(font);
    g.setColour(dial.mColour);
    const auto count = static_cast<float>(dial.mLabels.size() - 1);
    for (std::size_t i = 0; i < dial.mLabels.size(); ++i)
    {
        const float angle = AngleOf(static_cast<float>(i) / count, dial.mSweepDegrees);
        // Y grows downwards, hence the minus before the cosine: with centre (50, 50) and radius
        // 40, angle 0 lands at (50, 10) and +90 degrees at (90, 50). The scale is applied last, so
        // the recipe's values are unscaled pixels.
        const juce::Point<float> at((dial.mCentre.x + dial.mRadius * std::sin(angle)) * scale,
                                    (dial.mCentre.y - dial.mRadius * std::cos(angle)) * scale);
        const std::string& label = dial.mLabels[i];
        if (label.rfind(kSvgLabelPrefix, 0) == 0)
        {
            // The picture's box is as high as the font and 1.6 times as wide: font size 10 at
            // scale 2 gives 32 by 20 pixels, and DrawSvg stretches the drawing to it.
            const float h = dial.mFontSize * scale;
            DrawSvg(g, label.substr(std::string(kSvgLabelPrefix).size()),
                    juce::Rectangle<float>(h * 1.6f, h).withCentre(at));
            continue;
        }
        // Decoded explicitly as UTF-8, so labels may hold characters beyond ASCII.
        const juce::String text = juce::String::fromUTF8(label.c_str());
        const float w = font.getStringWidthFloat(text) + 2.0f;
        g.drawText(text, juce::Rectangle<float>(w, font.getHeight()).withCentre(at),
                   juce::Justification::centred, false);
    }
    return image;
}

// Returns the paths in the order they were written. Pictures, strips and dials are repeated for
// each size; the predefined ones are made once, unscaled.
std::vector<std::string> SkinPainter::RenderAll(const SkinRecipe& recipe,
                                                const std::string& outputFolder)
{
    std::vector<std::string> written;
    const juce::File output(outputFolder);
    // The path is recorded after the write has succeeded, so a failed picture never enters the
    // list.
    auto write = [&](const juce::Image& image, const SkinSize& size, const std::string& name) {
        const std::string path =
            output.getChildFile(size.mFolder).getChildFile(name).getFullPathName().toStdString();
        WritePngFile(image, path);
        written.push_back(path);
    };
    for (const SkinSize& size : recipe.mSizes)
    {
        for (const PictureRecipe& picture : recipe.mPictures)
            write(RenderPicture(picture, size.mScale), size, picture.mName);
        for (const StripRecipe& strip : recipe.mStrips)
            for (const StripVariant& variant : strip.mVariants)
            {
                // One file per frame, "<name>1.png" ... "<name><frames>.png": the UI decodes
                // a frame when it is first shown instead of every frame of every strip at once.
                const std::string name = strip.FileName(variant);
                // "knob.png" splits into "knob" and ".png", making frame 0 "knob1.png". A name
                // without a dot becomes the stem as a whole, with an empty extension.
                const std::string stem = name.substr(0, name.rfind('.'));
                const std::string extension = name.substr(stem.size());
                const juce::Image image = RenderStrip(strip, variant, size.mScale);
                // The side is read from the image, so the cuts fall on the same rounded size
                // RenderStrip used.
                const int side = image.getWidth();
                for (int frame = 0; frame < strip.mFrames; ++frame)
                    write(image.getClippedImage({0, frame * side, side, side}), size,
                          stem + std::to_string(frame + 1) + extension);
                // The single picture of stacked frames an earlier build may have left.
                output.getChildFile(size.mFolder).getChildFile(name).deleteFile();
            }
        for (const DialRecipe& dial : recipe.mDials)
            write(RenderDial(dial, size.mScale), size, dial.mName);
    }
    const juce::File predefined = output.getChildFile(kPredefinedFolder);
    for (const PictureRecipe& picture : recipe.mPredefined)
    {
        const std::string path =
            predefined.getChildFile(picture.mName).getFullPathName().toStdString();
        // A width above 0 asks for a PNG at scale 1; otherwise the SVG text itself is written,
        // with the palette already substituted.
        if (picture.mWidth > 0)
            WritePngFile(RenderPicture(picture, 1.0f), path);
        else
        {
            Svg(picture.mSvg);  // a source that is no drawing is refused here
            // The folder is made first because this branch doesn't go through WritePngFile, which
            // makes its own.
            if (!predefined.createDirectory() ||
                !juce::File(path).replaceWithText(juce::String(SvgText(picture.mSvg))))
                THROW_CEXCEPTION("Picture " + path + " cannot be written");
        }
        written.push_back(path);
    }
    return written;
}

// Makes missing parent folders and replaces an existing file.
void WritePngFile(const juce::Image& image, const std::string& path)
{
    const juce::File file(path);
    if (!file.getParentDirectory().createDirectory())
        THROW_CEXCEPTION("Folder of " + path + " cannot be made");
    // FileOutputStream continues at the end of an existing file, so without this the new picture
    // would be appended to the old bytes.
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, out))
        THROW_CEXCEPTION("Picture " + path + " cannot be written");
}

}  // namespace SkinPictures
}  // namespace JuceMeridaneLib
}  // namespace Meridane
