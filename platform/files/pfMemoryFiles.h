#pragma once

#include <memory>
#include <string>

// Files held in memory that the file calls serve as though they lay on disk: opened, sized and
// read (overlapped reads complete at once), found by pfPathAttributes and pfPathStaysInside.
// Tests and fuzz targets use them to feed readers many inputs without touching the disk; the
// game puts none. Paths are absolute, in engine or native form. A file replaced or removed
// while a handle has it open stays as it was for that handle.
void pfPutMemoryFile(const std::string& path, std::string bytes);
void pfRemoveMemoryFile(const std::string& path);

// The bytes of the memory file at path, or null.
std::shared_ptr<const std::string> pfFindMemoryFile(const char* path);
