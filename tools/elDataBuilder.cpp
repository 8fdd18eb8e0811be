#include "tools/elDataBuilder.h"

#include <iterator>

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

// The steps in order. Add a step per kind of data before the last one.
const elDataStep kSteps[] = {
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
