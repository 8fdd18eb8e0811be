/*
 * Gives each test a fresh folder under the system temporary folder, deleted with its contents on
 * destruction, plus whole-file writes and reads in binary mode.
 */
#include "tests/support/tempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestavo-XXXXXX").string();
    // mkdtemp fills in the six X characters in place, so pattern's own buffer becomes the path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload reports failure instead of throwing, so removal never throws from
    // the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::file(const std::string& relative) const { return path_ + "/" + relative; }

void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}
