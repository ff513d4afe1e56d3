#pragma once
// The system error report: text, ": ", the system's text for the last error (errno) and a line
// end, on standard error.
void Syserror(const char* text);
