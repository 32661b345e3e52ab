#pragma once
// ParameterReaders: controllers of their own that read the values of a widget's listed
// parameters by position, whichever parameter the widget's binding currently shows. They
// never write and never call back.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/params/IParameterController.h"
#include "jucemeridanelib/declarativeui/params/IParameterControllerGenerator.h"

#include <memory>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class ParameterReaders
{
public:
    ParameterReaders(DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<ParamId>& ids)
    {
        for (ParamId id : ids)
            mReaders.emplace_back(generator == nullptr
                                      ? nullptr
                                      : generator->CreateParameterController(id, nullptr, nullptr));
    }
    // The value of the index-th parameter; 0 outside the list.
    float Value(int index) const
    {
        if (index < 0 || index >= static_cast<int>(mReaders.size()))
            return 0.0f;
        const auto& reader = mReaders[static_cast<std::size_t>(index)];
        return reader == nullptr ? 0.0f : reader->GetValue();
    }
    int Size() const { return static_cast<int>(mReaders.size()); }

private:
    std::vector<std::unique_ptr<IParameterController>> mReaders;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
