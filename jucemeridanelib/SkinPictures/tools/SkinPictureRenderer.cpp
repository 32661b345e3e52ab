// Renders the skin's pictures at build time:
//   SkinPictureRenderer <recipe.json> <skin description> <fonts folder> <output folder>
// The SVG sources are read from the recipe's folder; the palette comes from the skin
// description's constants; the pictures go to <output folder>/<size>/ (1x, 2x, ...).
// Prints one line per file written; any error is printed and fails the program.

#include "jucemeridanelib/SkinPictures/SkinPainter.h"

#include <exception>
#include <iostream>

int main(int argc, char* argv[])
{
    using namespace Meridane::JuceMeridaneLib::SkinPictures;
    if (argc != 5)
    {
        std::cerr << "usage: SkinPictureRenderer <recipe.json> <skin description> <fonts folder> "
                     "<output folder>\n";
        return 2;
    }
    try
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const Palette palette = ReadPalette(argv[2]);
        const SkinRecipe recipe = ReadRecipe(argv[1], palette);
        SkinPainter painter(
            juce::File(argv[1]).getParentDirectory().getFullPathName().toStdString(), palette,
            juce::File(argv[3]).getChildFile(recipe.mFont).getFullPathName().toStdString());
        const std::vector<std::string> written = painter.RenderAll(recipe, argv[4]);
        std::cout << "Skin pictures: " << written.size() << " files in " << argv[4] << "\n";
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "SkinPictureRenderer: " << error.what() << "\n";
        return 1;
    }
}
