#pragma once
// Progress texts for demo authors ("FXSTART ESCENA_00", "WAIT 2.000000 End"...). Discarded
// unless a sink is installed; the --trace option sends them to stderr.

using TraceSink = void (*)(const char* text);

// Installs a sink; null discards every trace again.
void SetTraceSink(TraceSink sink);

// The sink behind --trace.
void StderrTraceSink(const char* text);

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
