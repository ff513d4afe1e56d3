#pragma once
// Code text files: lines of big-endian 16-bit glyph codes, each line ended by 0x80 0x0A, one
// 0x1A byte after the last line. One file is open at a time.
#include <cstdint>
#include <cstdio>

using GlyphCode = uint16_t;

constexpr GlyphCode tabcode = 0x8009;
constexpr GlyphCode lineendcode = 0x800A;
constexpr GlyphCode reservedcode = 0xFFFF;

constexpr int16_t codelinesize = 600;
using CodeLine = GlyphCode[codelinesize];

// The program's one line buffer.
extern CodeLine linebuf;
// The current code text file, or null.
extern FILE* codefile;

// Status values.
constexpr int16_t statusok = 0;
constexpr int16_t statusnotfound = 1;
constexpr int16_t statuseof = 2;
constexpr int16_t statuserror = 3;
constexpr int16_t statuslong = 4;

int16_t Openread(const char* name);
int16_t Openwrite(const char* name);
int16_t Readline(GlyphCode* buffer, int16_t size);
// Readline on a stream of the caller's, not codefile: the same statuses and messages.
int16_t Readline(FILE* file, GlyphCode* buffer, int16_t size);
// The same, but the message of a status is left in report (null when there is none) for the
// caller to write with Putmessage, instead of being written.
int16_t Readline(FILE* file, GlyphCode* buffer, int16_t size, const char*& report);
int16_t Writeline(const GlyphCode* codes, int16_t count);
int16_t Closefile();

// Writes text and a line end on standard output.
void Putmessage(const char* text);
