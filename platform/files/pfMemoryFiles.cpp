#include "platform/files/pfMemoryFiles.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/files/pfFolders.h"

namespace {

struct MemoryFiles {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const std::string>> files;
    // Lets every lookup in a process that holds no memory file skip the lock.
    std::atomic<bool> any{false};
};

// Never destroyed: handles may look files up while the process exits.
MemoryFiles& memoryFiles() {
    static MemoryFiles* files = new MemoryFiles;
    return *files;
}

}  // namespace

void pfPutMemoryFile(const std::string& path, std::string bytes) {
    MemoryFiles& memory = memoryFiles();
    std::lock_guard<std::mutex> lock(memory.mutex);
    memory.files[pfNativePath(path.c_str())] =
        std::make_shared<const std::string>(std::move(bytes));
    memory.any.store(true);
}

void pfRemoveMemoryFile(const std::string& path) {
    MemoryFiles& memory = memoryFiles();
    std::lock_guard<std::mutex> lock(memory.mutex);
    memory.files.erase(pfNativePath(path.c_str()));
    memory.any.store(!memory.files.empty());
}

std::shared_ptr<const std::string> pfFindMemoryFile(const char* path) {
    MemoryFiles& memory = memoryFiles();
    if (!memory.any.load()) return nullptr;
    std::lock_guard<std::mutex> lock(memory.mutex);
    auto found = memory.files.find(pfNativePath(path));
    return found == memory.files.end() ? nullptr : found->second;
}
