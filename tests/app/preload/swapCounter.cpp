// Preloaded into the game by its smoke test: every buffer swap onto a window appends one byte
// to the file named by KESTAVO_SWAP_COUNT_FILE, then goes on to the real swap.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

extern "C" void SDL_GL_SwapWindow(void* window) {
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
    if (real) real(window);
}
