#pragma once

// The reply of a command that succeeded.
inline constexpr const char* kLinkOk = "OK\r\n;";

// Replies of the live-edit listeners, through the scene link's send. A formatted reply is cut to
// 255 characters.
void sendReply(const char* text);
void sendReplyFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
