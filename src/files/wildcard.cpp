/*
 * Matches in one forward pass without backtracking: the first stop character found after a '*' is
 * final.
 */
#include "files/wildcard.h"

bool WildcardMatch(const char* name, const char* pattern) {
    if (!name || !pattern) return false;
    const char* p = pattern;
    for (const char* n = name; *n; ++n) {
        if (*p == '?') {
            ++p;
        } else if (*p == '*') {
            // A '*' ending the pattern makes stop zero, so it takes the whole rest.
            const char stop = p[1];
            while (*n && *n != stop) ++n;
            if (!*n) return true;
            p += 2;
        } else {
            if (*p != *n) return false;
            ++p;
        }
    }
    return true;
}
