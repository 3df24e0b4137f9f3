#pragma once
// Modal message boxes over the main window (or on their own before it exists). Install with
// SetMessageSink(WindowMessageSink) once Display::Available() is true.

int WindowMessageSink(const char* caption, const char* text);
