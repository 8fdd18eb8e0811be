#pragma once

#include <string>
#include <vector>

// What the data tools read from source folders. Nothing here throws: a folder that cannot be
// listed, a link loop or a file that cannot be read whole ends the tool's run with a reason
// that names the path.

// What a folder holds, as paths relative to it with '/' separators, each list sorted. Links
// count as what they name; a link that names nothing is left out, like any other thing that is
// neither a file nor a folder. With recursive, the folders' contents are listed too (links to
// folders are not followed into).
struct elFolderListing {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};
bool elListFolder(const std::string& folder, bool recursive, elFolderListing& listing,
                  std::string& error);

// The whole content of a file. False, with the path and the system's reason, when it cannot be
// opened or read to its end.
bool elReadWholeFile(const std::string& path, std::string& bytes, std::string& error);
// True when the file opens for reading; otherwise false with the path and the reason.
bool elCanReadFile(const std::string& path, std::string& error);
