#pragma once
// The recipe of the skin's pictures: which PNG pictures, knob strips and dial scales the build
// renders from the SVG sources of resources/skin-src, at which sizes, in which colours.
//
//   {
//     "sizes": {"1x": 1, "2x": 2},
//     "font": "texgyreadventor-regular.otf",
//     "pictures": [{"name": "fader_cap.png", "svg": "fader-cap.svg", "width": 24, "height": 12}],
//     "strips": [{"name": "knob_l_{variant}_128.png", "size": 48, "frames": 128,
//                 "body": "knob-large-body.svg", "rotor": "knob-large-pointer.svg",
//                 "sweep": 270, "arc": {"radius": 21, "width": 3, "track": "$C_KNOBTRACK"},
//                 "variants": [{"name": "src", "arc": "$ACC_SRC", "origin": 0}]}],
//     "dials": [{"name": "dial_range6.png", "width": 72, "height": 56, "centre": [36, 30],
//                "radius": 24, "sweep": 270, "colour": "$C_DIALTEXT", "fontsize": 9,
//                "labels": ["Lo", "32", "svg:wave-saw.svg"]}],
//     "predefined": [{"name": "CrossBtn_Hover.png", "svg": "predefined/cross-hover.svg",
//                     "width": 32, "height": 32},
//                    {"name": "Save.svg", "svg": "predefined/icon-save.svg"}]
//   }
//
// Sizes: a folder name and a scale; every picture is rendered once per size into that folder,
// its pixel sizes multiplied by the scale (recipe numbers are at scale 1).
// Strips: `frames` square frames (rendered as one picture stacked from top to bottom, written
// as numbered frame files: "knob_l_src_128.png" becomes "knob_l_src_1281.png" ...
// "knob_l_src_128128.png", which the UI reads one at a time as they are shown); frame i (from
// 0) shows the position i / (frames - 1): the body, the value arc (a track over the whole
// sweep, and the variant's colour from its origin position to the frame's), and the rotor
// turned to the position's angle (the sweep centred on the top). "{variant}" in the name is the
// variant's name.
// Dials: the labels of a stepped knob's items spread over the sweep around a centre, text in the
// font or, for "svg:<file>", a small drawing; one label per item, the first at the sweep's start.
// Predefined: the pictures the look and feel and the dialogs ask for by number, one for every
// size, written once into the folder kPredefinedFolder: a ".png" name is rendered at scale 1 at
// its width and height (given large enough for the biggest screen), a ".svg" name is its source
// with the palette's names replaced.
//
// Colours are names of the skin's palette: the string constants of the skin description whose
// value is an AARRGGBB colour, so the pictures and the description share one palette. In the SVG
// sources a palette name stands for its colour too ("#RRGGBB" once substituted).
//
// Reading errors are CExceptions naming the file and what is wrong. Any thread (nothing here
// touches JUCE's message thread).

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace SkinPictures {

// Palette name -> colour.
using Palette = std::map<std::string, juce::Colour>;

struct SkinSize
{
    std::string mFolder;
    float mScale = 1.0f;
};

struct PictureRecipe
{
    std::string mName;
    std::string mSvg;
    int mWidth = 0;
    int mHeight = 0;
};

struct StripVariant
{
    std::string mName;
    juce::Colour mArc;
    // The position the value arc starts from: 0 for a knob, 0.5 for a bipolar one.
    float mOrigin = 0.0f;
};

struct StripRecipe
{
    std::string mName;
    int mSize = 0;
    int mFrames = 0;
    std::string mBody;
    std::string mRotor;
    float mSweepDegrees = 270.0f;
    float mArcRadius = 0.0f;
    float mArcWidth = 0.0f;
    juce::Colour mTrack;
    std::vector<StripVariant> mVariants;

    // The file name of a variant.
    std::string FileName(const StripVariant& variant) const;
};

struct DialRecipe
{
    std::string mName;
    int mWidth = 0;
    int mHeight = 0;
    juce::Point<float> mCentre;
    float mRadius = 0.0f;
    float mSweepDegrees = 270.0f;
    juce::Colour mColour;
    float mFontSize = 9.0f;
    // Texts, or "svg:<file>" for a drawing.
    std::vector<std::string> mLabels;
};

// Where the predefined pictures go, under the output folder (the image manager's folder).
constexpr const char* kPredefinedFolder = "bitmap/predefined";

struct SkinRecipe
{
    std::vector<SkinSize> mSizes;
    std::string mFont;
    std::vector<PictureRecipe> mPictures;
    std::vector<StripRecipe> mStrips;
    std::vector<DialRecipe> mDials;
    // Width and height are 0 for a ".svg" name.
    std::vector<PictureRecipe> mPredefined;
};

// The string constants of a skin description's "constants" section whose value reads as an
// AARRGGBB colour (eight hexadecimal digits). Throws when the file cannot be read.
Palette ReadPalette(const std::string& skinDescriptionPath);

// Reads a recipe; colour names are looked up in the palette. Throws CException
// "<path>: <what>" for unreadable JSON, a missing or malformed field, or an unknown colour.
SkinRecipe ReadRecipe(const std::string& recipePath, const Palette& palette);

// The SVG text with every palette name replaced by "#RRGGBB" (longer names first).
std::string SubstitutePalette(const std::string& svgText, const Palette& palette);

}  // namespace SkinPictures
}  // namespace JuceMeridaneLib
}  // namespace Meridane
