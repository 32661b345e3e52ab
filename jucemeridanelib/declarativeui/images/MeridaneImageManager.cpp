/*
 * Turns image keys, which are paths that may hold skin and size placeholders, into pictures, strip
 * frames and drawables. A key is filled in with the current skin and size, searched on disk, then
 * checked and decoded, and the result is kept under the unfilled key. That lets a change of skin
 * or size find the images and strips that depend on it and read them again. Images are replaced in
 * place, so pointers handed out stay usable. A strip must be registered with ReloadImageStrip or
 * cut with SliceImageStrip before GetStripImage can give its frames.
 */
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/images/ImageFileCheck.h"
#include "jucemeridanelib/declarativeui/images/PngDecoder.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

#include "basictools/StringTools.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Splits "a/b/name.png" into "a/b/name" and ".png" (no extension: the whole text and "").
std::pair<std::string, std::string> SplitExtension(const std::string& path)
{
    // Relies on the stem being a prefix of the path: whatever RemoveExtension left off, dot
    // included, becomes the second part.
    const std::string stem = RemoveExtension(path);
    return {stem, path.substr(stem.size())};
}

// The file's bytes when it is a picture that may be decoded; otherwise an error line (the
// picture is then missing) and false.
bool ReadCheckedPicture(const std::string& path, juce::MemoryBlock& bytes)
{
    // The size is tested before loading, so an oversized file is not pulled into memory. A missing
    // file has size 0 in JUCE, passes that test and then fails to load as "unreadable".
    const juce::File file(Utf8ToJuceString(path));
    std::string damage;
    if (file.getSize() > static_cast<juce::int64>(kMaxImageFileBytes))
        damage = "file too large";
    else if (!file.loadFileAsData(bytes))
        damage = "unreadable";
    else
        damage = CheckImageFile(bytes.getData(), bytes.getSize());
    if (damage.empty())
        return true;
    DUI_LOG_LOCATED(kLogGui, CLog::kError, "damaged picture ", path, " (", damage,
                    "): drawn empty");
    return false;
}

// The picture of a file, decoded by the UI's own decoder; a null image (and an error line) when
// the file is damaged.
juce::Image DecodeCheckedPicture(const std::string& path)
{
    // A failed read has already logged its reason, so only a failure of the decoder itself is
    // logged here; either way a damaged file gives one error line.
    juce::MemoryBlock bytes;
    if (!ReadCheckedPicture(path, bytes))
        return juce::Image();
    std::string damage;
    juce::Image image = DecodePng(bytes.getData(), bytes.getSize(), damage);
    if (!image.isValid())
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "damaged picture ", path, " (", damage,
                        "): drawn empty");
    return image;
}

// The error_code overload keeps a vanished or unreadable working folder from throwing; the result
// is then empty.
std::string CurrentFolder()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string() : current.string();
}

}  // namespace

MeridaneImageManager::MeridaneImageManager()
{
    InitPredefinedImages();
}

MeridaneImageManager::~MeridaneImageManager() = default;

void MeridaneImageManager::InitPredefinedImages()
{
    // The PNG entries can be fetched with GetImage. For the SVG entries it gives a null picture,
    // because GetImageFromPath takes no drawings; they are drawn through GetPredefinedImagePath
    // and GetDrawable.
    mPredefinedImages = {
        {kCrossButtonPressed, "bitmap/predefined/CrossBtn_Pressed.png"},
        {kCrossButtonHover, "bitmap/predefined/CrossBtn_Hover.png"},
        {kCrossButtonInactive, "bitmap/predefined/CrossBtn_Inactive.png"},
        {kExportIcon, "bitmap/predefined/Export.svg"},
        {kImportIcon, "bitmap/predefined/Import.svg"},
        {kInfosIcon, "bitmap/predefined/Infos.svg"},
        {kSaveIcon, "bitmap/predefined/Save.svg"},
        {kSaveAsIcon, "bitmap/predefined/Save.svg"},
        {kSettingsIcon, "bitmap/predefined/Settings.svg"},
        {kZoomIcon, "bitmap/predefined/Zoom.svg"},
    };
}

std::string MeridaneImageManager::ReplacePlaceholders(const std::string& templatePath) const
{
    return ReplaceAll(ReplaceAll(templatePath, kSizePlaceholder, mSizeName), kSkinPlaceholder,
                      mSkinName);
}

bool MeridaneImageManager::HasPlaceholder(const std::string& key)
{
    return key.find(kSkinPlaceholder) != std::string::npos ||
           key.find(kSizePlaceholder) != std::string::npos;
}

