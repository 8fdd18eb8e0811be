#pragma once

// Content that could not be loaded (a model, a texture set, a font, a configuration script, a
// string table, a sound bank, a music track, a data pack's index or a packed file) falls back as
// the engine always did: an invisible model, a black backdrop, "(ERROR)" texts, silence. So that
// a maintainer can tell why, the first failure of each file is named on the error stream, with
// its reason, in one line; later failures of the same file (retries, every frame's attempt) stay
// quiet. Paths are compared without regard to case or to '\' and '/'. Any thread.
void elReportLoadFailure(const char* path, const char* reason);

// The same for a file that could not be read whole: "missing" when the file manager has no such
// file, else "could not be read (cut short or damaged)". Game thread.
void elReportUnreadableFile(const char* path);

// Every file may be named once more (tests).
void elForgetLoadFailures();
