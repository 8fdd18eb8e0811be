#pragma once

#include "platform/window/pfWindow.h"

class wsMainThread;
class wsRenderer;

// The program entry, on the process's first thread, which becomes the window thread: makes
// sure only one instance runs, prepares the process-wide services, starts the renderer (which
// owns the window and the graphics device) and the game thread, then pumps messages and renders
// the frames the game thread hands over until a quit or the game thread's end.
// 0 after a normal run; -2 when another instance runs; -1 when start-up fails, and the game
// thread's failure result when it ended on its own (no data packs).
int WinMain(const char* commandLine, pfShowCommand show);

// The window thread's loop and the shutdown after it, once the renderer and the game thread
// have started. Returns the program's result.
int runWindowThread(wsRenderer& renderer, wsMainThread& game);
