#pragma once
// A parsed XML text for tests: keeps the buffer and the document alive and gives the first
// element.

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace TarnixTest {

class XmlFragment
{
public:
    explicit XmlFragment(const std::string& text) : mBuffer(text.begin(), text.end())
    {
        mBuffer.push_back('\0');
        mDocument.parse<0>(mBuffer.data());
    }
    XmlFragment(const XmlFragment&) = delete;
    XmlFragment& operator=(const XmlFragment&) = delete;

    Meridane::XmlNode* Root() { return mDocument.first_node(); }
    // The first element named `name` below the root.
    Meridane::XmlNode* Child(const char* name) { return Root()->first_node(name); }

private:
    std::vector<char> mBuffer;
    Meridane::XmlDocument mDocument;
};

}  // namespace TarnixTest
