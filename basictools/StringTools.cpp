#include "basictools/StringTools.h"

namespace Meridane {

void SplitString(const std::string& text, std::vector<std::string>& out,
                 const std::string& separators, bool wholeSeparator)
{
    if (!wholeSeparator)
    {
        std::string::size_type start = text.find_first_not_of(separators);
        while (start != std::string::npos)
        {
            const std::string::size_type end = text.find_first_of(separators, start);
            out.push_back(text.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = text.find_first_not_of(separators, end);
        }
        return;
    }

    if (separators.empty())
    {
        out.push_back(text);
        return;
    }
    std::string::size_type start = 0;
    if (text.compare(0, separators.size(), separators) == 0)
        start = separators.size();
    for (;;)
    {
        const std::string::size_type end = text.find(separators, start);
        if (end == std::string::npos)
        {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, end - start));
        start = end + separators.size();
    }
}

}  // namespace Meridane
