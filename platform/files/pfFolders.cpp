/*
 * Maps engine paths to native form and answers questions about them: whether a path is missing, a
 * regular file, a folder or something else, and whether it stays inside a folder once links are
 * resolved. Memory files are looked up before the disk, so one shadows whatever lies at its path.
 * It also creates owner-only folders and finds the per-user data folder and the current directory.
 */
#include "platform/files/pfFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/files/pfMemoryFiles.h"

std::string pfNativePath(const char* enginePath) {
    // A null path becomes an empty string.
    std::string path = enginePath ? enginePath : "";
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

pfPathKind pfPathAttributes(const char* path) {
    if (pfFindMemoryFile(path)) return pfPathKind::file;
    struct stat info;
    // stat follows links, so a link to a regular file counts as a file.
    if (stat(pfNativePath(path).c_str(), &info) != 0) return pfPathKind::missing;
    if (S_ISDIR(info.st_mode)) return pfPathKind::directory;
    return S_ISREG(info.st_mode) ? pfPathKind::file : pfPathKind::other;
}

bool pfPathStaysInside(const char* folder, const char* path) {
    std::string native = pfNativePath(path);
    // A memory file is no link, and may lie in a folder that is not on disk: both paths tell
    // where they lead as they are written.
    const bool inMemory = pfFindMemoryFile(path) != nullptr;
    auto resolve = [inMemory](const std::string& name) -> std::string {
        if (inMemory) return std::filesystem::path(name).lexically_normal().string();
        char* real = realpath(name.c_str(), nullptr);
        std::string resolved = real ? real : "";
        free(real);
        return resolved;
    };
    std::string base = resolve(pfNativePath(folder));
    std::string resolved = resolve(native);
    // realpath fails for a path that does not exist, so a missing folder or target gives false.
    if (base.empty() || resolved.empty()) return false;
    // The trailing separator keeps siblings out: folder /data becomes /data/, which /database/x
    // does not start with; the folder itself, /data, does not match either.
    if (base.back() != '/') base += '/';
    return resolved.compare(0, base.size(), base) == 0;
}

bool pfCreateDirectory(const char* path) { return mkdir(pfNativePath(path).c_str(), 0700) == 0; }

bool pfCreateDirectories(const char* path) {
    std::string native = pfNativePath(path);
    // Starting at 1 skips the root's separator, and each prefix ending before a separator is a
    // folder: for /a/b/c, /a and /a/b are made when missing and c is left alone.
    for (size_t i = 1; i < native.size(); ++i) {
        if (native[i] != '/') continue;
        std::string prefix = native.substr(0, i);
        if (pfPathAttributes(prefix.c_str()) == pfPathKind::missing &&
            !pfCreateDirectory(prefix.c_str()))
            return false;
    }
    return true;
}

namespace {

bool homeFolder(std::string& home) {
    const char* env = getenv("HOME");
    // HOME counts only as an absolute path; otherwise the password entry of the real user is used.
    if (env && env[0] == '/') {
        home = env;
        return true;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/')
        return false;
    home = found->pw_dir;
    return true;
}

}  // namespace

bool pfAppDataFolder(std::string& folder) {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        folder = xdg;
    } else {
        std::string home;
        if (!homeFolder(home)) return false;
        folder = home + "/.local/share";
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return true;
}

std::string pfCurrentDirectory() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        // The buffer doubles from 4096 bytes until getcwd succeeds; once it has reached 2 MiB and
        // still fails, the relative path . is returned.
        if (buffer.size() > (1u << 20)) return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}
