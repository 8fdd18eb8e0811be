#pragma once

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/files/wsSaveDevice.h"
#include "game/frontend/gaSaveGameManager.h"
#include "tests/support/tempFolder.h"
#include "tests/support/titledGame.h"

// A save device that passes everything to another one and can fail a write or a close, end the
// process in the middle of a write as a kill or a power loss would, stand for files that cannot
// be opened or read and for a folder nothing can be written in, and counts what it is asked.
class ScriptedSaveDevice : public elSaveDevice {
public:
    explicit ScriptedSaveDevice(elSaveDevice& inner) : inner_(inner) {}

    int failWrite = -1;  // the write (counted from 0) that fails
    int killWrite = -1;  // the write after half of whose bytes the process is killed
    bool failClose = false;
    bool failRead = false;  // every read fails, as on an input/output error
    // The file there does not open (so it does not exist either) until it is moved, removed
    // or made anew, as one without read permission.
    bool unopenable = false;
    bool readOnly = false;  // nothing is made, moved or opened to write
    int opens = 0;
    int writes = 0;

    bool exists(const char* name) override { return !unopenable && inner_.exists(name); }
    Kind kindOf(const char* name) override { return inner_.kindOf(name); }
    bool create(const char* name, int32_t size) override {
        if (readOnly || !inner_.create(name, size)) return false;
        unopenable = false;
        return true;
    }
    bool open(const char* name, int32_t mode) override {
        ++opens;
        return !unopenable && !(readOnly && mode != kReadOnly) && inner_.open(name, mode);
    }
    bool close() override { return inner_.close() && !failClose; }
    int32_t size() override { return inner_.size(); }
    bool remove(const char* name) override {
        if (readOnly || !inner_.remove(name)) return false;
        unopenable = false;
        return true;
    }
    bool rename(const char* from, const char* to) override {
        if (readOnly || !inner_.rename(from, to)) return false;
        unopenable = false;
        return true;
    }
    bool read(int32_t offset, void* buffer, int32_t length, int32_t& count) override {
        count = 0;
        return !failRead && inner_.read(offset, buffer, length, count);
    }
    bool write(int32_t offset, const void* data, int32_t length) override {
        const int index = writes++;
        if (index == killWrite) {
            inner_.write(offset, data, length / 2);
            std::raise(SIGKILL);
        }
        return index != failWrite && inner_.write(offset, data, length);
    }
    elSaveDevicePC* getPCExtension() override { return inner_.getPCExtension(); }

private:
    elSaveDevice& inner_;
};

// The real save device over a save folder of the test's own.
class SaveFolder {
public:
    SaveFolder() {
        useTitledGame();
        setenv("XDG_DATA_HOME", temp.file("share").c_str(), 1);
        device.buildSavePath();
    }
    std::string path() const { return temp.file("share/Varnel/Kestavo/save.bin"); }
    std::string bytes() const { return readFile(path()); }
    void setBytes(const std::string& bytes) { writeFile(path(), bytes); }
    // As the save game screen makes a new save file: zero bytes at the full size, then the
    // defaults of every chunk.
    bool createWithDefaults(gaSaveGameManager& manager) {
        device.remove(gaSaveGameManager::kSaveFileName);
        if (!device.create(gaSaveGameManager::kSaveFileName, 2848)) return false;
        manager.resetAll();
        return manager.save();
    }

    TempFolder temp;
    wsSaveDevice device;
};
