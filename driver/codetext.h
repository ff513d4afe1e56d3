#pragma once
// The print utility's code text files (driver/codefile.h has their layout): one file open at a
// time, as codefile, and the program's one line buffer, with the messages of each status
// written on standard output.
#include <cstdint>
#include <cstdio>

#include "driver/codefile.h"

using CodeLine = GlyphCode[codelinesize];

// The program's one line buffer.
extern CodeLine linebuf;
// The current code text file, or null.
extern FILE* codefile;

int16_t Openread(const char* name);
int16_t Openwrite(const char* name);
// Reads a line of codefile into buffer (driver/codefile.h), writing its status's message.
int16_t Readline(GlyphCode* buffer, int16_t size);
// Readline on a stream of the caller's, not codefile: the same statuses and messages.
int16_t Readline(FILE* file, GlyphCode* buffer, int16_t size);
int16_t Writeline(const GlyphCode* codes, int16_t count);
int16_t Closefile();
