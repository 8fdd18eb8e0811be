// kestavo-pack: makes a data pack (a zip with its two index files) from a folder, or the index
// files of a zip made by another tool.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/elPackWriter.h"

namespace {

// Prints both forms of the command and returns 2 for a wrong command line; fail returns 1 for a
// run that went wrong.
int usage() {
    fprintf(stderr,
            "usage: kestavo-pack [--number N] [--stored | --deflated] <folder> <output folder>\n"
            "       kestavo-pack [--number N] --index <zip> <output folder>\n"
            "Pack 0 is vfs.zip, vfs.dat and vfs.bin; patch packs 1 to 10 are vfs01 to vfs0a.\n"
            "--index writes only the index files of an existing zip; the zip keeps its name.\n");
    return 2;
}

int fail(const std::string& error) {
    fprintf(stderr, "kestavo-pack: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int number = 0;
    elPackMethod method = elPackMethod::smallest;
    bool indexOnly = false;
    int at = 1;
    // Options come before the two paths, and the first argument not starting with -- ends them;
    // --number with nothing after it counts as unknown.
    for (; at < argc && strncmp(argv[at], "--", 2) == 0; ++at) {
        std::string option = argv[at];
        if (option == "--number" && at + 1 < argc) {
            char* end = nullptr;
            // Base 0 takes decimal, hex or octal, so 10 and 0xa both name patch pack vfs0a;
            // trailing text or a value outside 0 to 10 is refused.
            number = static_cast<int>(strtol(argv[++at], &end, 0));
            if (*end != '\0' || number < 0 || number > 10) return usage();
        } else if (option == "--stored") {
            method = elPackMethod::stored;
        } else if (option == "--deflated") {
            method = elPackMethod::deflated;
        } else if (option == "--index") {
            indexOnly = true;
        } else {
            return usage();
        }
    }
    if (argc - at != 2) return usage();
    std::string input = argv[at];
    std::string output = argv[at + 1];
    std::string error;

    // --index ignores --stored and --deflated, since it only reads the zip and writes its index
    // files.
    if (indexOnly) return elIndexZip(input, output, number, error) ? 0 : fail(error);

    elPackWriter writer;
    // Each step runs only if the one before succeeded, and the failing step's message is printed.
    if (!writer.open(output, number, error) || !writer.addFolder(input, method, error) ||
        !writer.finish(error))
        return fail(error);
    return 0;
}
