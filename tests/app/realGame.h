#pragma once

// The real game as a child process for the tests of the whole program: started in a folder under
// SDL's offscreen video driver and dummy audio driver, with a library preloaded that counts and
// captures the frames it shows (tests/app/preload), its output kept in files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tempFolder.h"

extern char** environ;

// Every wait ends as soon as the game does. Its bound counts from the game's last sign of life
// (a frame shown, a line on its error stream), not from the start of the wait: on a machine busy
// with other work a sanitizer build of the game on software GL can take minutes to reach a level,
// yet it never goes quiet for long, while a stuck game does. A game that stays alive but never
// gets there is given up after kPatienceLimit times the bound.
constexpr int kPatience = 120;
constexpr int kPatienceLimit = 5;

// A frame the preloaded library wrote: width and height, then RGBA rows from the top. An empty
// frame when the file is missing or cut short.
struct Frame {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint32_t pixel(uint32_t x, uint32_t y) const {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

inline Frame readFrame(const std::string& path) {
    const std::string bytes = readFile(path);
    Frame frame;
    uint32_t size[2] = {};
    if (bytes.size() < sizeof size) return frame;
    std::memcpy(size, bytes.data(), sizeof size);
    if (bytes.size() != sizeof size + size_t(size[0]) * size[1] * 4) return frame;
    frame.width = size[0];
    frame.height = size[1];
    frame.rgba.assign(bytes.begin() + sizeof size, bytes.end());
    return frame;
}

class RealGame : public testing::Test {
protected:
    // Starts the game in folder with its output in a file; false when it cannot start.
    bool start(const std::string& folder, std::vector<std::string> variables = {},
               std::vector<std::string> switches = {}) {
        variables.insert(
            variables.end(),
            {
                "SDL_VIDEODRIVER=offscreen",
                "SDL_AUDIODRIVER=dummy",
                "LIBGL_ALWAYS_SOFTWARE=1",
                "GALLIUM_DRIVER=llvmpipe",
                "XDG_DATA_HOME=" + temp.file("data"),
                "XDG_RUNTIME_DIR=" + runtime(),
                "KESTAVO_SWAP_COUNT_FILE=" + temp.file("swaps"),
                std::string("LD_PRELOAD=") + KESTAVO_SWAP_COUNTER,
                // The sanitizer's runtime need not come first when a library is preloaded.
                "ASAN_OPTIONS=verify_asan_link_order=0",
            });
        for (char** entry = environ; *entry; ++entry) {
            std::string existing = *entry;
            if (existing.rfind("PATH=", 0) == 0 || existing.rfind("HOME=", 0) == 0)
                variables.push_back(existing);
        }
        std::vector<char*> environment;
        for (std::string& variable : variables) environment.push_back(variable.data());
        environment.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::string output = temp.file("output.txt");
        std::string errors = temp.file("errors.txt");
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<char*> arguments = {const_cast<char*>(KESTAVO_EXECUTABLE)};
        for (std::string& word : switches) arguments.push_back(word.data());
        arguments.push_back(nullptr);
        // The game starts with the signals as a shell gives them, whatever this program was
        // started with: a test program run in the background of a script ignores interrupts,
        // and a game inheriting that would not end on the tests' SIGINT.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        for (int number : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) sigaddset(&signals, number);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        int failed = posix_spawn(&pid, KESTAVO_EXECUTABLE, &actions, &attributes, arguments.data(),
                                 environment.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        return failed == 0;
    }
    std::string runtime() {
        std::string folder = temp.file("run");
        mkdir(folder.c_str(), 0700);
        return folder;
    }
    // One wait's watch over the game: patient() is true until the game has shown no sign of life
    // for the wait's seconds, or the wait has lasted kPatienceLimit times as long.
    class Watch {
    public:
        Watch(RealGame& game, int seconds)
            : game_(game), quiet_(seconds), limit_(now() + quiet_ * kPatienceLimit) {}
        bool patient() {
            const uintmax_t shown = game_.swaps();
            const uintmax_t written = game_.errorBytes();
            if (shown != shown_ || written != written_ || !lastSign_) {
                shown_ = shown;
                written_ = written;
                lastSign_ = now();
            }
            const auto at = now();
            return at < *lastSign_ + quiet_ && at < limit_;
        }

    private:
        static std::chrono::steady_clock::time_point now() {
            return std::chrono::steady_clock::now();
        }
        RealGame& game_;
        std::chrono::seconds quiet_;
        std::chrono::steady_clock::time_point limit_;
        std::optional<std::chrono::steady_clock::time_point> lastSign_;
        uintmax_t shown_ = 0, written_ = 0;
    };
    Watch watch(int seconds) { return Watch(*this, seconds); }
    // The exit status, or -1000 when the game did not end while the watch was patient.
    int waitForEnd(int seconds) {
        Watch waiting = watch(seconds);
        while (waiting.patient()) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -100 - WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1000;
    }
    uintmax_t swaps() {
        std::error_code error;
        uintmax_t size = std::filesystem::file_size(temp.file("swaps"), error);
        return error ? 0 : size;
    }
    // Waits until the game has shown count frames (true), ends, or the watch runs out.
    bool waitForSwaps(uintmax_t count, int seconds) {
        Watch waiting = watch(seconds);
        while (swaps() < count && !hasEnded() && waiting.patient())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return swaps() >= count;
    }
    std::string errors() { return readFile(temp.file("errors.txt")); }
    uintmax_t errorBytes() {
        std::error_code error;
        uintmax_t size = std::filesystem::file_size(temp.file("errors.txt"), error);
        return error ? 0 : size;
    }
    // Waits until the error stream holds text (true) or the game ends or the watch runs out.
    bool waitForError(const std::string& text, int seconds) {
        Watch waiting = watch(seconds);
        while (waiting.patient()) {
            if (errors().find(text) != std::string::npos) return true;
            if (hasEnded()) return errors().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // True once the game has ended; its status stays for waitForEnd.
    bool hasEnded() {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid;
    }
    // The game's resident memory in kB from /proc; 0 when it cannot be read.
    uint64_t residentKilobytes() {
        const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
        const size_t at = status.find("VmRSS:");
        return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + 6, nullptr, 10);
    }
    // Both streams, for the reader of a failure.
    std::string output() { return readFile(temp.file("output.txt")) + errors(); }
    // The lines of the error stream naming a file that could not be loaded, except the files the
    // game asks for that the demo data does not have (yet): the post-processing's light-volume
    // spheres, the loading icon, the level selection's pad button and the front end's shared
    // star-field set. The game runs without them; anything else named is missing or damaged.
    std::string unexpectedLoadFailures() {
        static const char* const kAbsentFromDemoData[] = {
            "graphics/misc/sphere/sphere.bdae", "graphics/misc/halfsphere/halfsphere.bdae",
            "graphics/misc/loadingicon/batchtextures.brres",
            "graphics/common/gcbutton/batchtextures.brres",
            "graphics/fe/mainmenu/mainmenubg/starfieldb/batchtextures.brres"};
        const std::string prefix = "Kestavo: could not load ";
        std::string unexpected;
        const std::string text = errors();
        for (size_t at = text.find(prefix); at != std::string::npos;
             at = text.find(prefix, at + 1)) {
            const std::string line = text.substr(at, text.find('\n', at) - at);
            bool known = false;
            for (const char* absent : kAbsentFromDemoData)
                known = known || line.rfind(prefix + absent + ":", 0) == 0;
            if (!known) unexpected += line + "\n";
        }
        return unexpected;
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    TempFolder temp;
    pid_t pid = -1;
};
