#include "platform/base/executable_path.h"

#include <unistd.h>

#include <climits>

bool GetExecutablePath(std::string* path) {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    // A path that fills the buffer may have been cut short.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer)) return false;
    path->assign(buffer, static_cast<size_t>(length));
    return true;
}