// On success the folder is a prefix that callers join to the path without adding a separator. An
// absolute path is tested directly and gives an empty folder, so the join yields the path itself;
// other paths are searched through Resources.
bool MeridaneImageManager::FindImageFile(const std::string& path, std::string& folder,
                                         bool warn) const
{
    if (!path.empty() && path.front() == '/')
    {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
        {
            folder.clear();
            return true;
        }
        CSingleton<CLog>::GetInstance()->Log(kLogDescription, warn ? CLog::kWarning : CLog::kInfo,
                                             "[CONF] File not found on ", path);
        return false;
    }
    std::string found;
    if (!CSingleton<Resources>::GetInstance()->FindFile(path, found, warn))
        return false;
    // Makes a relative result absolute: with the current folder "/opt/app", "skins/" becomes
    // "/opt/app/skins/", and an empty result becomes "/opt/app/". The joined path then takes the
    // absolute branch when it is looked up again.
    if (found.empty() || found.front() != '/')
        found = CurrentFolder() + "/" + found;
    folder = found;
    return true;
}

// Finds where a template's file lies but gives back a path that still holds the placeholders, so
// it can serve as a key that follows later skin and size changes. The folder in it is the one
// found for the current skin and size.
bool MeridaneImageManager::LoadImage(const std::string& templatePath, std::string& outPath,
                                     bool strip, bool warn)
{
    const std::string resolved = ReplacePlaceholders(templatePath);
    std::string folder;
    bool found = false;
    if (strip)
    {
        // A strip may be stored as numbered files: for "knob.png" the first frame "knob1.png" is
        // tried, without a warning since the single picture "knob.png" may exist instead. The "1"
        // does not enter outPath.
        const auto parts = SplitExtension(resolved);
        found = FindImageFile(parts.first + "1" + parts.second, folder, false);
    }
    if (!found)
        found = FindImageFile(resolved, folder, warn);
    outPath = found ? folder + templatePath : std::string();
    return found;
}

// Unlike LoadImage, fills in the placeholders, so the result names a real file and goes stale when
// the skin or size changes. An empty string means not found.
std::string MeridaneImageManager::ResolveImagePath(const std::string& path, bool warn)
{
    const std::string resolved = ReplacePlaceholders(path);
    std::string folder;
    if (!FindImageFile(resolved, folder, warn))
        return std::string();
    return folder + resolved;
}

juce::Image MeridaneImageManager::GetImageFromPath(const std::string& path, bool warn)
{
    const std::string resolved = ResolveImagePath(path, warn);
    if (resolved.empty())
        return juce::Image();
    // A drawing is no bitmap (GetDrawable reads it).
    if (IsSvg(resolved))
        return juce::Image();
    // As JUCE's cache of files keys them, so a picture is read and checked once.
    const juce::File file(Utf8ToJuceString(resolved));
    // The key comes from the path and not from the contents, so a file changed on disk keeps
    // giving the old picture while JUCE's cache holds it.
    const juce::int64 key = file.hashCode64();
    juce::Image image = juce::ImageCache::getFromHashCode(key);
    if (image.isValid())
        return image;
    // Only valid pictures enter the cache; after a failure the next call tries the file again.
    image = DecodeCheckedPicture(resolved);
    if (image.isValid())
        juce::ImageCache::addImageToCache(image, key);
    return image;
}

// Reads the picture for a key again, or for the first time. A missing or damaged picture does not
// throw: a null image is stored, so FindImage then returns a pointer that is not null but whose
// image must still be tested with isValid.
void MeridaneImageManager::ReloadImage(const std::string& key)
{
    if (key.empty())
        return;
    const std::string resolved = ReplacePlaceholders(key);
    // Assigning into the existing object, rather than replacing it, keeps pointers from FindImage
    // and GetImage good and lets their holders see the new picture.
    if (juce::Image* existing = FindImage(key))
    {
        *existing = GetImageFromPath(key);
        return;
    }
    try
    {
        const auto start = std::chrono::steady_clock::now();
        auto image = std::make_unique<juce::Image>(GetImageFromPath(key));
        mImages.emplace_back(key, std::move(image));
        // Counts first loads only, in whole milliseconds per picture: one that takes 0.9 ms adds
        // 0.
        mLoadingTime += static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - start)
                                             .count());
    }
    catch (const std::exception&)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "image was not found : ", resolved, "(", key, ")");
    }
}

// Compares the unfilled key, placeholders included. The manager keeps ownership of the image
// returned.
juce::Image* MeridaneImageManager::FindImage(const std::string& key)
{
    for (auto& entry : mImages)
        if (entry.first == key)
            return entry.second.get();
    return nullptr;
}

