// Preloaded into the game by its smoke test: every buffer swap onto a window appends one byte
// to the file named by KESTAVO_SWAP_COUNT_FILE, then goes on to the real swap. With
// KESTAVO_LEAK_A_BLOCK set, the first swap loses a block of memory, which the sanitizer build's
// leak check at the game's end must find. With KESTAVO_SCREENSHOT_FILE set to a path prefix, the
// frame about to be shown at each swap number listed in KESTAVO_SCREENSHOT_SWAPS (counted from 1,
// separated by spaces) is written to <prefix><number>.ppm as a binary PPM, top row first.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void* volatile lastBlock = nullptr;

__attribute__((noinline)) void loseABlock() {
    lastBlock = malloc(48);
    lastBlock = nullptr;
}

// OpenGL through the entry points SDL hands out; this library includes no GL header.
constexpr unsigned kReadFramebuffer = 0x8CA8;
constexpr unsigned kReadFramebufferBinding = 0x8CAA;
constexpr unsigned kPackAlignment = 0x0D05;
constexpr unsigned kRgba = 0x1908;
constexpr unsigned kUnsignedByte = 0x1401;

template <typename Function>
Function glFunction(const char* name) {
    using Lookup = void* (*)(const char*);
    static Lookup lookup = reinterpret_cast<Lookup>(dlsym(RTLD_DEFAULT, "SDL_GL_GetProcAddress"));
    return lookup ? reinterpret_cast<Function>(lookup(name)) : nullptr;
}

void writeScreenshot(void* window, const char* path) {
    using DrawableSize = void (*)(void*, int*, int*);
    using GetInteger = void (*)(unsigned, int*);
    using BindFramebuffer = void (*)(unsigned, unsigned);
    using PixelStore = void (*)(unsigned, int);
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    auto size = reinterpret_cast<DrawableSize>(dlsym(RTLD_DEFAULT, "SDL_GL_GetDrawableSize"));
    auto getInteger = glFunction<GetInteger>("glGetIntegerv");
    auto bind = glFunction<BindFramebuffer>("glBindFramebuffer");
    auto pixelStore = glFunction<PixelStore>("glPixelStorei");
    auto readPixels = glFunction<ReadPixels>("glReadPixels");
    if (!size || !getInteger || !bind || !pixelStore || !readPixels) return;
    int width = 0, height = 0;
    size(window, &width, &height);
    if (width <= 0 || height <= 0) return;
    int bound = 0, alignment = 4;
    getInteger(kReadFramebufferBinding, &bound);
    getInteger(kPackAlignment, &alignment);
    bind(kReadFramebuffer, 0);
    pixelStore(kPackAlignment, 1);
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    readPixels(0, 0, width, height, kRgba, kUnsignedByte, rgba.data());
    pixelStore(kPackAlignment, alignment);
    bind(kReadFramebuffer, unsigned(bound));
    FILE* out = fopen(path, "wb");
    if (!out) return;
    fprintf(out, "P6\n%d %d\n255\n", width, height);
    // OpenGL's rows run bottom up.
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* source = &rgba[size_t(y) * size_t(width) * 4];
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 3] = source[x * 4];
            row[size_t(x) * 3 + 1] = source[x * 4 + 1];
            row[size_t(x) * 3 + 2] = source[x * 4 + 2];
        }
        fwrite(row.data(), 1, row.size(), out);
    }
    fclose(out);
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(void* window) {
    static bool lost = false;
    if (!lost && getenv("KESTAVO_LEAK_A_BLOCK")) {
        lost = true;
        loseABlock();
    }
    using Swap = void (*)(void*);
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (const char* path = getenv("KESTAVO_SWAP_COUNT_FILE")) {
        int file = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (file >= 0) {
            ssize_t written = write(file, "s", 1);
            (void)written;
            close(file);
        }
    }
    static long swaps = 0;
    ++swaps;
    const char* prefix = getenv("KESTAVO_SCREENSHOT_FILE");
    const char* list = getenv("KESTAVO_SCREENSHOT_SWAPS");
    for (char* at = const_cast<char*>(list); prefix && at && *at;) {
        char* end = nullptr;
        const long wanted = strtol(at, &end, 10);
        if (end == at) break;
        if (wanted == swaps) {
            char path[4096];
            snprintf(path, sizeof path, "%s%ld.ppm", prefix, swaps);
            writeScreenshot(window, path);
        }
        at = end;
    }
    if (real) real(window);
}
