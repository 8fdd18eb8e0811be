#pragma once

#include <cstdint>

// While it lives, the calling thread obeys file permissions even when it runs as root (as CI
// does): it gives up the capabilities that override them, and takes them back at the end. Other
// threads keep theirs.
class FilePermissionsEnforced {
public:
    FilePermissionsEnforced();
    ~FilePermissionsEnforced();
    FilePermissionsEnforced(const FilePermissionsEnforced&) = delete;
    FilePermissionsEnforced& operator=(const FilePermissionsEnforced&) = delete;

    // False when the capabilities could not be given up: permissions are then not enforced.
    bool active() const { return active_; }

private:
    uint32_t effective_[2] = {};
    bool dropped_ = false;
    bool active_ = false;
};
