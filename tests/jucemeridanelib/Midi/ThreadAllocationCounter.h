#pragma once
// Every allocation of the test program is counted per thread, so that a test can show that the
// audio side allocates nothing while another thread allocates freely.

namespace TarnixTest {
// Allocations made so far by the calling thread.
long ThreadAllocationCount();
}  // namespace TarnixTest
