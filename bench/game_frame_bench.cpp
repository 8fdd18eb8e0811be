// The real game on Mesa's software renderer (llvmpipe) at 1024 x 768, in a demo level, for a
// fixed number of frames: processor time per frame summed over all the game's threads (and
// split by thread), and wall time per frame, each beside the 60 Hz display period. A second run
// with the "-passtimes" switch prints the window thread's frame split by pass (each pass waits
// for the device, so that run is a little slower and is not the one timed).
// The game runs under SDL's offscreen driver, driven to the level by a pad script as a player
// would (the main menu, Helios, the first mission); its swaps are timed by a preloaded clock.
// Targets: processor time per frame at most one display period, wall time per frame within it.
// "-level N" plays campaign level N instead, counted in play order from 0 (the first Helios
// mission): the game gets a save in which every level before it is won and it is the last one
// opened, so that the galaxy and mission screens open on it; only the timed run is made. A
// number past the campaign's last level opens the first mission, as the game does with such a
// save.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "bench/benchGameChild.h"
#include "game/frontend/gaSaveGameChunkProgression.h"
#include "tests/support/campaignSave.h"

namespace {

constexpr double kDisplayPeriodMs = 1000.0 / 60.0;
constexpr size_t kWarmFrames = 120;
constexpr size_t kFrames = 300;
constexpr int kPatienceSeconds = 600;

// From the main menu (its focus on Play once a direction gave it one) through Helios to its
// first mission, then resting there.
constexpr const char* kScript = R"(focus
wait gaMainMenu
idle 30
press down
wait gaMainMenu
idle 30
press a
wait gaGalaxySelectSwipe
idle 40
press a
wait gaPlaylistLevelSelect
idle 40
press a
wait gaStateLevel
idle 900000
)";

size_t countLines(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line)) ++n;
    return n;
}

long long lastLine(const std::string& path) {
    std::ifstream in(path);
    long long value = 0, last = 0;
    while (in >> value) last = value;
    return last;
}

