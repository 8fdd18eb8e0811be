#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// In a forked child about to run the game (or the plain window beside it): the software GL and
// the offscreen, silent SDL the benches measure on, its own data and runtime folders under
// folder, and the preloaded swap clock writing to swapsFile.
inline void setBenchChildEnvironment(const std::filesystem::path& folder,
                                     const std::string& swapsFile) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
    setenv("KESTAVO_SWAP_CLOCK_FILE", swapsFile.c_str(), 1);
    setenv("LD_PRELOAD", KESTAVO_SWAP_CLOCK, 1);
}
