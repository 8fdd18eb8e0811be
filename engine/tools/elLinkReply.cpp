/*
 * Sends live-edit replies through the scene link's send, dropping them when no scene link exists;
 * formatted replies pass through a 256-byte buffer first.
 */
#include "engine/tools/elLinkReply.h"

#include <cstdarg>
#include <cstdio>

#include "engine/tools/elSceneLink.h"

void sendReply(const char* text) {
    if (elSceneLink* link = elSceneLink::getInstance()) link->send(text);
}

void sendReplyFormat(const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    sendReply(text);
}
