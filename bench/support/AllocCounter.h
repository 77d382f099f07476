#pragma once
// Counts heap allocations of the whole program (operator new is replaced in
// AllocCounter.cpp), so a benchmark can report allocations per frame.
#include <cstdint>

namespace bench {
uint64_t AllocationCount();
}
