#pragma once

// The step-by-step load of a resource, driven by the file manager's load queue on the game
// thread: startLoad once, when the resource becomes the queue's current item (it opens its file
// and queues the read), then updateLoad every frame while it is queued (it polls the read and
// finishes the load). Both do nothing here; resources that load at once keep them that way.
class elResourceFileInstanceBase {
public:
    virtual ~elResourceFileInstanceBase() = default;

    virtual void startLoad() {}
    virtual void updateLoad() {}
};
