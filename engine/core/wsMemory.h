#pragma once

#include "engine/core/elMemory.h"

// The memory interface over the heap arena. The hooks have nothing to do on this platform.
class wsMemory final : public elMemory {
public:
    constexpr wsMemory() = default;

    // Sets up the heap arena; does nothing when it already exists (the heap reserves its region
    // on first use, which static constructors make long before this). True when it exists.
    static bool startup();

    void hook1(uint8_t) override {}
    void hook2() override {}
    void hook3() override {}
    void hook4() override {}
    bool query1() override { return false; }
    void hook5() override {}
    void hook6() override {}
    void hook7() override {}
    size_t getTotalMemory() override;
    size_t getFreeMemory() override;
    void* query2() override { return nullptr; }
    void* query3() override { return nullptr; }
    void* query4() override { return nullptr; }
    void* query5() override { return nullptr; }
    void* allocate(size_t size, size_t alignment) override;
    void free(void* block) override;
    uint32_t query6() override { return 0; }
};
