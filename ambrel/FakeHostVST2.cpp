// The VST2 fake host is not part of this build yet: the type "vst" hosts nothing.
#include "IFakeHost.h"

#include <memory>
#include <string>

namespace Ambrel {

std::unique_ptr<IFakeHost> MakeFakeHostVST2(Ambrel_Parameters* /*inParameters*/,
                                            const std::string& /*inPath*/)
{
    return nullptr;
}

}  // namespace Ambrel
