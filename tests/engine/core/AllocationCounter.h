#pragma once
// Every allocation of the test program is counted, so that a test can show that a stretch of
// engine work allocates nothing.

namespace TarnixTest {
long AllocationCount();
}
