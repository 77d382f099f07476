#pragma once
// Counts heap allocations of the whole program (operator new is replaced in
// AllocCounter.cpp), so a benchmark can report allocations per frame.
//
// With ZEM_ALLOC_TRACE=1 in the environment, the allocations made while
// tracing is on are grouped by call stack and the busiest stacks are printed
// at exit as "file+offset" lines; pipe them through tools/alloc-sites.sh
// to read function names. Each stack is headed by its count and the first
// and last frame (see TraceFrame) it allocated in.
#include <cstdint>

namespace bench {
uint64_t AllocationCount();
// Starts or stops recording call stacks (only when ZEM_ALLOC_TRACE is set).
void TraceAllocations(bool on);
// The frame being played, printed with each stack as the first and last
// frame it allocated in, so a one-off (a first show) tells itself apart
// from a steady leak.
void TraceFrame(int64_t frame);
}  // namespace bench
