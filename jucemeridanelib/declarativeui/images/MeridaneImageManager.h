#pragma once
// The process-wide store of the UI's bitmaps and vector drawings, reached through
// CSingleton<MeridaneImageManager>::GetInstance().
//
// Image paths of a UI description are templates that may hold "__SKIN__" and "__SIZE__"; the
// manager replaces them by the current skin and size names ("__SIZE__" first), finds the file in
// the product's resources (Meridane::Resources; a path starting with "/" is taken as it is),
// loads bitmaps through JUCE's image cache and ".svg" files as JUCE drawables, keeps what it
// loaded under the template, and reloads the bitmaps whose template holds a placeholder when the
// skin or the size changes. Image strips are numbered frame files sharing one template
// ("knob.png" -> "knob1.png", "knob2.png", ...), each read when first asked for and then kept
// (the skin's knob strips come so: an editor decodes only the frames it shows), or one picture
// of frames stacked from top to bottom that the manager cuts into frames in memory (resources
// are never written to). A small
// numbered table holds predefined images
// (the window close button's three states and a few icons).
//
// A missing file never throws: lookups give an empty path, a null image, false or null, and
// Resources writes its own log line. A damaged picture is a missing one: bitmaps are checked
// (ImageFileCheck.h) and decoded by the UI's own PNG decoder (PngDecoder.h), never by JUCE's,
// and a picture either refuses is logged and drawn empty. Entries are only added or replaced; pointers handed out for
// a bitmap become invalid when that bitmap is reloaded (holders fetch it again after a skin or
// size change).
//
// Created on first use under the singleton's mutex and destroyed when the GUI shuts down.
// Message thread only.

#include "basictools/CSingleton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class MeridaneImageManager : public CSingleton<MeridaneImageManager>
{
public:
    static constexpr const char* kSkinPlaceholder = "__SKIN__";
    static constexpr const char* kSizePlaceholder = "__SIZE__";

    // Numbers of the predefined images.
    enum PredefinedImage
    {
        kCrossButtonPressed = 0,
        kCrossButtonHover = 1,
        kCrossButtonInactive = 2,
        kExportIcon = 3,
        kImportIcon = 4,
        kInfosIcon = 5,
        kSaveIcon = 6,
        kSaveAsIcon = 7,
        kSettingsIcon = 8,
        kZoomIcon = 9,
    };

    ~MeridaneImageManager() override;

    // Where an image lives, without loading it. With `strip`, the first frame (the resolved
    // path's name + "1" + its extension) is looked for first, quietly (a strip is often one
    // picture), then the resolved path itself.
    // On success `outPath` is the found folder (absolute) followed by the template with its
    // placeholders kept, so it resolves again after a skin or size change; otherwise false and
    // an empty `outPath`. `warn` makes a missing file a warning line.
    bool LoadImage(const std::string& templatePath, std::string& outPath, bool strip, bool warn);

    // The path with its placeholders replaced, found (with a warning when missing and `warn`),
    // absolute; empty when not found.
    std::string ResolveImagePath(const std::string& path, bool warn = true);
    // ResolveImagePath, then the image through JUCE's image cache (decoded by PngDecoder.h the
    // first time); a null image when missing or damaged (an error line says why).
    juce::Image GetImageFromPath(const std::string& path, bool warn = true);

    // Loads (first time, timed) or reloads the bitmap of a template key.
    void ReloadImage(const std::string& key);
    // The bitmap stored under exactly this key, owned by the manager; null when none.
    juce::Image* FindImage(const std::string& key);

    // Records (or refreshes) the resolved path of an image strip; a strip cut from one picture
    // is cut again.
    void ReloadImageStrip(const std::string& key);
    // Frame `index` (from 1) of a recorded strip: the frame cut in memory when the strip was
    // sliced, else the frame file (the resolved path's name + index + extension); a null image
    // when the key was not recorded or has no such frame. `warn` makes a missing frame file a
    // warning line (a probe for frame files passes false).
    juce::Image GetStripImage(const std::string& key, int index, bool warn = true);
    // Cuts the strip's single picture (the key resolved) into `frameCount` frames of equal
    // height (the picture's height / frameCount, the remainder rows unused), kept in memory
    // under the key and cut again after a skin or size change. False, keeping nothing, when the
    // picture cannot be loaded or is less than `frameCount` pixels high.
    bool SliceImageStrip(const std::string& key, int frameCount);

    // The drawing of a file (SVG in practice), loaded once and kept under the path as given; null
    // when the file is missing (a later call tries again). Not reloaded on skin or size changes.
    juce::Drawable* GetDrawable(const std::string& path);

    // A predefined image, loaded on first use; null (and an error line) for a number outside
    // the table.
    juce::Image* GetImage(int number);
    // The path of a predefined image; a number outside the table is entered with an empty path.
    std::string GetPredefinedImagePath(int number);

    std::string GetSkinName() const { return mSkinName; }
    std::string GetImageSizeName() const { return mSizeName; }
    // Store a new value and reload the bitmaps that depend on it; the current value does nothing.
    void SetSkinName(const std::string& name);
    void SetImageSizeName(const std::string& name);
    // Reloads every bitmap and strip whose template holds a placeholder.
    void ReloadAllImages();

    // Milliseconds spent loading new bitmaps (not reloads).
    int GetTotalLoadingTime() const { return mLoadingTime; }

    // The text from the last "." on is exactly ".svg".
    static bool IsSvg(const std::string& path);
    // An image's size from its file header (PNG, GIF, JPEG) without decoding it; false for a
    // file that cannot be read, is shorter than 24 bytes, is of another kind, (JPEG) has no
    // frame header, or declares a size beyond the pictures the UI takes (ImageFileCheck.h).
    static bool ReadImageFileSize(const std::string& filePath, int& width, int& height);
    // Every pixel fully opaque (stops at the first that is not).
    static bool IsImageFullyOpaque(const juce::Image& image);

    // The template with "__SIZE__" then "__SKIN__" replaced by the current names.
    std::string ReplacePlaceholders(const std::string& templatePath) const;

private:
    friend class CSingleton<MeridaneImageManager>;
    MeridaneImageManager();

    void InitPredefinedImages();
    // Resources lookup of a relative path (or the file itself for an absolute one); the folder
    // out is absolute and ends with "/" (empty for an absolute path).
    bool FindImageFile(const std::string& path, std::string& folder, bool warn) const;
    static bool HasPlaceholder(const std::string& key);
    // The frames of the key's picture as it resolves now; empty when it cannot be cut.
    std::vector<juce::Image> CutFrames(const std::string& key, int frameCount);

    int mLoadingTime = 0;
    std::map<std::string, std::unique_ptr<juce::Drawable>> mDrawables;
    std::vector<std::pair<std::string, std::unique_ptr<juce::Image>>> mImages;
    std::vector<std::pair<std::string, std::string>> mImageStrips;
    // The frame files of strips read so far, by key and frame number (kept until the strip is
    // recorded again or its skin or size changes).
    std::map<std::string, std::map<int, juce::Image>> mFrameFiles;
    // Strips cut from one picture: the frame count asked for and the frames (sharing the
    // picture's pixels).
    struct SlicedStrip
    {
        int mFrameCount = 0;
        std::vector<juce::Image> mFrames;
    };
    std::map<std::string, SlicedStrip> mSlicedStrips;
    std::map<int, std::string> mPredefinedImages;
    std::string mSkinName;
    std::string mSizeName;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
