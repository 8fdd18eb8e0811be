#pragma once

#include <set>
#include <string>

#include "tools/elPackWriter.h"

// The demo-data build: turns the sources under data/ into the data directory the game starts
// from (pack 0 and any loose files). It runs as a list of steps, one per kind of data; a step
// reads its own sources, adds what it makes to the pack (or writes loose files into the output
// folder), and claims its source paths so that the last step, which packs every remaining file
// as it is, leaves them out.
struct elDataBuild {
    std::string source;  // the data/ folder
    std::string output;  // the data directory being made
    elPackWriter pack;
    // Source paths (relative, '/' separated) a step has dealt with: a file, or a folder with
    // everything under it.
    std::set<std::string> claimed;

    bool isClaimed(const std::string& relative) const;
};

struct elDataStep {
    const char* name;
    bool (*run)(elDataBuild& build, std::string& error);
};

// Runs every step in order, then finishes pack 0. False with the failing step's reason.
bool elBuildDemoData(const std::string& source, const std::string& output, std::string& error);
