// Checks that the global allocation operators of the game build serve from the heap arena: from
// static constructors on, for containers, arrays, aligned types and nothrow requests, and that
// exhaustion throws from the throwing form and yields null from the nothrow form.

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "engine/core/elHeap.h"

namespace {

// Allocated before main runs.
std::vector<int> g_early(100000, 7);

int failures = 0;

void check(bool condition, const char* what) {
    std::printf("%s: %s\n", condition ? "ok  " : "FAIL", what);
    if (!condition) ++failures;
}

struct alignas(128) Wide {
    char bytes[200];
};

}  // namespace

int main() {
    uint32_t used = heapStatistics().usedBytes;
    check(used >= g_early.size() * sizeof(int), "a static constructor allocated from the arena");

    auto* numbers = new std::vector<int>(1 << 20);
    check(heapStatistics().usedBytes >= used + (4u << 20), "vector storage comes from the arena");
    delete numbers;
    check(heapStatistics().usedBytes == used, "deleting gives the bytes back");

    auto* text = new (std::nothrow) std::string(5000, 'x');
    auto* wide = new Wide[3];
    check(reinterpret_cast<uintptr_t>(wide) % alignof(Wide) == 0, "aligned new is aligned");
    check(heapStatistics().usedBytes >= used + 5000 + 3 * sizeof(Wide),
          "nothrow, array and aligned new come from the arena");
    delete text;
    delete[] wide;
    check(heapStatistics().usedBytes == used, "every form of delete gives the bytes back");

    check(new (std::nothrow) char[600u << 20] == nullptr, "nothrow new gives null when exhausted");
    bool threw = false;
    try {
        auto* huge = new char[600u << 20];
        delete[] huge;
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    check(threw, "new throws std::bad_alloc when exhausted");

    std::printf("%s\n", failures == 0 ? "all checks passed" : "checks failed");
    return failures == 0 ? 0 : 1;
}
