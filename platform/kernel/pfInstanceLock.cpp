#include "platform/kernel/pfInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/files/pfFolders.h"

namespace {

// A folder owned by this user that nobody else can write into.
bool isPrivateFolder(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return info.st_uid == getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool lockFolder(std::string& folder) {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && isPrivateFolder(runtime)) {
        folder = runtime;
        return true;
    }
    std::string data;
    if (!pfAppDataFolder(data)) return false;
    folder = data + "/Varnel";
    pfCreateDirectories((folder + "/").c_str());
    return isPrivateFolder(folder);
}

}  // namespace

pfInstanceLockResult pfAcquireInstanceLock(const char* name) {
    std::string folder;
    if (!lockFolder(folder)) return pfInstanceLockResult::unavailable;
    std::string path = folder + "/" + name + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return pfInstanceLockResult::unavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? pfInstanceLockResult::heldElsewhere
                                    : pfInstanceLockResult::unavailable;
    }
    // The descriptor stays open for the life of the process: closing it would drop the lock.
    return pfInstanceLockResult::acquired;
}
