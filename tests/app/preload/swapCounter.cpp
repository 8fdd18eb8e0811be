// Preloaded into the game by its smoke test: every buffer swap onto a window appends one byte
// to the file named by KESTAVO_SWAP_COUNT_FILE, then goes on to the real swap. With
// KESTAVO_LEAK_A_BLOCK set, the first swap loses a block of memory, which the sanitizer build's
// leak check at the game's end must find. With KESTAVO_FRAME_FILE set, the frame about to be
// shown at each swap listed in KESTAVO_FRAME_AT (numbers counted from 1 and separated by spaces;
// default 20) is written to "<KESTAVO_FRAME_FILE>.<swap>": width and height as two 32-bit words,
// then RGBA rows from the top. A pad script's shot (kestavoCaptureFrame) writes the frame of the
// next swap to "<KESTAVO_FRAME_FILE>.<name>" the same way.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

void* volatile lastBlock = nullptr;

__attribute__((noinline)) void loseABlock() {
    lastBlock = malloc(48);
    lastBlock = nullptr;
}

// The window's frame as the game drew it, read through the GL the game itself loaded.
void writeFrame(void* window, const char* path) {
    using GetSize = void (*)(void*, int*, int*);
    using GetProc = void* (*)(const char*);
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    using BindFramebuffer = void (*)(unsigned, unsigned);
    using GetIntegerv = void (*)(unsigned, int*);
    auto getSize = reinterpret_cast<GetSize>(dlsym(RTLD_DEFAULT, "SDL_GL_GetDrawableSize"));
    auto getProc = reinterpret_cast<GetProc>(dlsym(RTLD_DEFAULT, "SDL_GL_GetProcAddress"));
    if (!getSize || !getProc) return;
    auto readPixels = reinterpret_cast<ReadPixels>(getProc("glReadPixels"));
    auto bindFramebuffer = reinterpret_cast<BindFramebuffer>(getProc("glBindFramebuffer"));
    auto getIntegerv = reinterpret_cast<GetIntegerv>(getProc("glGetIntegerv"));
    int width = 0, height = 0;
    getSize(window, &width, &height);
    if (!readPixels || !bindFramebuffer || !getIntegerv || width <= 0 || height <= 0) return;
    const size_t row = static_cast<size_t>(width) * 4;
    unsigned char* pixels = static_cast<unsigned char*>(malloc(row * height));
    if (!pixels) return;
    constexpr unsigned kRgba = 0x1908, kUnsignedByte = 0x1401;
    constexpr unsigned kReadFramebuffer = 0x8CA8, kReadFramebufferBinding = 0x8CAA;
    // The window's own framebuffer, whatever the game left bound for reading.
    int bound = 0;
    getIntegerv(kReadFramebufferBinding, &bound);
    bindFramebuffer(kReadFramebuffer, 0);
    readPixels(0, 0, width, height, kRgba, kUnsignedByte, pixels);
    bindFramebuffer(kReadFramebuffer, static_cast<unsigned>(bound));
    int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file >= 0) {
        const uint32_t size[2] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
        bool ok = write(file, size, sizeof size) == static_cast<ssize_t>(sizeof size);
        // GL's rows run from the bottom.
        for (int y = height - 1; ok && y >= 0; --y)
            ok = write(file, pixels + row * y, row) == static_cast<ssize_t>(row);
        close(file);
    }
    free(pixels);
}

std::mutex shotMutex;
std::string shotName;

}  // namespace

// Called by the game's pad script on its own thread; the render thread takes the name at its
// next swap.
extern "C" void kestavoCaptureFrame(const char* name) {
    std::lock_guard<std::mutex> lock(shotMutex);
    shotName = name;
}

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
    if (const char* path = getenv("KESTAVO_FRAME_FILE")) {
        const char* list = getenv("KESTAVO_FRAME_AT");
        for (const char* at = list ? list : "20"; *at;) {
            char* end = nullptr;
            const long wanted = strtol(at, &end, 10);
            if (end == at) break;
            if (wanted == swaps) {
                char file[4096];
                if (snprintf(file, sizeof file, "%s.%ld", path, swaps) < int(sizeof file))
                    writeFrame(window, file);
            }
            at = end;
        }
    }
    std::string shot;
    {
        std::lock_guard<std::mutex> lock(shotMutex);
        shot.swap(shotName);
    }
    const char* path = getenv("KESTAVO_FRAME_FILE");
    if (!shot.empty() && path) writeFrame(window, (std::string(path) + "." + shot).c_str());
    if (real) real(window);
}
