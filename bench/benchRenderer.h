#pragma once

#include "engine/graphics/wsRenderer.h"

// A renderer on the null device with its screens laid out for a command line ("" for the
// defaults). On failure prints the renderer's error after the benchmark's name and returns false.
bool benchStartNullRenderer(wsRenderer& renderer, const char* commandLine, const char* name);
