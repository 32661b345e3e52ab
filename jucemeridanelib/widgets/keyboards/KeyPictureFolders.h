#pragma once
// The folder reading shared by the picture keyboards: the folder that holds a keyboard's
// "info.txt", its entries in name order (file names are case-sensitive; the file system's own
// order is not alphabetical), and file names split into their "_" fields.
//
// Message thread, while a keyboard is built.

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

// The folder (resources or search folder + `imageFolder`) that holds imageFolder + "/info.txt".
// Throws CException "Can't find " + imageFolder + "/info.txt for " + what when none holds it.
std::string FindKeyFolder(const std::string& imageFolder, const std::string& what,
                          const std::string& className);

// The names of the regular files (or of the sub-folders) directly in `folder`, sorted by name.
// Throws CException "Can't list the folder " + folder when it cannot be read.
std::vector<std::string> ListFolder(const std::string& folder, bool subFolders,
                                    const std::string& className);

// The name without its extension (the text before the last "."), split at every "_".
std::vector<std::string> NameFields(const std::string& fileName);

// The checks of a key table read from a folder: throws "Nb keys in xml (" + nbKeys + ") is
// different of nb resources files (" + found + ")", then, for a table that is not empty,
// "Midi Note found in xml (" + firstMidiNote + ") is not in the file (" + lowest + ")".
void CheckKeyTable(int found, int lowest, int nbKeys, int firstMidiNote,
                   const std::string& className);

// A decimal integer field; false when the whole field is not one.
bool ParseIntField(const std::string& text, int& value);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
