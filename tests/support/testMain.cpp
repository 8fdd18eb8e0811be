#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

// Each test executable names the environment its tests run in (kestavo_tests' ENVIRONMENT);
// the list is generated beside the executable, so any number of variables arrive intact.
extern const char* const kestavoTestEnvironment[];

// SDL keeps per-thread data for threads it did not make and never frees it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\n"; }

int main(int argc, char** argv) {
    for (const char* const* entry = kestavoTestEnvironment; *entry; ++entry) {
        std::string assignment = *entry;
        size_t equals = assignment.find('=');
        if (equals == std::string::npos) continue;
        setenv(assignment.substr(0, equals).c_str(), assignment.c_str() + equals + 1, 1);
    }
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
