#pragma once
// An output that is one of the program's inputs. Writing it would replace the text before the
// program is done with it (a regular file is written beside itself and renamed into place), or,
// when standard output is appended to the input, grow the text while it is read, without end.
// The tools refuse such an output before they write anything.
#include <cstdio>
#include <string>

// True when out, a file name or "-" for standard output (links followed), is the regular
// file that in reads. Call before descriptor 1 is pointed elsewhere (Redirectconsole).
bool Samefile(const std::string& out, std::FILE* in);
