// Preloaded into the game by the timing benchmark: each buffer swap onto a window appends the
// monotonic clock's reading (nanoseconds, one decimal number a line) to the file named by
// KESTAVO_SWAP_CLOCK_FILE before passing the swap on.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" void SDL_GL_SwapWindow(void* window) {
    using Swap = void (*)(void*);
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (const char* path = getenv("KESTAVO_SWAP_CLOCK_FILE")) {
        char line[32];
        const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
        const int length = snprintf(line, sizeof line, "%lld\n", ns);
        int file = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (file >= 0 && length > 0) {
            ssize_t written = write(file, line, static_cast<size_t>(length));
            (void)written;
        }
        if (file >= 0) close(file);
    }
    if (real) real(window);
}
