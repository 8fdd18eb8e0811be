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

// The lock in one folder; unavailable when it cannot be made there.
pfInstanceLockResult lockIn(const std::string& folder, const char* name) {
    if (!isPrivateFolder(folder)) return pfInstanceLockResult::unavailable;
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

}  // namespace

pfInstanceLockResult pfAcquireInstanceLock(const char* name) {
    pfInstanceLockResult result = pfInstanceLockResult::unavailable;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') result = lockIn(runtime, name);
    if (result != pfInstanceLockResult::unavailable) return result;
    std::string data;
    if (pfAppDataFolder(data)) {
        pfCreateDirectories((data + "/Varnel/").c_str());
        result = lockIn(data + "/Varnel", name);
        if (result != pfInstanceLockResult::unavailable) return result;
    }
    // Neither a runtime folder nor a data folder that can be written: a folder of the user's own
    // under the system's temporary folder.
    const char* temporary = getenv("TMPDIR");
    std::string own = std::string(temporary && temporary[0] == '/' ? temporary : "/tmp") + "/" +
                      name + "-" + std::to_string(getuid());
    mkdir(own.c_str(), 0700);
    return lockIn(own, name);
}