// Registers a strip of frame files, or refreshes one already known. No frame file is read here;
// GetStripImage does that on demand.
void MeridaneImageManager::ReloadImageStrip(const std::string& key)
{
    try
    {
        const std::string resolved = ReplacePlaceholders(key);
        // Without this, GetStripImage would go on returning the frames kept earlier, since it
        // looks there before it looks at the strip's path.
        mFrameFiles.erase(key);
        const auto sliced = mSlicedStrips.find(key);
        // A strip cut from one picture is cut again at once with its remembered frame count. If
        // the picture is gone its frames become empty, but the count stays for a later reload.
        if (sliced != mSlicedStrips.end())
            sliced->second.mFrames = CutFrames(key, sliced->second.mFrameCount);
        for (auto& entry : mImageStrips)
        {
            if (entry.first == key)
            {
                entry.second = resolved;
                return;
            }
        }
        mImageStrips.emplace_back(key, resolved);
    }
    catch (const std::exception&)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "image was not found : ", key, "(", key, ")");
    }
}

// Frames are numbered from 1. Cut strips are asked first, then frames already read, then the frame
// files of registered strips; an unknown key gives a null image.
juce::Image MeridaneImageManager::GetStripImage(const std::string& key, int index, bool warn)
{
    const auto sliced = mSlicedStrips.find(key);
    if (sliced != mSlicedStrips.end())
    {
        // Index 1 is frames[0]; for 64 frames, 0 and 65 both give a null image. A cut strip does
        // not fall back to frame files, even when its frames are empty.
        const auto& frames = sliced->second.mFrames;
        if (index < 1 || static_cast<std::size_t>(index) > frames.size())
            return juce::Image();
        return frames[static_cast<std::size_t>(index) - 1];
    }
    // A frame read before is found without walking the strips: painting asks at every paint.
    const auto read = mFrameFiles.find(key);
    if (read != mFrameFiles.end())
    {
        const auto kept = read->second.find(index);
        if (kept != read->second.end())
            return kept->second;
    }
    for (const auto& entry : mImageStrips)
    {
        if (entry.first == key)
        {
            // A frame file is read when first asked for, then kept: painting asks again at
            // every paint.
            std::map<int, juce::Image>& frames = mFrameFiles[key];
            const auto kept = frames.find(index);
            if (kept != frames.end())
                return kept->second;
            // The number goes between stem and extension: frame 12 of "a/knob.png" is read from
            // "a/knob12.png".
            const auto parts = SplitExtension(entry.second);
            juce::Image frame =
                GetImageFromPath(parts.first + std::to_string(index) + parts.second, warn);
            // A missing frame is not kept, so it is searched for again at the next request and can
            // appear later.
            if (frame.isValid())
                frames.emplace(index, frame);
            return frame;
        }
    }
    return juce::Image();
}

// Cuts a picture into equal frames stacked from top to bottom. An empty result stands for any
// failure: a count of zero or less, no picture, or fewer pixel rows than frames.
std::vector<juce::Image> MeridaneImageManager::CutFrames(const std::string& key, int frameCount)
{
    std::vector<juce::Image> frames;
    if (frameCount <= 0)
        return frames;
    const juce::Image picture = GetImageFromPath(key);
    if (!picture.isValid())
        return frames;
    // The division drops the remainder: 1000 rows cut into 64 frames give 15 rows each, and the
    // last 40 rows belong to no frame.
    const int frameHeight = picture.getHeight() / frameCount;
    if (frameHeight <= 0)
        return frames;
    frames.reserve(static_cast<std::size_t>(frameCount));
    // In JUCE a clipped image refers to the pixels of its source, so the frames cost little memory
    // but keep the whole picture alive.
    for (int i = 0; i < frameCount; ++i)
        frames.push_back(
            picture.getClippedImage({0, frameHeight * i, picture.getWidth(), frameHeight}));
    return frames;
}

// Cuts first and stores afterwards, so a failed cut leaves an earlier strip under this key
// untouched and creates no empty entry that would hide frame files.
bool MeridaneImageManager::SliceImageStrip(const std::string& key, int frameCount)
{
    std::vector<juce::Image> frames = CutFrames(key, frameCount);
    if (frames.empty())
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "image strip cannot be cut into ", frameCount,
                        " frames : ", ReplacePlaceholders(key));
        return false;
    }
    SlicedStrip& strip = mSlicedStrips[key];
    strip.mFrameCount = frameCount;
    strip.mFrames = std::move(frames);
    return true;
}

