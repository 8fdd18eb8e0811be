// Preloaded into the game by its smoke test: every buffer swap onto a window appends one byte
// to the file named by KESTAVO_SWAP_COUNT_FILE, then goes on to the real swap. With
// KESTAVO_LEAK_A_BLOCK set, the first swap loses a block of memory, which the sanitizer build's
// leak check at the game's end must find.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

void* volatile lastBlock = nullptr;

__attribute__((noinline)) void loseABlock() {
    lastBlock = malloc(48);
    lastBlock = nullptr;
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
    if (real) real(window);
}
