#pragma once
// What the scene tools need of the engine, without a window, sound or script: the demo's
// files (loose, then "data.dat"), a headless device, the resource manager and every shader
// script of "data/shaders/", so that material names resolve as when a demo loads the scene.

// Enters the demo directory and starts all that: 0, or -1 after the messages saying why
// (CloseSceneSession is still needed).
int OpenSceneSession(const char* demoDirectory, const char* commandName);
// Releases everything in reverse order; safe after a failed open.
void CloseSceneSession();