// The manager owns the drawable, and later calls with the same path return the same object, so
// callers must not delete it.
juce::Drawable* MeridaneImageManager::GetDrawable(const std::string& path)
{
    const auto stored = mDrawables.find(path);
    if (stored != mDrawables.end())
        return stored->second.get();
    try
    {
        const std::string resolved = ResolveImagePath(path);
        if (resolved.empty())
            return nullptr;
        std::unique_ptr<juce::Drawable> drawable;
        if (IsSvg(resolved))
        {
            drawable = juce::Drawable::createFromImageFile(juce::File(Utf8ToJuceString(resolved)));
        }
        else
        {
            // Bitmaps go through the checked decoder here because createFromImageFile would hand
            // them to JUCE's own decoders.
            const juce::Image picture = DecodeCheckedPicture(resolved);
            if (!picture.isValid())
            {
                // The stored null answers later calls without decoding the damaged file again. A
                // path that was not found is not stored and is searched anew each time.
                mDrawables[path] = nullptr;
                return nullptr;
            }
            drawable = std::make_unique<juce::DrawableImage>(picture);
        }
        // Taken before the move, which leaves the local pointer null.
        juce::Drawable* result = drawable.get();
        mDrawables[path] = std::move(drawable);
        return result;
    }
    catch (const std::exception&)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "drawable image was not found : ", path);
        return nullptr;
    }
}

// Loads a predefined picture on first use; the second FindImage picks up what ReloadImage has just
// stored. Null means an unknown number or a load that threw, while a missing file gives a pointer
// to a null image.
juce::Image* MeridaneImageManager::GetImage(int number)
{
    const auto entry = mPredefinedImages.find(number);
    if (entry == mPredefinedImages.end())
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "Predefined image path not found : ", number);
        return nullptr;
    }
    const std::string path = entry->second;
    if (FindImage(path) == nullptr)
        ReloadImage(path);
    return FindImage(path);
}

// An unknown number gives an empty path.
std::string MeridaneImageManager::GetPredefinedImagePath(int number)
{
    return mPredefinedImages[number];
}

void MeridaneImageManager::SetSkinName(const std::string& name)
{
    if (name == mSkinName)
        return;
    // The name must be set before reloading, because ReloadAllImages fills the placeholders from
    // the members.
    mSkinName = name;
    ReloadAllImages();
}

void MeridaneImageManager::SetImageSizeName(const std::string& name)
{
    if (name == mSizeName)
        return;
    mSizeName = name;
    ReloadAllImages();
}

// Keys without a placeholder name the same file under every skin and size, so they are left alone.
// Images are read again at once, while strips of frame files only drop their frames and read them
// when next asked.
void MeridaneImageManager::ReloadAllImages()
{
    for (auto& entry : mImages)
        if (HasPlaceholder(entry.first))
            *entry.second = GetImageFromPath(entry.first);
    for (auto& entry : mImageStrips)
        if (HasPlaceholder(entry.first))
        {
            entry.second = ReplacePlaceholders(entry.first);
            mFrameFiles.erase(entry.first);
        }
    // A strip cut from one picture is cut again from the picture of the new skin or size; a
    // picture that is missing there leaves the strip without frames.
    for (auto& entry : mSlicedStrips)
        if (HasPlaceholder(entry.first))
            entry.second.mFrames = CutFrames(entry.first, entry.second.mFrameCount);
}

// The comparison is case-sensitive: only a lower-case ".svg" at the end counts as a drawing.
bool MeridaneImageManager::IsSvg(const std::string& path)
{
    const std::string::size_type dot = path.rfind('.');
    return dot != std::string::npos && path.compare(dot, std::string::npos, ".svg") == 0;
}

