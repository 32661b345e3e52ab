/*
 * Turns the bytes of a font file into a JUCE typeface whose glyphs are read through FreeType on
 * demand. Create opens the face and gives null on failure; the constructor then passes names and
 * ascent to the base class. Later, loadGlyphIfPossible fetches one character's outline, converts
 * it to a path and registers it with its advance and kerning. Outlines, advances and kerning share
 * one scale, which makes ascender minus descender equal to 1. A mutex guards the face during glyph
 * loading.
 */
#include "jucemeridanelib/declarativeui/lookandfeel/FontFileTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <utility>

namespace Meridane {
namespace JuceMeridaneLib {

// One FreeType library and the face read from the bytes it keeps alive.
struct FontFileTypeface::Face
{
    // Runs before the members are destroyed, so mBytes still exists while FreeType closes the
    // face. The null checks cover a Create that gave up halfway.
    ~Face()
    {
        if (mFace != nullptr)
            FT_Done_Face(mFace);
        if (mLibrary != nullptr)
            FT_Done_FreeType(mLibrary);
    }
    // Font units per unit of the typeface's height.
    float Scale() const { return 1.0f / static_cast<float>(mFace->ascender - mFace->descender); }

    // FreeType reads from this buffer without copying it, so it must not change or move while
    // mFace is open.
    std::vector<char> mBytes;
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

namespace {

// An outline being drawn into a path, the y axis turned downwards.
struct OutlineToPath
{
    juce::Path& mPath;
    float mScale;
    // FreeType reports no end of a contour, so this flag tells the next MoveTo, or DrawOutline
    // after the last contour, that one has to be closed.
    bool mOpen = false;

    float X(const FT_Vector* point) const { return static_cast<float>(point->x) * mScale; }
    float Y(const FT_Vector* point) const { return -static_cast<float>(point->y) * mScale; }

    static OutlineToPath& Of(void* user) { return *static_cast<OutlineToPath*>(user); }

    static int MoveTo(const FT_Vector* to, void* user)
    {
        OutlineToPath& self = Of(user);
        if (self.mOpen)
            self.mPath.closeSubPath();
        self.mPath.startNewSubPath(self.X(to), self.Y(to));
        self.mOpen = true;
        // Zero lets the decomposition go on; any other value would stop it with an error.
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user)
    {
        OutlineToPath& self = Of(user);
        self.mPath.lineTo(self.X(to), self.Y(to));
        return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        OutlineToPath& self = Of(user);
        self.mPath.quadraticTo(self.X(control), self.Y(control), self.X(to), self.Y(to));
        return 0;
    }
    static int CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to,
                       void* user)
    {
        OutlineToPath& self = Of(user);
        self.mPath.cubicTo(self.X(control1), self.Y(control1), self.X(control2), self.Y(control2),
                           self.X(to), self.Y(to));
        return 0;
    }
};

bool DrawOutline(FT_Outline& outline, float scale, juce::Path& path)
{
    // Zeroed so that shift and delta stay 0 and the points arrive in plain font units.
    FT_Outline_Funcs funcs{};
    funcs.move_to = &OutlineToPath::MoveTo;
    funcs.line_to = &OutlineToPath::LineTo;
    funcs.conic_to = &OutlineToPath::ConicTo;
    funcs.cubic_to = &OutlineToPath::CubicTo;
    OutlineToPath drawing{path, scale};
    if (FT_Outline_Decompose(&outline, &funcs, &drawing) != 0)
        return false;
    if (drawing.mOpen)
        path.closeSubPath();
    return true;
}

}  // namespace

juce::Typeface::Ptr FontFileTypeface::Create(std::vector<char> bytes)
{
    if (bytes.empty())
        return nullptr;
    auto face = std::make_unique<Face>();
    // Moved in before the face is opened, because FreeType keeps the pointer it is given.
    face->mBytes = std::move(bytes);
    if (FT_Init_FreeType(&face->mLibrary) != 0)
        return nullptr;
    if (FT_New_Memory_Face(face->mLibrary, reinterpret_cast<const FT_Byte*>(face->mBytes.data()),
                           static_cast<FT_Long>(face->mBytes.size()), 0, &face->mFace) != 0)
    {
        face->mFace = nullptr;
        return nullptr;
    }
    // Equal values would make Scale divide by zero, and a reversed pair would turn the glyphs
    // over.
    if (face->mFace->family_name == nullptr || face->mFace->ascender <= face->mFace->descender)
        return nullptr;
    return juce::Typeface::Ptr(new FontFileTypeface(std::move(face)));
}

FontFileTypeface::FontFileTypeface(std::unique_ptr<Face> face) : mFace(std::move(face))
{
    const FT_Face ft = mFace->mFace;
    // The ascent is a fraction of the height: ascender 800 and descender -200 give a scale of
    // 0.001 and an ascent of 0.8.
    setCharacteristics(juce::String::fromUTF8(ft->family_name),
                       juce::String::fromUTF8(ft->style_name != nullptr ? ft->style_name : ""),
                       static_cast<float>(ft->ascender) * mFace->Scale(), L' ');
}

FontFileTypeface::~FontFileTypeface() = default;

bool FontFileTypeface::loadGlyphIfPossible(juce::juce_wchar character)
{
    // The face has a single glyph slot that each load overwrites, so it is held until the outline
    // and metrics have been used.
    const std::lock_guard<std::mutex> hold(mLock);
    const FT_Face ft = mFace->mFace;
    // A character the font lacks gets the font's own "missing" glyph (index 0).
    const FT_UInt glyph = FT_Get_Char_Index(ft, static_cast<FT_ULong>(character));
    // No pixel size is ever set on the face; the outline comes in font units and is scaled here.
    constexpr FT_Int32 kUnscaledOutline =
        FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING;
    if (FT_Load_Glyph(ft, glyph, kUnscaledOutline) != 0 ||
        ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    const float scale = mFace->Scale();
    juce::Path shape;
    if (!DrawOutline(ft->glyph->outline, scale, shape))
        return false;
    // Comes before the kerning, since JUCE stores a pair with the already added glyph of its left
    // character.
    addGlyph(character, shape, static_cast<float>(ft->glyph->metrics.horiAdvance) * scale);

    if (FT_HAS_KERNING(ft))
    {
        FT_UInt right = 0;
        // Tries each character the font maps as the right-hand partner; a glyph index of 0 marks
        // the end of the map.
        for (FT_ULong code = FT_Get_First_Char(ft, &right); right != 0;
             code = FT_Get_Next_Char(ft, code, &right))
        {
            FT_Vector kerning{};
            if (FT_Get_Kerning(ft, glyph, right, FT_KERNING_UNSCALED, &kerning) == 0 &&
                kerning.x != 0)
                addKerningPair(character, static_cast<juce::juce_wchar>(code),
                               static_cast<float>(kerning.x) * scale);
        }
    }
    return true;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
