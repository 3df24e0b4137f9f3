/*
 * Keeps one current origin that scopes replace and restore, so they must end in reverse order of
 * creation.
 */
#include "platform/base/message_origin.h"

namespace {
MessageOrigin g_origin;
}

MessageOrigin CurrentMessageOrigin() { return g_origin; }

MessageOriginScope::MessageOriginScope(int32_t scriptLine) : previous_(g_origin) {
    g_origin = MessageOrigin{nullptr, scriptLine, scriptLine};
}

MessageOriginScope::MessageOriginScope(const char* file) : previous_(g_origin) {
    if (file) g_origin = MessageOrigin{file, 0, previous_.scriptLine};
}

MessageOriginScope::MessageOriginScope(const MessageOrigin& origin) : previous_(g_origin) { g_origin = origin; }

MessageOriginScope::~MessageOriginScope() { g_origin = previous_; }
