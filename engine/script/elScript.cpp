/*
 * Reads a named script's bytes into a buffer the script owns and hands them to a context to run.
 * The file is looked for as "scripts/<name>.luac", then "<name>.luac", through the file manager.
 * create builds the script, loads it, clears pending whether or not the read worked, and sets
 * loaded and calls onLoaded only on success. reportRunFailure uses exists to tell a missing file
 * from one that failed while running.
 */
#include "engine/script/elScript.h"

#include <cstring>
#include <new>

#include "engine/core/elFile.h"
#include "engine/core/elFileManager.h"
#include "engine/core/elFormat.h"
#include "engine/core/elLoadFailure.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptLibraries.h"

namespace {

constexpr uint32_t kPathCapacity = 256;

// Formats a candidate path; false when the name does not fit (a cut name could be another file).
bool scriptPath(char (&path)[kPathCapacity], const char* format, const char* name) {
    const int32_t length = formatString(path, kPathCapacity, format, name);
    // A negative length, or one that reaches the capacity, means the text was cut: a 300-character
    // name gives false rather than a shortened path.
    return length >= 0 && static_cast<uint32_t>(length) < kPathCapacity;
}

// The path of the name's script file; false when there is none.
bool findScriptFile(elFileManager& files, char (&path)[kPathCapacity], const char* name) {
    // The scripts folder is tried first; path holds whichever candidate was found last.
    return (scriptPath(path, "scripts/%s.luac", name) && files.fileExists(path)) ||
           (scriptPath(path, "%s.luac", name) && files.fileExists(path));
}

}  // namespace

elSSP<elScript> elScript::create(const elResource& name) {
    elSSP<elScript> script(new (std::nothrow) elScript());
    if (!script) return script;
    const bool read = script->load(name.getString());
    // pending is cleared on both outcomes, and onLoaded only follows a successful read.
    script->pending = 0;
    if (read) {
        script->loaded = 1;
        script->onLoaded();
    }
    return script;
}

bool elScript::load(const char* name) {
    elFileManager* files = elFileManager::getInstance();
    if (files == nullptr || name == nullptr) return false;
    char path[kPathCapacity];
    if (!findScriptFile(*files, path, name)) return false;

    elSSP<elFile> file;
    files->openFile(file, path, true);
    if (!file || !file->isOpen()) {
        length_ = 0;
        return false;
    }
    const int32_t size = file->size();
    if (size < 0) {
        length_ = 0;
        return false;
    }
    length_ = static_cast<uint32_t>(size);
    // One byte past the file holds the terminator written for text, so an empty file still gets a
    // 1-byte buffer.
    buffer_.reset(new (std::nothrow) char[length_ + 1]);
    if (!buffer_) {
        length_ = 0;
        return false;
    }
    uint32_t got = 0;
    // A read may return fewer bytes than asked, so reading repeats; a count of zero or less stops
    // it, and a short total fails the load with length 0.
    while (got < length_) {
        const int32_t count = file->read(buffer_.get() + got, static_cast<int32_t>(length_ - got));
        if (count <= 0) break;
        got += static_cast<uint32_t>(count);
    }
    if (got < length_) {
        length_ = 0;
        return false;
    }
    // Text gets its terminator; a precompiled chunk stays as read (and is refused when run).
    if (!elIsPrecompiledChunk(buffer_.get(), length_)) buffer_[length_] = 0;
    return true;
}

bool elScript::exists(const char* name) {
    elFileManager* files = elFileManager::getInstance();
    char path[kPathCapacity];
    return files && name && findScriptFile(*files, path, name);
}

void elScript::reportRunFailure(const char* name) {
    elReportLoadFailure(name, exists(name) ? "it did not run to its end (a script error, or a "
                                             "cut or precompiled file)"
                                           : "missing");
}

bool elScript::run(elScriptContext& context) const {
    // A script that was not read passes length 0, which runBuffer runs as an empty chunk.
    return context.runBuffer(buffer_.get(), length_, name.getString());
}
