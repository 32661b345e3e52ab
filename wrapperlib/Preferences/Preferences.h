#pragma once
// Preferences: named float values that outlive one plug-in instance, kept in one XML file,
// "plugin.pref.xml":
// - the parameter list: the values of parameters marked "savedinpreffile", by parameter name,
//   in the order in which they were first stored (an update keeps the position);
// - the interface map: free-form settings of the user interface and the preset browser, by
//   name.
//
// The file (UTF-8, RapidXML's printer, one tab per level):
//   <?xml version="1.0" encoding="utf-8"?>
//   <rootnode>
//       <param name="Brightness" value="0.500000"/>     (the parameter list, in order)
//       <gui name="BrowserWidth" value="300.000000"/>   (the interface map, by name)
//   </rootnode>
// Values are written with six decimals and read as the C library's atof reads them, both
// whatever the process's locale. Values that are not finite are refused on the way in (set or
// read), so the file never holds one.
//
// Where it lives: PreferencesFilePath gives the product's file in the user's data folder
// (<data>/Meridane/<product>/tmp/plugin.pref.xml, <data> being $TARNIX_DATA_DIR or the XDG
// data folder), or beside the resources folder's parent when there is no data folder; never in
// the system's shared temporary folder. Save writes a temporary file in the same folder, reads
// it back and renames it over the old file, creating the folder when it is missing: a failed
// save leaves the old file whole, and the temporary file of a save whose process ended midway is
// removed by the next save. A file that already holds what Save would write is not
// written at all, so an instance that changed no value leaves the file as it found it.
//
// Load replaces both stores with the file's content; a missing or unreadable file is logged
// (category "gui"; at info level when there is no file yet, as at a first start) and reported
// as false. Message thread only; several instances share one
// file and the last Save wins.

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace Meridane {
namespace WrapperLib {

class Preferences
{
public:
    struct ParamEntry
    {
        std::string mName;
        float mValue = 0.0f;
    };

    // Empty stores; the file is inFilePath (an empty path: none, every Load and Save fails).
    explicit Preferences(std::string inFilePath = std::string());
    virtual ~Preferences() = default;

    const std::string& GetFilePath() const { return mFilePath; }
    void SetFilePath(const std::string& inFilePath) { mFilePath = inFilePath; }

    // Reads the file. The stores are emptied first; entries read before a failure stay. An
    // element without "name" or "value" stops the read (false). Elements other than "param"
    // and "gui" are skipped; two "param" entries of one name are both kept.
    bool Load();
    // Writes both stores to the file (see above); false, logged, when it cannot.
    bool Save();

    // The interface map.
    bool GetValue(const std::string& inName, float& outValue) const;
    void SetValue(const std::string& inName, float inValue);
    // The parameter list: updates the first entry of that name, or appends one. True when the
    // list changed (a new entry or another value). Constant time, whatever the list's length.
    bool SetParamValue(const std::string& inName, float inValue);
    const std::vector<ParamEntry>& GetParamValues() const { return mParams; }
    const std::map<std::string, float>& GetGuiValues() const { return mGuiValues; }

    // The file of a product (the controller's base name, e.g. "Tarnix3"): see above. Empty,
    // after an error line, when neither folder is known or the name is no plain file name.
    static std::string PreferencesFilePath(const std::string& inProductName);

private:
    std::string mFilePath;
    std::vector<ParamEntry> mParams;
    // Name -> position of its first entry in mParams.
    std::unordered_map<std::string, std::size_t> mParamIndex;
    std::map<std::string, float> mGuiValues;
};

}  // namespace WrapperLib
}  // namespace Meridane