// Processor time (ms) of each of the process's threads, summed by thread name with the digits
// taken out (llvmpipe's rasteriser threads are "llvmpipe-0", "llvmpipe-1", ...).
std::map<std::string, double> threadTimes(pid_t pid) {
    std::map<std::string, double> times;
    const double tick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(folder.c_str());
    if (!tasks) return times;
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        std::ifstream in(folder + "/" + task->d_name + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string name = stat.substr(open + 1, close - open - 1);
        name.erase(std::remove_if(name.begin(), name.end(), ::isdigit), name.end());
        // After the name: state, then 10 more fields before utime and stime.
        std::vector<std::string> fields;
        size_t at = close + 2;
        while (at < stat.size() && fields.size() < 13) {
            const size_t end = stat.find(' ', at);
            fields.push_back(stat.substr(at, end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        if (fields.size() < 13) continue;
        times[name] += (std::stod(fields[11]) + std::stod(fields[12])) * tick;
    }
    closedir(tasks);
    return times;
}

// The save described above, written where the game in folder looks for it.
bool writeSaveOpening(int32_t level, const std::filesystem::path& folder) {
    const std::string bytes = campaignSaveOpening(level);
    if (bytes.empty()) return false;
    const std::filesystem::path file = folder / "data" / "Varnel" / "Kestavo" / "save.bin";
    std::error_code failed;
    std::filesystem::create_directories(file.parent_path(), failed);
    if (failed) return false;
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out.flush());
}

struct Run {
    bool ok = false;
    double cpuPerFrame = 0.0;
    double wallPerFrame = 0.0;
    std::map<std::string, double> threadsPerFrame;
    std::string passTimes;
};

// Starts the game with the script; once it is in the level and warm, measures kFrames frames.
Run play(const std::filesystem::path& folder, bool passTimes, int patienceSeconds) {
    Run run;
    std::filesystem::create_directories(folder / "data");
    std::filesystem::create_directories(folder / "run");
    const std::string script = (folder / "script.txt").string();
    std::ofstream(script) << kScript;
    const std::string swaps = (folder / "swaps").string();
    std::filesystem::remove(swaps);
    int errors[2];
    if (pipe(errors) != 0) return run;
    const pid_t child = fork();
    if (child < 0) return run;
    if (child == 0) {
        setBenchChildEnvironment(folder, swaps);
        setenv("KESTAVO_INPUT_SCRIPT", script.c_str(), 1);
        dup2(errors[1], 2);
        close(errors[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        if (chdir(KESTAVO_DATA_DIR) != 0) _exit(127);
        if (passTimes)
            execl(KESTAVO_EXECUTABLE, KESTAVO_EXECUTABLE, "-passtimes",
                  static_cast<char*>(nullptr));
        else
            execl(KESTAVO_EXECUTABLE, KESTAVO_EXECUTABLE, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(errors[1]);
    fcntl(errors[0], F_SETFL, O_NONBLOCK);

    std::string pending, lastPassTimes;
    bool inLevel = false;
    size_t levelSwap = 0, startSwap = 0;
    long long startNs = 0;
    std::map<std::string, double> startThreads;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(patienceSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd wait{errors[0], POLLIN, 0};
        poll(&wait, 1, 5);
        char buffer[4096];
        ssize_t got;
        while ((got = read(errors[0], buffer, sizeof buffer)) > 0) pending.append(buffer, got);
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "state: gaStateLevel" && !inLevel) {
                inLevel = true;
                levelSwap = countLines(swaps);
            }
            if (startNs && line.rfind("pass times", 0) == 0) lastPassTimes = line;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) break;
        if (!inLevel) continue;
        const size_t shown = countLines(swaps);
        if (!startNs && shown >= levelSwap + kWarmFrames) {
            startSwap = shown;
            startNs = lastLine(swaps);
            startThreads = threadTimes(child);
            lastPassTimes.clear();
        } else if (startNs && shown >= startSwap + kFrames &&
                   (!passTimes || !lastPassTimes.empty())) {
            const std::map<std::string, double> endThreads = threadTimes(child);
            const size_t frames = shown - startSwap;
            run.wallPerFrame = static_cast<double>(lastLine(swaps) - startNs) / 1e6 / frames;
            for (const auto& [name, ms] : endThreads) {
                const auto before = startThreads.find(name);
                const double used = ms - (before == startThreads.end() ? 0.0 : before->second);
                run.threadsPerFrame[name] = used / frames;
                run.cpuPerFrame += used / frames;
            }
            run.passTimes = lastPassTimes;
            run.ok = true;
            break;
        }
    }
    // Ctrl+C ends the game as its close box does.
    kill(child, SIGINT);
    int status = 0;
    for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) != child; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (kill(child, 0) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    close(errors[0]);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    int32_t level = -1;
    if (argc == 3 && std::strcmp(argv[1], "-level") == 0) {
        level = std::atoi(argv[2]);
        if (level < 0 || level >= gaSaveGameChunkProgression::kLevelSlots) {
            fprintf(stderr, "game_frame_bench: no campaign level %s\n", argv[2]);
            return 2;
        }
    } else if (argc != 1) {
        fprintf(stderr, "usage: game_frame_bench [-level N]\n");
        return 2;
    }
    double load[3] = {};
    getloadavg(load, 3);
    const std::string where =
        level < 0 ? "the first Helios mission" : "campaign level " + std::to_string(level);
    printf(
        "game_frame_bench: %s at 1024 x 768 on llvmpipe, %zu frames after %zu; load average "
        "%.2f %.2f %.2f\n",
        where.c_str(), kFrames, kWarmFrames, load[0], load[1], load[2]);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kestavo-frames-" + std::to_string(getpid()));
    if (level >= 0 && !writeSaveOpening(level, folder)) {
        fprintf(stderr, "game_frame_bench: the save opening level %d could not be made\n", level);
        return 1;
    }
    // With a save of its own, a run that does not reach its level is given up on sooner.
    const Run timed = play(folder, false, level < 0 ? kPatienceSeconds : 90);
    const Run split = timed.ok && level < 0 ? play(folder, true, kPatienceSeconds) : Run{};
    std::filesystem::remove_all(folder);
    if (!timed.ok || (level < 0 && !split.ok)) {
        fprintf(stderr, "game_frame_bench: the game did not reach the level and play %zu frames\n",
                kFrames);
        return 1;
    }
    printf("display period              %7.2f ms\n", kDisplayPeriodMs);
    printf("processor time per frame    %7.2f ms  = %.2f display periods (target 1; all threads)\n",
           timed.cpuPerFrame, timed.cpuPerFrame / kDisplayPeriodMs);
    printf("wall time per frame         %7.2f ms  = %.2f display periods (target 1)\n",
           timed.wallPerFrame, timed.wallPerFrame / kDisplayPeriodMs);
    printf("processor time per frame by thread:");
    for (const auto& [name, ms] : timed.threadsPerFrame)
        if (ms >= 0.01) printf("  %s %.2f", name.c_str(), ms);
    if (level < 0)
        printf("\nwindow thread's frame by pass (ms, its own run):\n  %s\n",
               split.passTimes.c_str());
    else
        printf("\n");
    getloadavg(load, 3);
    printf("load average after: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
