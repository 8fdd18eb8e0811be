/*
 * Keeps save files under a base path built from the application-data folder; every named operation
 * fails while that path is empty. Reads work on the file itself. Writes go to a copy named with
 * kPendingSuffix: create fills the copy with zeros, and an open to write copies the file into it.
 * close flushes the copy to disk and puts it in place of the file only when something was written
 * and no write failed; otherwise it deletes the copy. One stream is open at a time.
 */
#include "engine/files/wsSaveDevice.h"

#include <cstdio>
#include <new>

#include "engine/core/elGame.h"
#include "platform/files/pfFile.h"
#include "platform/files/pfFolders.h"

namespace {

constexpr size_t kPieceBytes = 4096;

FILE* openStream(const std::string& path, const char* mode) {
    return pfOpenFileStream(path.c_str(), mode);
}

void removeFile(const std::string& path) { ::remove(pfNativePath(path.c_str()).c_str()); }

bool isFile(const std::string& path) {
    return pfPathAttributes(path.c_str()) == pfPathKind::file;
}

}  // namespace

void wsSaveDevice::create() {
    // The constructor stores the new object in s_device and makes it current, so the pointer new
    // returns is not needed here; a failed allocation leaves s_device null.
    if (!s_device) new (std::nothrow) wsSaveDevice;
}

wsSaveDevice::wsSaveDevice() {
    s_device = this;
    setCurrent(this);
}

wsSaveDevice::~wsSaveDevice() {
    close();
    if (s_device == this) s_device = nullptr;
    if (getCurrent() == this) setCurrent(nullptr);
}

void wsSaveDevice::buildSavePath() {
    std::string folder;
    basePath_.clear();
    // With no application-data folder, basePath_ stays empty, which disables every operation.
    if (!pfAppDataFolder(folder)) return;
    basePath_ = folder + "\\";
    if (customFolder_.empty()) {
        elGame* game = elGame::getInstance();
        basePath_ += "Varnel\\";
        basePath_ += game ? game->getTitle() : "";
    } else {
        basePath_ += customFolder_;
    }
    basePath_ += "\\";
}

void wsSaveDevice::ext::setSaveFolder(const char* name) {
    device_->customFolder_ = name ? name : "";
    device_->buildSavePath();
}

std::string wsSaveDevice::ext::getSaveFolder() const {
    return device_->basePath_.empty() ? std::string() : pfNativePath(device_->basePath_.c_str());
}

std::string wsSaveDevice::fullPath(const char* name) const { return basePath_ + name; }

bool wsSaveDevice::exists(const char* name) {
    if (basePath_.empty() || !name) return false;
    std::string path = fullPath(name);
    if (!isFile(path)) return false;
    FILE* probe = openStream(path, "rb");
    if (!probe) return false;
    fclose(probe);
    return true;
}

elSaveDevice::Kind wsSaveDevice::kindOf(const char* name) {
    if (basePath_.empty() || !name) return Kind::none;
    switch (pfPathAttributes(fullPath(name).c_str())) {
        case pfPathKind::file: return Kind::file;
        case pfPathKind::directory: return Kind::folder;
        case pfPathKind::other: return Kind::other;
        default: return Kind::none;
    }
}

bool wsSaveDevice::create(const char* name, int32_t size) {
    if (basePath_.empty() || !name || size < 0) return false;
    std::string path = fullPath(name);
    if (!pfCreateDirectories(path.c_str())) return false;
    std::string pending = path + kPendingSuffix;
    FILE* stream = openStream(pending, "wb");
    if (!stream) return false;
    static const char zeros[kPieceBytes] = {};
    bool ok = true;
    // The size is written as zeros in pieces of kPieceBytes: 10000 bytes go out as 4096, 4096 and
    // 1808; a size of 0 leaves an empty file.
    for (int32_t left = size; ok && left > 0;) {
        size_t piece = left < static_cast<int32_t>(kPieceBytes) ? static_cast<size_t>(left)
                                                                 : kPieceBytes;
        ok = fwrite(zeros, 1, piece, stream) == piece;
        left -= static_cast<int32_t>(piece);
    }
    // The flush and close still run after a failed write so the stream is released; any failure
    // then deletes the copy and keeps the old file.
    ok = pfFlushToDisk(stream) && ok;
    ok = fclose(stream) == 0 && ok;
    if (ok && pfReplaceFile(pending.c_str(), path.c_str())) return true;
    removeFile(pending);
    return false;
}

