#pragma once
// The content managers in the order the demo starts them, and their release in reverse.

// Starts each manager in turn, stopping at the first failure with its message. 0 / -1.
int StartManagerChain();
// Stops the music, then releases every manager in reverse order (the script is unloaded
// between the debug text and the shaders). Safe when nothing was started.
void ReleaseManagerChain();
