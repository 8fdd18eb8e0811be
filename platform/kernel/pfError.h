#pragma once

#include <string>

// The last system error of this thread (errno), and the system's text for an error code.
int pfLastError();
std::string pfSystemErrorText(int code);
