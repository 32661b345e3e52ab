#pragma once
// PresetDataIdComponent: a preset tile, a button that carries one preset identity (with a
// 64-bit value and a path its owner chooses) and can be dragged onto the browser's drop
// targets. Built in code (no skin element).
//
// A drag of the mouse, when a drag container holds the tile and no drag runs, logs "start
// dragging preset " + the identity (category "gui", notice) and starts a drag described
// "PresetBrowser_drag_type" with the tile as its source and its own image, kept inside the
// window. A mouse release during that drag is logged "ignore mouse up " + the identity and goes
// no further; any other release is the button's own.
//
// Message thread only.

#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "jucemeridanelib/widgets/controls/Button.h"

#include <cstdint>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class PresetDataIdComponent : public Button, public juce::DragAndDropContainer
{
public:
    explicit PresetDataIdComponent(const std::string& name);

    void SetPresetDataId(const PresetDataId& id) { mId = id; }
    const PresetDataId& GetPresetDataId() const { return mId; }
    void SetValue(std::int64_t value) { mValue = value; }
    std::int64_t GetValue() const { return mValue; }
    void SetPath(const std::string& path) { mPath = path; }
    const std::string& GetPath() const { return mPath; }
    bool IsDragging() const { return mDragging; }

    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    PresetDataId mId;
    std::int64_t mValue = 0;
    std::string mPath;
    bool mDragging = false;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
