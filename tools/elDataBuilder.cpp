#include "tools/elDataBuilder.h"

#include <filesystem>
#include <iterator>
#include <map>
#include <vector>

#include "tools/elScriptSyntaxCheck.h"
#include "tools/elStringTableWriter.h"

namespace {

// Files about the data, not data.
bool isNote(const std::string& relative) { return relative == "README.md"; }

// Every file no other step claimed goes into the pack as it is.
bool packRemainingFiles(elDataBuild& build, std::string& error) {
    return build.pack.addFolder(build.source, elPackMethod::smallest, error,
                                [&build](const std::string& relative) {
                                    return !isNote(relative) && !build.isClaimed(relative);
                                });
}

std::string joined(const std::vector<std::string>& messages) {
    std::string text;
    for (const std::string& message : messages) text += (text.empty() ? "" : "\n") + message;
    return text;
}

// Script load errors are silent in the game: every Lua file must parse before anything is packed.
bool checkScripts(elDataBuild& build, std::string& error) {
    std::vector<std::string> errors;
    if (elCheckScriptsUnder(build.source, errors)) return true;
    error = joined(errors);
    return false;
}

// The readable string sources under strings/ become the key index and the group text files.
bool packStrings(elDataBuild& build, std::string& error) {
    const std::string folder = build.source + "/strings";
    if (!std::filesystem::is_directory(folder)) return true;
    std::map<std::string, std::string> files;
    std::vector<std::string> errors;
    if (!elStringTableWriter::buildSources(folder, files, errors)) {
        error = joined(errors);
        return false;
    }
    for (const auto& [relative, bytes] : files) {
        if (!build.pack.add("strings/" + relative, bytes, elPackMethod::smallest, error)) {
            return false;
        }
    }
    build.claimed.insert("strings");
    return true;
}

// The steps in order. Add a step per kind of data before the last one.
const elDataStep kSteps[] = {
    {"scripts", checkScripts},
    {"strings", packStrings},
    {"files", packRemainingFiles},
};

}  // namespace

bool elDataBuild::isClaimed(const std::string& relative) const {
    for (size_t end = relative.find('/'); end != std::string::npos;
         end = relative.find('/', end + 1)) {
        if (claimed.count(relative.substr(0, end))) return true;
    }
    return claimed.count(relative) != 0;
}

bool elBuildDemoData(const std::string& source, const std::string& output, std::string& error) {
    elDataBuild build;
    build.source = source;
    build.output = output;
    if (!build.pack.open(output, 0, error)) return false;
    for (const elDataStep& step : kSteps) {
        if (!step.run(build, error)) {
            error = std::string(step.name) + ": " + error;
            return false;
        }
    }
    return build.pack.finish(error);
}
