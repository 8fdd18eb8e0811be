#pragma once

#include <string>

// Paths given to these calls may use the engine's '\' separators; they become '/' here.
std::string pfNativePath(const char* enginePath);

// A file is a regular file; other is anything else that exists (a pipe, a socket, a device),
// which no call here opens: reading a pipe could wait for ever.
enum class pfPathKind { missing, file, directory, other };
pfPathKind pfPathAttributes(const char* path);

// True when path exists and, with every link resolved, lies inside folder (which must exist).
bool pfPathStaysInside(const char* folder, const char* path);

// Creates one directory (not its parents), private to the user. True when it was created.
bool pfCreateDirectory(const char* path);
// Creates every missing folder along the path (a trailing name after the last separator is
// not a folder). True when they all exist afterwards.
bool pfCreateDirectories(const char* path);

// The per-user application-data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share. No trailing separator. False when no home folder is known.
bool pfAppDataFolder(std::string& folder);

// The process's current directory, without a trailing separator.
std::string pfCurrentDirectory();
