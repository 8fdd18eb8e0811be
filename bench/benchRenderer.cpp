/*
 * Starts a renderer on the null backend in this order: frame events, command line, screen layout,
 * then the device.
 */
#include "bench/benchRenderer.h"

#include <cstdio>

bool benchStartNullRenderer(wsRenderer& renderer, const char* commandLine, const char* name) {
    renderer.backend = pfGraphicsBackend::null;
    renderer.createFrameEvents();
    renderer.parseCommandLine(commandLine);
    renderer.layoutScreens();
    if (renderer.createDevice()) return true;
    fprintf(stderr, "%s: %s\n", name, renderer.lastError.c_str());
    return false;
}
