#pragma once

#include <cstdint>

#include "engine/core/elFile.h"
#include "engine/core/elSSP.h"
#include "engine/core/elSingleton.h"
#include "engine/core/vectorfast.h"

class elResourceFileInstanceBase;

// Results of an asynchronous read (pollRead).
namespace elReadResult {
constexpr int32_t invalid = 0;    // a negative id
constexpr int32_t queued = 1;     // not yet taken by the loader thread
constexpr int32_t inFlight = 2;   // being read, or an id nothing carries
constexpr int32_t done = 3;       // every byte arrived
constexpr int32_t shortRead = 4;  // fewer bytes arrived than asked for
constexpr int32_t cancelled = 5;  // cancelled while the loader had it
}  // namespace elReadResult

// The one file manager: opens files by path ("raw:" + path names a loose file under the data
// directory, any other path a file inside the mounted data packs), reads whole files on its
// loader thread, and runs the per-frame load queue. Paths use '\' or '/', in any case.
// Everything here runs on the game thread; the loader thread only reads through open files.
class elFileManager : public elSingleton<elFileManager> {
public:
    ~elFileManager() override = default;

    // The holder receives a new file, or stays null when a packed path is asked for before any
    // pack is mounted; the file may not have opened (elFile::isOpen). A synchronous file is read
    // on the game thread; one opened with synchronous false is meant for the loader thread.
    virtual void openFile(elSSP<elFile>& holder, const char* path, bool synchronous) = 0;
    // While true, reads of packed files fail.
    virtual bool isReadBlocked() = 0;
    // The numbers of the mounted packs in search order (the highest first, pack 0 last).
    virtual void listPacks(vectorfast<int32_t>& packs) = 0;
    virtual bool fileExists(const char* path) = 0;
    // The size in bytes; -1 for a packed file that is in no pack, 0 for a loose file that
    // does not open.
    virtual int32_t fileSize(const char* path) = 0;

    // Asynchronous reads on the loader thread. The file must stay open and the destination
    // valid until the result has been collected (or the request was cancelled while queued).
    // chunked reads in pieces of 64 KiB, so that a cancel takes effect between pieces.
    virtual int32_t queueRead(elFile* file, void* destination, int32_t count, bool chunked) = 0;
    // An elReadResult; a finished result is returned once, later polls of the id give inFlight.
    virtual int32_t pollRead(int32_t id) = 0;
    // True when the request was still queued (it is dropped, no result follows). Otherwise the
    // loader is told to stop it; without noWait the call waits until it has stopped, consumes
    // its result and returns true; with noWait it returns false at once.
    virtual bool cancelRead(int32_t id, bool noWait = false) = 0;
    // True while requests are queued, or the batch the loader took last is not yet replaced.
    virtual bool isLoading() = 0;

    // Appends the names in the folder of every mounted pack, pack by pack; the path must
    // already be lower case with '\' separators. The names live as long as the mount.
    virtual void listDirectory(const char* path, vectorfast<const char*>& names) = 0;
    // Set around loading by the loading screen and the state managers.
    virtual void setFlag(uint8_t flag) = 0;

    // The per-frame load queue (game thread). A queued resource has updateLoad called every
    // frame; the front one is started (startLoad) once no other is current, one per frame.
    virtual void addToLoadQueue(elResourceFileInstanceBase* resource) = 0;
    // A resource leaves the queue when its load has ended (also from inside its updateLoad).
    virtual void removeFromLoadQueue(elResourceFileInstanceBase* resource) = 0;
    virtual void pumpLoadQueue() = 0;
    // A resource that starts a dependent load itself names it current (so nothing else starts
    // meanwhile) and itself as the priority resource, which moves to the front at the next pump.
    virtual void setCurrentResource(elResourceFileInstanceBase* resource) = 0;
    virtual void setPriorityResource(elResourceFileInstanceBase* resource) = 0;
    virtual elResourceFileInstanceBase* getCurrentResource() = 0;
};
