/*
 * Asks the C library whether file descriptor 2 is a terminal.
 */
#include "platform/base/terminal.h"

#include <unistd.h>

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }
