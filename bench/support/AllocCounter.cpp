/*
 * Replaces the global operator new and delete so a benchmark can count heap allocations and, on
 * request, see where they come from. Each call to operator new bumps a counter; while tracing is
 * on it also passes through Record, which groups identical call stacks in a fixed table.
 * TraceFrame labels what is recorded next, and the table is printed to stderr at process exit.
 */
#include "support/AllocCounter.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
std::atomic<uint64_t> gAllocs{0};

// The tracer must not allocate itself: fixed tables, and a guard against the
// first backtrace() call loading its unwinder through malloc.
constexpr int kDepth = 12;
constexpr int kSites = 256;
struct Site {
  void* frames[kDepth];
  int depth;
  uint64_t count;
  // Values of gFrame at the first and latest hit; -1 means no TraceFrame call had come before.
  int64_t firstFrame, lastFrame;
};
Site gSites[kSites];
int gSiteCount = 0;
uint64_t gDropped = 0;
std::atomic<bool> gTracing{false};
int64_t gFrame = -1;
thread_local bool gInside = false;

bool TraceWanted() {
  // Read once, on the first call. Unset, empty and exactly "0" mean off; any other value, even
  // "00", means on.
  static const bool wanted = [] {
    const char* v = std::getenv("ZEM_ALLOC_TRACE");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return wanted;
}

// Not inlined: the two frames skipped below are always Record and operator new.
__attribute__((noinline)) void Record() {
  // An allocation made by backtrace itself re-enters here through operator new; it is still
  // counted in gAllocs but not traced, which stops the recursion.
  if (gInside) return;
  gInside = true;
  void* frames[kDepth + 2];
  const int n = backtrace(frames, kDepth + 2);
  // Skip Record and operator new.
  const int skip = n > 2 ? 2 : 0;
  // A full capture of 14 frames leaves 12, so depth never exceeds kDepth.
  const int depth = n - skip;
  Site* hit = nullptr;
  for (int i = 0; i < gSiteCount && !hit; ++i)
    if (gSites[i].depth == depth && std::memcmp(gSites[i].frames, frames + skip, sizeof(void*) * depth) == 0)
      hit = &gSites[i];
  // Once 256 distinct stacks are stored, known ones keep counting and new ones only raise
  // gDropped.
  if (!hit && gSiteCount < kSites) {
    hit = &gSites[gSiteCount++];
    std::memcpy(hit->frames, frames + skip, sizeof(void*) * depth);
    hit->depth = depth;
    hit->count = 0;
    hit->firstFrame = gFrame;
  }
  if (hit) {
    ++hit->count;
    hit->lastFrame = gFrame;
  } else
    ++gDropped;
  gInside = false;
}

void PrintSites() {
  if (gSiteCount == 0) return;
  // Busiest first; a selection sort keeps this free of allocations.
  for (int i = 0; i < gSiteCount; ++i) {
    int best = i;
    for (int j = i + 1; j < gSiteCount; ++j)
      if (gSites[j].count > gSites[best].count) best = j;
    if (best != i) {
      Site t = gSites[i];
      gSites[i] = gSites[best];
      gSites[best] = t;
    }
  }
  std::fprintf(stderr, "allocation stacks while traced (%d, %llu not recorded):\n", gSiteCount,
               static_cast<unsigned long long>(gDropped));
  for (int i = 0; i < gSiteCount; ++i) {
    std::fprintf(stderr, "%llu allocations: frames %lld to %lld\n", static_cast<unsigned long long>(gSites[i].count),
                 static_cast<long long>(gSites[i].firstFrame), static_cast<long long>(gSites[i].lastFrame));
    for (int f = 0; f < gSites[i].depth; ++f) {
      // Offsets are relative to the module's load base, so they suit a symbolizer. A frame holds a
      // return address; subtracting 1 lands inside the call instruction rather than on the code
      // after it.
      Dl_info info{};
      if (dladdr(gSites[i].frames[f], &info) && info.dli_fname)
        std::fprintf(stderr, "  %s+0x%lx\n", info.dli_fname,
                     static_cast<unsigned long>(static_cast<char*>(gSites[i].frames[f]) -
                                                static_cast<char*>(info.dli_fbase) - 1));
      else
        std::fprintf(stderr, "  ?+%p\n", gSites[i].frames[f]);
    }
  }
}
}  // namespace

namespace bench {
uint64_t AllocationCount() { return gAllocs.load(std::memory_order_relaxed); }

void TraceFrame(int64_t frame) { gFrame = frame; }

void TraceAllocations(bool on) {
  // Without the environment variable gTracing stays false, but AllocationCount still works.
  if (!TraceWanted()) return;
  if (on) {
    // Warm backtrace up so its one-time loading is not traced.
    void* f[2];
    gInside = true;
    backtrace(f, 2);
    gInside = false;
    static bool registered = false;
    if (!registered) {
      registered = true;
      std::atexit(PrintSites);
    }
  }
  gTracing.store(on, std::memory_order_relaxed);
}
}  // namespace bench

void* operator new(std::size_t n) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  if (gTracing.load(std::memory_order_relaxed)) Record();
  // malloc(0) may return null, which would be mistaken here for exhausted memory.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Forwarding counts an array allocation exactly once.
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
