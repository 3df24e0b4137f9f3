/*
 * Gives a number node's value as the type the caller wants; other kinds return false and leave
 * value unwritten.
 */
#include "markup/markup.h"
#include "platform/base/truncate.h"

bool NodeInt(const MarkupNode& node, int32_t* value) {
    if (node.kind == MarkupKind::Int) {
        *value = node.intValue;
        return true;
    }
    if (node.kind == MarkupKind::Float) {
        *value = TruncateToInt32(node.floatValue);
        return true;
    }
    return false;
}

bool NodeFloat(const MarkupNode& node, float* value) {
    if (node.kind == MarkupKind::Float) {
        *value = node.floatValue;
        return true;
    }
    // Above 2^24 the result may round: 16777217 becomes 16777216.
    if (node.kind == MarkupKind::Int) {
        *value = static_cast<float>(node.intValue);
        return true;
    }
    return false;
}
