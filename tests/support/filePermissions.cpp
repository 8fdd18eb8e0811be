/*
 * Removes CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from the calling thread's effective set with
 * raw capget and capset calls. It uses the version 3 header, whose data spans two words:
 * capabilities 0 to 31 and 32 to 63. The constructor saves both effective words, and the
 * destructor puts them back only when it removed the capabilities itself.
 */
#include "tests/support/filePermissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Both capability numbers are below 32, so both bits lie in the first word.
constexpr uint32_t kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool readCapabilities(__user_cap_data_struct (&data)[2]) {
    // pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool writeCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

FilePermissionsEnforced::FilePermissionsEnforced() {
    __user_cap_data_struct data[2] = {};
    if (!readCapabilities(data)) return;
    effective_[0] = data[0].effective;
    effective_[1] = data[1].effective;
    // Nothing to remove: permissions already hold, and the destructor leaves the set alone.
    if ((data[0].effective & kOverrides) == 0) {
        active_ = true;
        return;
    }
    data[0].effective &= ~kOverrides;
    dropped_ = writeCapabilities(data);
    active_ = dropped_;
}

FilePermissionsEnforced::~FilePermissionsEnforced() {
    if (!dropped_) return;
    __user_cap_data_struct data[2] = {};
    // Reads the set again so that only the effective words are restored.
    if (!readCapabilities(data)) return;
    data[0].effective = effective_[0];
    data[1].effective = effective_[1];
    writeCapabilities(data);
}
