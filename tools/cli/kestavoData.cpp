// kestavo-data <data sources> <data directory>: builds the demo data the game starts from.
#include <cstdio>
#include <string>

#include "tools/elDataBuilder.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: kestavo-data <data sources> <data directory>\n");
        return 2;
    }
    std::string error;
    if (!elBuildDemoData(argv[1], argv[2], error)) {
        fprintf(stderr, "kestavo-data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
