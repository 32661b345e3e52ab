/*
 * Turns a skin description and a JSON recipe into the plain structs that the painter works from.
 * ReadPalette collects the colour constants first, because ReadRecipe needs them: each colour name
 * in the recipe is looked up there and stored as a resolved colour. A local RecipeReader fetches
 * and checks the fields, and its errors leave as exceptions that begin with the recipe's path, so
 * no partly read recipe is returned. SubstitutePalette applies the same palette to SVG text, which
 * keeps drawings and recipe colours in step.
 */
#include "jucemeridanelib/SkinPictures/SkinRecipe.h"

#include "basictools/CException.h"
#include "basictools/xml/XmlTools.h"

#include <algorithm>
#include <cctype>

namespace Meridane {
namespace JuceMeridaneLib {
namespace SkinPictures {

namespace {

// Decides by form alone: exactly eight hexadecimal digits, in either case, with no "#" or "0x". A
// constant such as "12345678" therefore counts as a colour too.
bool IsColourText(const std::string& text)
{
    // The cast to unsigned char is needed because std::isxdigit is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

// Reading one recipe file: every error names the file.
class RecipeReader
{
public:
    // Keeps only a reference to the palette, so the palette must outlive the reader.
    RecipeReader(std::string path, const Palette& palette)
        : mPath(std::move(path)), mPalette(palette)
    {
    }

    // Being noreturn, it lets the checks below go straight on to use the value they have just
    // tested.
    [[noreturn]] void Fail(const std::string& what) const { THROW_CEXCEPTION(mPath + ": " + what); }

    // A field holding JSON null counts as missing, since JUCE parses null into a void var. The
    // same happens when `object` is not a JSON object at all, so a wrongly typed parent is
    // reported as lacking the field. The reference returned points into the parsed document and is
    // valid only while that lives.
    const juce::var& Field(const juce::var& object, const char* name,
                           const std::string& where) const
    {
        const juce::var& value = object[name];
        if (value.isVoid())
            Fail(where + " has no \"" + name + "\"");
        return value;
    }

    std::string Text(const juce::var& object, const char* name, const std::string& where) const
    {
        const juce::var& value = Field(object, name, where);
        if (!value.isString())
            Fail(where + ": \"" + name + "\" is not a text");
        return value.toString().toStdString();
    }

    float Number(const juce::var& object, const char* name, const std::string& where) const
    {
        const juce::var& value = Field(object, name, where);
        // Booleans and numbers written as texts are refused here, although juce::var would convert
        // both without complaint.
        if (!(value.isInt() || value.isInt64() || value.isDouble()))
            Fail(where + ": \"" + name + "\" is not a number");
        return static_cast<float>(static_cast<double>(value));
    }

    // Also used for a strip's frame count, which is thereby held to 1..4096 as well. A value such
    // as 24.0 passes, 24.5 does not.
    int Pixels(const juce::var& object, const char* name, const std::string& where) const
    {
        const float value = Number(object, name, where);
        if (value < 1.0f || value > 4096.0f || value != std::floor(value))
            Fail(where + ": \"" + name + "\" is no whole number of pixels from 1 to 4096");
        return static_cast<int>(value);
    }

    juce::Colour Colour(const juce::var& object, const char* name, const std::string& where) const
    {
        const std::string key = Text(object, name, where);
        const auto found = mPalette.find(key);
        if (found == mPalette.end())
            Fail(where + ": colour " + key + " is not in the palette");
        return found->second;
    }

    // Unlike Field, treats a missing list as an empty one, so the sections of a recipe are
    // optional. Callers that need entries check the size themselves.
    const juce::Array<juce::var>& List(const juce::var& object, const char* name,
                                       const std::string& where) const
    {
        const juce::var& value = object[name];
        // Static because the method returns a reference, which must still be valid after the call.
        static const juce::Array<juce::var> kEmpty;
        if (value.isVoid())
            return kEmpty;
        if (!value.isArray())
            Fail(where + ": \"" + name + "\" is not a list");
        return *value.getArray();
    }

private:
    std::string mPath;
    // Not owned; refers to the palette passed to ReadRecipe.
    const Palette& mPalette;
};

}  // namespace

std::string StripRecipe::FileName(const StripVariant& variant) const
{
    std::string name = mName;
    const std::string token = "{variant}";
    const std::size_t at = name.find(token);
    // Replaces the first occurrence only. A name without the token comes back unchanged and is
    // then the same for every variant.
    if (at != std::string::npos)
        name.replace(at, token.size(), variant.mName);
    return name;
}

Palette ReadPalette(const std::string& skinDescriptionPath)
{
    XmlDocument document;
    std::string buffer;
    const XmlNode* root = LoadXmlRootNode(skinDescriptionPath, document, buffer);
    if (root == nullptr)
        THROW_CEXCEPTION(skinDescriptionPath + ": no rootnode to read the palette from");
    Palette palette;
    const XmlNode* constants = root->first_node("constants");
    // A description without constants gives an empty palette, not an error; a recipe that names a
    // colour then fails in RecipeReader::Colour.
    if (constants == nullptr)
        return palette;
    for (const XmlNode* entry = constants->first_node("string"); entry != nullptr;
         entry = entry->next_sibling("string"))
    {
        const XmlAttribute* name = entry->first_attribute("name");
        const XmlAttribute* value = entry->first_attribute("value");
        // Constants that are not colours share this section, so they are passed over silently.
        // When a name occurs twice, the later colour wins.
        if (name == nullptr || value == nullptr || !IsColourText(AttributeValue(*value)))
            continue;
        // Eight hexadecimal digits fit in 32 bits, so stoul cannot overflow here. "FF204060"
        // becomes alpha FF, red 20, green 40, blue 60.
        palette[AttributeValue(*name)] = juce::Colour(
            static_cast<juce::uint32>(std::stoul(AttributeValue(*value), nullptr, 16)));
    }
    return palette;
}

SkinRecipe ReadRecipe(const std::string& recipePath, const Palette& palette)
{
    RecipeReader reader(recipePath, palette);
    const juce::File file(recipePath);
    if (!file.existsAsFile())
        reader.Fail("not found");
    juce::var json;
    const juce::Result parsed = juce::JSON::parse(file.loadFileAsString(), json);
    if (parsed.failed())
        reader.Fail("not JSON: " + parsed.getErrorMessage().toStdString());
    if (!json.isObject())
        reader.Fail("not a JSON object");

    SkinRecipe recipe;
    const juce::var& sizes = reader.Field(json, "sizes", "the recipe");
    // If "sizes" is not an object, the loop is skipped and the empty check below reports it.
    if (juce::DynamicObject* object = sizes.getDynamicObject())
        for (const auto& entry : object->getProperties())
        {
            const float scale = static_cast<float>(static_cast<double>(entry.value));
            // The condition is written as a negated range so that NaN fails too. A value that does
            // not convert to a number arrives as 0 and is refused as well.
            if (!(scale > 0.0f && scale <= 8.0f))
                reader.Fail("size " + entry.name.toString().toStdString() +
                            " has no scale from 0 to 8");
            recipe.mSizes.push_back({entry.name.toString().toStdString(), scale});
        }
    if (recipe.mSizes.empty())
        reader.Fail("\"sizes\" names no size");
    recipe.mFont = reader.Text(json, "font", "the recipe");

    for (const juce::var& item : reader.List(json, "pictures", "the recipe"))
    {
        PictureRecipe picture;
        picture.mName = reader.Text(item, "name", "a picture");
        const std::string where = "picture " + picture.mName;
        picture.mSvg = reader.Text(item, "svg", where);
        picture.mWidth = reader.Pixels(item, "width", where);
        picture.mHeight = reader.Pixels(item, "height", where);
        recipe.mPictures.push_back(picture);
    }

    for (const juce::var& item : reader.List(json, "predefined", "the recipe"))
    {
        PictureRecipe picture;
        picture.mName = reader.Text(item, "name", "a predefined picture");
        const std::string where = "predefined picture " + picture.mName;
        picture.mSvg = reader.Text(item, "svg", where);
        const juce::String name(picture.mName);
        // Only a ".png" needs pixel sizes. A ".svg" keeps the default 0 for both, and any width or
        // height given for it is not read.
        if (name.endsWithIgnoreCase(".png"))
        {
            picture.mWidth = reader.Pixels(item, "width", where);
            picture.mHeight = reader.Pixels(item, "height", where);
        }
        else if (!name.endsWithIgnoreCase(".svg"))
            reader.Fail(where + ": the name ends neither in .png nor in .svg");
        recipe.mPredefined.push_back(picture);
    }

    for (const juce::var& item : reader.List(json, "strips", "the recipe"))
    {
        StripRecipe strip;
        strip.mName = reader.Text(item, "name", "a strip");
        const std::string where = "strip " + strip.mName;
        strip.mSize = reader.Pixels(item, "size", where);
        strip.mFrames = reader.Pixels(item, "frames", where);
        // Frame i shows position i / (frames - 1), so a single frame would divide by zero. With
        // 128 frames the last one is 127 / 127 = 1, the end of the sweep.
        if (strip.mFrames < 2)
            reader.Fail(where + ": a strip needs 2 frames or more");
        strip.mBody = reader.Text(item, "body", where);
        strip.mRotor = reader.Text(item, "rotor", where);
        strip.mSweepDegrees = reader.Number(item, "sweep", where);
        // The track's radius, width and colour belong to the strip and are shared by its variants,
        // which add only their own arc colour and origin.
        const juce::var& arc = reader.Field(item, "arc", where);
        strip.mArcRadius = reader.Number(arc, "radius", where + " arc");
        strip.mArcWidth = reader.Number(arc, "width", where + " arc");
        strip.mTrack = reader.Colour(arc, "track", where + " arc");
        for (const juce::var& v : reader.List(item, "variants", where))
        {
            StripVariant variant;
            variant.mName = reader.Text(v, "name", where + " variant");
            variant.mArc = reader.Colour(v, "arc", where + " variant " + variant.mName);
            variant.mOrigin = reader.Number(v, "origin", where + " variant " + variant.mName);
            if (variant.mOrigin < 0.0f || variant.mOrigin > 1.0f)
                reader.Fail(where + " variant " + variant.mName + ": origin outside 0..1");
            strip.mVariants.push_back(variant);
        }
        if (strip.mVariants.empty())
            reader.Fail(where + " has no variant");
        recipe.mStrips.push_back(strip);
    }

    for (const juce::var& item : reader.List(json, "dials", "the recipe"))
    {
        DialRecipe dial;
        dial.mName = reader.Text(item, "name", "a dial");
        const std::string where = "dial " + dial.mName;
        dial.mWidth = reader.Pixels(item, "width", where);
        dial.mHeight = reader.Pixels(item, "height", where);
        // A missing "centre" comes back as an empty list, so the size check covers that case too.
        const juce::Array<juce::var>& centre = reader.List(item, "centre", where);
        if (centre.size() != 2)
            reader.Fail(where + ": \"centre\" is not two numbers");
        dial.mCentre = {static_cast<float>(static_cast<double>(centre[0])),
                        static_cast<float>(static_cast<double>(centre[1]))};
        dial.mRadius = reader.Number(item, "radius", where);
        dial.mSweepDegrees = reader.Number(item, "sweep", where);
        dial.mColour = reader.Colour(item, "colour", where);
        dial.mFontSize = reader.Number(item, "fontsize", where);
        // Labels are converted, not checked for being texts, so an unquoted 32 is accepted and
        // becomes "32".
        for (const juce::var& label : reader.List(item, "labels", where))
            dial.mLabels.push_back(label.toString().toStdString());
        if (dial.mLabels.size() < 2)
            reader.Fail(where + " has fewer than 2 labels");
        recipe.mDials.push_back(dial);
    }
    return recipe;
}

std::string SubstitutePalette(const std::string& svgText, const Palette& palette)
{
    // Pointers are enough for sorting, as the map's entries stay in place while the palette is
    // only read.
    std::vector<const Palette::value_type*> entries;
    for (const auto& entry : palette)
        entries.push_back(&entry);
    // Longer names go first because one name can be the start of another. With $ACC and $ACC_SRC,
    // replacing $ACC first would turn "$ACC_SRC" into "#RRGGBB_SRC". Names of equal length cannot
    // contain each other, so their order does not matter for this.
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->first.size() > b->first.size(); });
    std::string text = svgText;
    for (const auto* entry : entries)
    {
        // Passing false leaves out the alpha: a palette colour FF204060 is written as "#204060",
        // and so is 80204060.
        const std::string colour = "#" + entry->second.toDisplayString(false).toStdString();
        // The search resumes behind the inserted colour, so the new text is not searched again for
        // the same name.
        for (std::size_t at = text.find(entry->first); at != std::string::npos;
             at = text.find(entry->first, at + colour.size()))
            text.replace(at, entry->first.size(), colour);
    }
    return text;
}

}  // namespace SkinPictures
}  // namespace JuceMeridaneLib
}  // namespace Meridane