namespace {

unsigned BigEndian16(const unsigned char* bytes)
{
    return (static_cast<unsigned>(bytes[0]) << 8) | bytes[1];
}

// GIF stores the low byte first: the bytes 2C 01 give 0x012C, that is 300.
unsigned LittleEndian16(const unsigned char* bytes)
{
    return (static_cast<unsigned>(bytes[1]) << 8) | bytes[0];
}

// Each byte is widened before the shift, since moving a byte of 0x80 or more up by 24 bits would
// overflow a signed int.
std::uint32_t BigEndian32(const unsigned char* bytes)
{
    return (static_cast<std::uint32_t>(bytes[0]) << 24) |
           (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
}

// Start-of-frame markers (baseline, extended, progressive, lossless; arithmetic variants);
// C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) are none.
bool IsFrameMarker(unsigned char marker)
{
    return (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC9 && marker <= 0xCB);
}

// Walks the JPEG segments from the one at offset 2 to the first frame header, whose height
// and width follow its length and precision bytes.
bool ReadJpegSize(std::ifstream& file, std::uint64_t fileSize, const unsigned char* header,
                  int& width, int& height)
{
    // The twelve bytes hold FF, the marker, two length bytes, the precision, then height and width
    // at 5 and 7. The caller has already tested that the first segment starts with FF, at
    // header[2].
    std::array<unsigned char, 12> segment{};
    std::copy(header + 2, header + 14, segment.begin());
    std::uint64_t position = 2;
    while (!IsFrameMarker(segment[1]))
    {
        // A segment's length counts its own two bytes but not the two of the marker: a segment at
        // 2 with length 16 is followed by one at 20. Each step moves on by at least 2, so the walk
        // ends even on damaged lengths.
        const std::uint64_t next = position + 2 + BigEndian16(&segment[2]);
        if (next + segment.size() > fileSize)
            return false;
        file.seekg(static_cast<std::streamoff>(next));
        if (!file.read(reinterpret_cast<char*>(segment.data()), segment.size()) ||
            segment[0] != 0xFF)
            return false;
        position = next;
    }
    height = static_cast<int>(BigEndian16(&segment[5]));
    width = static_cast<int>(BigEndian16(&segment[7]));
    return true;
}

}  // namespace

namespace {
// Declared ahead because ReadImageFileSize calls it before its definition; the unnamed namespaces
// of one source file are the same namespace.
bool ReadHeaderSize(const std::string& filePath, int& width, int& height);
}  // namespace

// Reads a picture's size from its first bytes without decoding it. The sizes go into locals first,
// so on failure the caller's width and height keep their values.
bool MeridaneImageManager::ReadImageFileSize(const std::string& filePath, int& width, int& height)
{
    int headerWidth = 0;
    int headerHeight = 0;
    if (!ReadHeaderSize(filePath, headerWidth, headerHeight))
        return false;
    // A size no picture of the UI can have is a damaged header: components must not take it.
    const auto pixels =
        static_cast<std::uint64_t>(headerWidth) * static_cast<std::uint64_t>(headerHeight);
    if (headerWidth < 0 || headerHeight < 0 ||
        static_cast<std::uint32_t>(headerWidth) > kMaxImageSide ||
        static_cast<std::uint32_t>(headerHeight) > kMaxImageSide || pixels > kMaxImagePixels)
        return false;
    width = headerWidth;
    height = headerHeight;
    return true;
}

namespace {

// Recognises JPEG, GIF and PNG by their leading bytes. The 24 bytes are what a PNG needs: 8 of
// signature, 4 of chunk length, 4 of type, and 4 each for width and height. A shorter file of any
// kind is refused.
bool ReadHeaderSize(const std::string& filePath, int& width, int& height)
{
    std::ifstream file(filePath, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    if (end < 24)
        return false;
    file.seekg(0);
    unsigned char header[24];
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return false;

    if (header[0] == 0xFF && header[1] == 0xD8 && header[2] == 0xFF)
        return ReadJpegSize(file, static_cast<std::uint64_t>(end), header, width, height);
    if (header[0] == 'G' && header[1] == 'I' && header[2] == 'F')
    {
        width = static_cast<int>(LittleEndian16(&header[6]));
        height = static_cast<int>(LittleEndian16(&header[8]));
        return true;
    }
    static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::equal(kPngSignature, kPngSignature + 8, header) && header[12] == 'I' &&
        header[13] == 'H' && header[14] == 'D' && header[15] == 'R')
    {
        // A size beyond the int range is no image this UI can hold.
        const std::uint32_t pngWidth = BigEndian32(&header[16]);
        const std::uint32_t pngHeight = BigEndian32(&header[20]);
        if (pngWidth > 0x7FFFFFFFu || pngHeight > 0x7FFFFFFFu)
            return false;
        width = static_cast<int>(pngWidth);
        height = static_cast<int>(pngHeight);
        return true;
    }
    return false;
}

}  // namespace

// A null image counts as opaque, as does one without an alpha channel. Otherwise the pixels are
// scanned up to the first whose alpha is below 255, so a fully opaque picture with an alpha
// channel costs a complete pass.
bool MeridaneImageManager::IsImageFullyOpaque(const juce::Image& image)
{
    if (!image.isValid())
        return true;
    if (!image.hasAlphaChannel())
        return true;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelColour(x, y).getAlpha() != 0xFF)
                return false;
    return true;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
