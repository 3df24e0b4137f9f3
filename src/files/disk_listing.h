#pragma once
// Listing of one disk directory for the FileSystem. The entry found first is delivered by the
// first Next, as the host's own file search did; names are delivered in byte order so that a
// listing does not depend on the disk's order.

#include <cstddef>
#include <string>
#include <vector>

#include "files/path.h"

// The disk listing's pattern test, as the host's file search made it: '*' takes any run of
// characters, '?' any one, and letter case is ignored ("*.txt" takes "a.b.txt" and "A.TXT").
bool DiskPatternMatch(const char* name, const char* pattern);

class DiskListing {
public:
    // Starts listing directory (normalised; "" is the current directory). The directory is
    // looked up ignoring letter case. True when at least one entry matches.
    bool Start(const char* directory, const char* pattern);
    // The next match as prefix + name into path (kMaxPath bytes); false when none is left.
    bool Next(char* path);
    void Close();

private:
    bool moreEntries = false;
    char prefix[kMaxPath] = {};   // the directory as given, with one trailing '/'
    std::vector<std::string> matches;
    size_t next = 0;
};
