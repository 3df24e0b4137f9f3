#pragma once
// Whether the standard error stream is a terminal, so that progress can be drawn in place
// there and written as plain lines into pipes and logs.

bool StderrIsTerminal();