bool wsSaveDevice::copyToPending(const std::string& path, const std::string& pending) {
    FILE* source = openStream(path, "rb");
    if (!source) return false;
    FILE* copy = openStream(pending, "w+b");
    bool ok = copy != nullptr;
    char piece[kPieceBytes];
    while (ok) {
        size_t got = fread(piece, 1, sizeof piece, source);
        if (got > 0) ok = fwrite(piece, 1, got, copy) == got;
        // A short read means either the end of the file or an error; ferror tells them apart, so
        // only a clean end counts as a full copy.
        if (got < sizeof piece) {
            ok = ok && !ferror(source);
            break;
        }
    }
    fclose(source);
    if (!copy) return false;
    if (!ok) {
        fclose(copy);
        removeFile(pending);
        return false;
    }
    file_ = copy;
    return true;
}

bool wsSaveDevice::open(const char* name, int32_t mode) {
    if (mode != kReadOnly && mode != kReadWrite && mode != kReadWriteToo) return false;
    if (basePath_.empty() || !name) return false;
    std::string path = fullPath(name);
    // Every mode needs an existing file, so a new save must first be made with create. The check
    // runs before close, so a bad name leaves the stream that is already open alone.
    if (!isFile(path)) return false;
    close();
    if (mode == kReadOnly) {
        // Nothing of this device writes the file now: a copy beside it is a stale one.
        if (isFile(path + kPendingSuffix)) removeFile(path + kPendingSuffix);
        file_ = openStream(path, "rb");
        if (!file_) return false;
    } else {
        std::string pending = path + kPendingSuffix;
        // "w+b" truncates any older copy, so a leftover from an interrupted write is replaced by
        // the file's current content.
        if (!copyToPending(path, pending)) return false;
        target_ = path;
        pending_ = pending;
        changed_ = failed_ = false;
    }
    mode_ = mode;
    return true;
}

bool wsSaveDevice::close() {
    if (!file_) {
        mode_ = kClosed;
        return true;
    }
    bool ok = true;
    if (mode_ == kReadOnly) {
        fclose(file_);
    } else if (changed_ && !failed_) {
        ok = pfFlushToDisk(file_);
        ok = fclose(file_) == 0 && ok;
        ok = ok && pfReplaceFile(pending_.c_str(), target_.c_str());
        if (!ok) removeFile(pending_);
    } else {
        // Either nothing was written or a write failed: the copy is dropped, and the result is
        // false only in the failed case.
        fclose(file_);
        removeFile(pending_);
        ok = !failed_;
    }
    file_ = nullptr;
    mode_ = kClosed;
    return ok;
}

int32_t wsSaveDevice::size() {
    if (!file_) return 0;
    // The position is saved and restored around the seek to the end, so size leaves later reads
    // and writes unaffected.
    long position = ftell(file_);
    if (position < 0 || fseek(file_, 0, SEEK_END) != 0) return 0;
    long end = ftell(file_);
    if (fseek(file_, position, SEEK_SET) != 0 || end < 0 || end > INT32_MAX) return 0;
    return static_cast<int32_t>(end);
}

bool wsSaveDevice::remove(const char* name) {
    if (basePath_.empty() || !name) return false;
    std::string path = fullPath(name);
    return isFile(path) && ::remove(pfNativePath(path.c_str()).c_str()) == 0;
}

bool wsSaveDevice::rename(const char* from, const char* to) {
    if (basePath_.empty() || !from || !to) return false;
    const std::string source = fullPath(from);
    const std::string target = fullPath(to);
    if (!isFile(source) || pfPathAttributes(target.c_str()) == pfPathKind::directory) return false;
    return pfReplaceFile(source.c_str(), target.c_str());
}

bool wsSaveDevice::read(int32_t offset, void* buffer, int32_t length, int32_t& count) {
    count = 0;
    if (!file_ || offset < 0 || length < 0 || (length > 0 && !buffer)) return false;
    if (fseek(file_, offset, SEEK_SET) != 0) return false;
    // count may fall short of length at the end of the file; the result is false only on a stream
    // error.
    count = static_cast<int32_t>(fread(buffer, 1, static_cast<size_t>(length), file_));
    return !ferror(file_);
}

bool wsSaveDevice::write(int32_t offset, const void* data, int32_t length) {
    if (!file_ || mode_ == kReadOnly || offset < 0 || length < 0 || (length > 0 && !data))
        return false;
    // Writes cannot grow the file. The sum is formed in 64 bits, so offset INT32_MAX plus length
    // 10 cannot wrap past the check.
    if (static_cast<int64_t>(offset) + length > size()) return false;
    if (fseek(file_, offset, SEEK_SET) != 0) return false;
    // changed_ is set before fwrite, so a partial write still marks the copy as touched; failed_
    // then keeps close from installing it.
    changed_ = true;
    if (fwrite(data, 1, static_cast<size_t>(length), file_) == static_cast<size_t>(length))
        return true;
    // A copy with a torn write is never put in place of the file.
    failed_ = true;
    return false;
}
