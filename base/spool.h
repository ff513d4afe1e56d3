#pragma once
// Inputs read twice: a text is read once for what it needs and again to print it, a font
// source once whole. A pipe or a device (standard input, /dev/zero) can be read only once and
// may never end, so it is copied, up to a cap, into a file that can be read again.
#include <cstdio>
#include <string>

// f copied into an unnamed temporary file of at most cap bytes, read from its start: a pipe or
// a device may never end (/dev/zero), and is read once. Null with a message naming f as name:
// "NAME: larger than N MiB", "NAME: cannot read: ...", "NAME: cannot keep: ..." (the copy).
std::FILE* Spool(std::FILE* f, const std::string& name, long cap, std::string& error);
// The text of f where it can be read twice (once for the characters it needs, once to print):
// f itself when it is a regular file, else its Spool.
std::FILE* Rereadable(std::FILE* f, const std::string& name, long cap, std::string& error);
