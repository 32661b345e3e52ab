#pragma once
// Replaces the global operator new of the test program that links AllocationWatch.cpp, so that
// a test can show that a stretch of work allocates nothing, or nothing large:
//   - AllocationCount: every allocation of the program so far;
//   - ThreadAllocationCount: those of the calling thread (the audio side checked while another
//     thread allocates freely);
//   - LargestAllocation: the largest single request while it is alive ("reading a corrupt archive
//     never allocates in proportion to a count it read").

#include <cstddef>

namespace TarnixTest {

long AllocationCount();

long ThreadAllocationCount();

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
