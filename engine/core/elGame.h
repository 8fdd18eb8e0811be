#pragma once

#include <cstdint>

// The application the game thread drives. One instance exists: the game object, made on the
// first request for it (the save folder is named after its title, so start-up asks for it on
// the window thread before the game thread exists).
class elGame {
public:
    // Runs the game's threaded update; the base runs it at once on the calling thread.
    class threadProxy {
    public:
        explicit threadProxy(elGame* game) : game_(game) {}
        virtual ~threadProxy() = default;
        virtual void beginUpdate(int32_t frames, float period) { runUpdate(frames, period); }
        virtual void endUpdate() {}
        virtual void runUpdate(int32_t frames, float period) {
            if (game_) game_->threadedUpdate(frames, period);
        }

    protected:
        elGame* game_;
    };

    virtual bool init() = 0;
    virtual void update(int32_t frames, float period) = 0;
    virtual const char* getTitle() = 0;
    // False asks the game thread to quit.
    virtual bool onCloseRequest() { return false; }
    virtual void threadedUpdate(int32_t, float) {}
    // Runs once on the game thread after the frame loop, while every service still runs: what
    // the game holds inside the services goes back to them. The object itself lives on.
    virtual void shutdown() {}
    virtual ~elGame() = default;

    threadProxy* proxy = nullptr;

    using Factory = elGame* (*)();
    // The program names the function that makes its game object before start-up.
    static void setFactory(Factory factory);
    // The game object, made on the first call; null when no factory is set or making it failed.
    static elGame* getInstance();
};
