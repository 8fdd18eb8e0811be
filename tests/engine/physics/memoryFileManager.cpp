#include "memoryFileManager.h"

#include <algorithm>
#include <cstring>

namespace {

// An open file over a copy of its bytes, read in pieces of at most 7 bytes so that readers must
// loop. A file that was not found is not open.
class MemoryFile : public elFile {
public:
    MemoryFile(const std::vector<uint8_t>* bytes)
        : bytes_(bytes ? *bytes : std::vector<uint8_t>()), open_(bytes != nullptr) {}

    bool isOpen() override { return open_; }
    int32_t read(void* buffer, int32_t count) override {
        if (!open_ || count < 0) return -1;
        const size_t left = bytes_.size() - position_;
        const size_t taken = std::min({left, size_t{7}, static_cast<size_t>(count)});
        std::memcpy(buffer, bytes_.data() + position_, taken);
        position_ += taken;
        return static_cast<int32_t>(taken);
    }
    void close() override { open_ = false; }
    int32_t size() override { return open_ ? static_cast<int32_t>(bytes_.size()) : 0; }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
    bool open_;
};

}  // namespace

void MemoryFileManager::openFile(elSSP<elFile>& holder, const char* path, bool /*synchronous*/) {
    ++opens_;
    auto found = files_.find(path);
    holder = new MemoryFile(found == files_.end() ? nullptr : &found->second);
}

int32_t MemoryFileManager::fileSize(const char* path) {
    auto found = files_.find(path);
    return found == files_.end() ? -1 : static_cast<int32_t>(found->second.size());
}
