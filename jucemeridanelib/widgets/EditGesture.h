#pragma once
// AnyLearning tells whether a gesture may write. EditGesture: the edit brackets of one mouse gesture of an editor widget. Begin opens an edit
// on each parameter the gesture will write (BeginEdit once per parameter), End closes them all
// (EndEdit) and is safe to call without a Begin; a widget deleted in the middle of a drag closes
// its brackets through the destructor, so a host never keeps a parameter touched.
//
// Message thread only.
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <algorithm>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

// Whether MIDI learn (or a mapping or macro assignment) holds one of the parameters: the
// editors then take no value gesture.
inline bool AnyLearning(DeclarativeUI::IViewControlled& binding, const std::vector<ParamId>& ids)
{
    return std::any_of(ids.begin(), ids.end(), [&binding](ParamId id) {
        return binding.FindMidiAssignable(id)->IsMidiAssignable();
    });
}

class EditGesture
{
public:
    explicit EditGesture(DeclarativeUI::IViewControlled& binding) : mBinding(binding) {}
    ~EditGesture() { End(); }
    EditGesture(const EditGesture&) = delete;
    EditGesture& operator=(const EditGesture&) = delete;

    void Begin(ParamId id)
    {
        if (std::find(mOpen.begin(), mOpen.end(), id) != mOpen.end())
            return;
        if (IParameterController* controller = mBinding.GetParameterController(id))
        {
            controller->BeginEdit();
            mOpen.push_back(id);
        }
    }
    void End()
    {
        std::vector<ParamId> open;
        open.swap(mOpen);
        for (ParamId id : open)
            if (IParameterController* controller = mBinding.GetParameterController(id))
                controller->EndEdit();
    }
    bool IsOpen() const { return !mOpen.empty(); }

private:
    DeclarativeUI::IViewControlled& mBinding;
    std::vector<ParamId> mOpen;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
