#pragma once
// Records the largest single allocation the test program asks for while a LargestAllocation
// is alive: "reading a corrupt archive never allocates in proportion to a count it read" as a
// failing test. Replaces the global operator new of the preset test program.

#include <cstddef>

namespace TarnixTest {

class LargestAllocation
{
public:
    LargestAllocation();
    ~LargestAllocation();
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    // The largest request in bytes since construction.
    std::size_t Bytes() const;
};

}  // namespace TarnixTest
