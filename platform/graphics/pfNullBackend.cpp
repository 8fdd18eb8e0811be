/*
 * A device backend that uses no GPU: most calls succeed at once and do nothing. Buffers get
 * zero-filled CPU storage on their first lock. Queries compute their 64-bit answer when their end
 * is issued, keep it split across the two 32-bit native fields, and rebuild it in queryData.
 * Render-target reads give zeros. Creating the backend also switches on the device's recording,
 * and a separate function fills in a fixed adapter description.
 */
#include "platform/graphics/pfNullBackend.h"

#include <chrono>
#include <cstring>

#include "platform/graphics/pfBuffer.h"
#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfGlFormats.h"
#include "platform/graphics/pfGraphics.h"
#include "platform/graphics/pfQuery.h"

namespace {

class NullBackend : public pfDeviceBackend {
public:
    explicit NullBackend(pfDevice& device) : device_(device) {}

    pfResult openSwapChain(const pfPresentParameters&, pfSurface&, pfSurface*) override {
        return pfResults::ok;
    }
    void stateChanged(pfStateChange, uint32_t) override {}
    pfResult createTexture(pfBaseTexture&) override { return pfResults::ok; }
    void updateTexture(pfBaseTexture&, uint32_t, uint32_t, const pfRect&) override {}
    void releaseTexture(pfBaseTexture&) override {}
    pfResult createSurface(pfSurface&) override { return pfResults::ok; }
    void releaseSurface(pfSurface&) override {}

    // A buffer's memory is taken when it is first locked: large buffers that are made and
    // never filled (the renderer's dynamic ring, in tests that draw nothing) cost nothing.
    pfResult createBuffer(pfBuffer&) override { return pfResults::ok; }
    // Storage grows to the buffer's full size, zero-filled, when it is smaller, so later locks
    // keep earlier contents. The requested size and flags are not used, and the offset is simply
    // added to the base.
    void* lockBuffer(pfBuffer& buffer, uint32_t offset, uint32_t, uint32_t) override {
        if (buffer.storage.size() < buffer.desc().size)
            buffer.storage.assign(buffer.desc().size, 0);
        return buffer.storage.data() + offset;
    }
    void unlockBuffer(pfBuffer&) override {}
    void releaseBuffer(pfBuffer&) override {}

    pfResult createProgram(pfProgram&) override { return pfResults::ok; }
    void releaseProgram(pfProgram&) override {}
    bool linkPrograms(pfProgram&, pfProgram&) override { return true; }

    pfResult createQuery(pfQuery&) override { return pfResults::ok; }
    void issueQuery(pfQuery& query, uint32_t flags) override {
        // Issuing the begin of a query does nothing; only the end produces a value.
        if (!(flags & pfIssue::end)) return;
        uint64_t value = 0;
        switch (query.type()) {
            // The occlusion count is whatever the device's control reports, since nothing is
            // drawn.
            case pfQueryType::occlusion: value = device_.control().occlusionSamples(); break;
            case pfQueryType::timestamp:
                // Nanoseconds of the steady clock; reporting 1000000000 as the frequency makes
                // ticks divided by frequency come out in seconds.
                value = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
                break;
            case pfQueryType::timestampFreq: value = 1000000000ull; break;
        }
        // Low half in name, high half in extra: 0x100000005 is stored as name 5 and extra 1.
        query.native.name = uint32_t(value);
        query.native.extra = uint32_t(value >> 32);
    }
    // Results are always available, whatever the flush flag says.
    pfResult queryData(pfQuery& query, uint64_t& value, bool) override {
        value = uint64_t(query.native.extra) << 32 | query.native.name;
        return pfResults::ok;
    }
    void releaseQuery(pfQuery&) override {}

    void clear(const pfRect*, uint32_t, uint32_t, pfColour, float, uint32_t) override {}
    void draw(const pfDrawCall&) override {}
    void present() override {}
    pfResult stretchRect(pfSurface&, const pfRect&, pfSurface&, const pfRect&,
                         pfTextureFilter) override {
        return pfResults::ok;
    }
    pfResult readRenderTarget(pfSurface&, pfSurface& destination) override {
        // The whole destination storage is zeroed, whatever its size.
        std::memset(destination.storage.data(), 0, destination.storage.size());
        return pfResults::ok;
    }

private:
    pfDevice& device_;
};

}  // namespace

std::unique_ptr<pfDeviceBackend> pfCreateNullBackend(pfDevice& device) {
    pfDevice& d = device;
    // Recording is turned on in the device's record before the backend is handed back.
    d.record().recording = true;
    return std::make_unique<NullBackend>(d);
}

void pfDescribeNullAdapter(pfAdapterInfo& adapter) {
    // The desktop mode reported.
    adapter.desktop = pfDisplayMode{1024, 768, 60, pfFormat::x8r8g8b8};
    adapter.modes.clear();
    // Seven sizes at 60 Hz; with the 75 Hz 1024x768 entry added below, the list holds eight modes.
    const uint32_t sizes[][2] = {{640, 480},  {800, 600},   {1024, 768}, {1280, 720},
                                 {1280, 800}, {1680, 1050}, {1920, 1080}};
    for (const auto& size : sizes) {
        adapter.modes.push_back(pfDisplayMode{size[0], size[1], 60, pfFormat::x8r8g8b8});
    }
    adapter.modes.push_back(pfDisplayMode{1024, 768, 75, pfFormat::x8r8g8b8});
    // Caps and formats come from the shared helpers, so this adapter reports what those helpers
    // fill in.
    pfDescribeStandardCaps(adapter.caps);
    pfDescribeGlFormats(adapter);
}
