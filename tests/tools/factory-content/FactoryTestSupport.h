#pragma once
// Shared pieces of the factory content tests: where the source, the contents description and
// the generated content are, the product's parameter table (loaded once per process, as the
// contents loader allows) and the shipped pack's source.

#include "tools/factory-content/FactoryPackSource.h"
#include "tools/factory-content/FactoryParamTable.h"

#include <string>

namespace TarnixTest {

inline std::string FactorySourceFolder()
{
    return std::string(TARNIX_SOURCE_DIR) + "/resources/factory-src";
}

inline std::string ProductContentsPath()
{
    return std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3.xml";
}

// The build's resources folder, where the factory content is generated.
inline std::string BuildResourcesFolder()
{
    return TARNIX_BUILD_RESOURCES_DIR;
}

inline const Meridane::JuceMeridaneLib::FactoryParamTable& ProductTable()
{
    static const Meridane::JuceMeridaneLib::FactoryParamTable table =
        Meridane::JuceMeridaneLib::FactoryParamTable::Load(ProductContentsPath());
    return table;
}

inline const Meridane::JuceMeridaneLib::FactoryPackSource& ShippedPack()
{
    static const Meridane::JuceMeridaneLib::FactoryPackSource pack =
        Meridane::JuceMeridaneLib::ReadFactoryPackSource(FactorySourceFolder());
    return pack;
}

}  // namespace TarnixTest
