#pragma once

#include <cstdint>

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

// How long the game thread has to end once asked to (by a quit, the close box or a termination
// signal) before the program ends without it. A game thread ends within a frame of the request,
// or after the load it is in the middle of; one that takes longer is stuck (in a script, say),
// and would otherwise keep the program, and its window, for ever. Ending then loses nothing:
// the save file is written only at points of the game's choosing, whole, beside the old one.
constexpr uint32_t kGameEndWaitMs = 30000;

// The window thread's loop and the shutdown after it, once the renderer and the game thread
// have started. Returns the program's result. A close the game thread leaves untaken, or an
// end of the game thread, for longer than endWaitMs ends the program at once with a message
// (exit status 255).
int runWindowThread(wsRenderer& renderer, wsMainThread& game, uint32_t endWaitMs = kGameEndWaitMs);

// From now on SIGINT and SIGTERM ask the game to quit, and end the program with a message when
// it has not ended endWaitMs later (however stuck its threads are). Before any thread starts.
void watchTerminationSignals(uint32_t endWaitMs = kGameEndWaitMs);
