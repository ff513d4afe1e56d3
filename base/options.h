#pragma once
// One way to read a program's options: a table of them, each with the words of its help line.
//
// "--name VALUE" and "--name=VALUE" both give a value; a lone "-" and every word that does not
// begin with '-' are operands; "--" makes the rest operands. --help and --version are every
// program's own and need no row.
#include <functional>
#include <span>
#include <string>
#include <vector>

struct Option {
  const char* name;   // "--width", or a short "-o"
  const char* value;  // what its value is called in the help ("N"), null for a flag
  const char* help;
  // Takes the value (null for a flag); returns an error text, empty when it is good.
  std::function<std::string(const char* value)> take;
};

enum class Parsed { run, help, version, error };

// Reads argv[first...] against table into the options and operands. On error the message,
// naming the option, is in error.
Parsed Parseoptions(std::span<const Option> table, int argc, char** argv, int first,
                    std::vector<std::string>& operands, std::string& error);

// The table as help lines, "  --width N   text", aligned, then those of --help and --version.
std::string Optionhelp(std::span<const Option> table);

// What a main does with its command line: parses it (from argv[first]); on --help prints usage,
// on --version "PROGRAM VERSION", on standard output, and returns 0 (1 when standard output
// fails); on an error prints "PROGRAM: error" and the usage on standard error and returns 2.
// Returns -1 when the program is to run. From then on memory running out where no caller
// handles it ends the program with "PROGRAM: out of memory" and status 1, not an abort and a
// core; writes past the file size limit fail with EFBIG (Reportfilelimit).
int Startmain(const char* program, std::span<const Option> table, const std::string& usage,
              int argc, char** argv, int first, std::vector<std::string>& operands);

// Writes text on standard output; 0, or 1 after "PROGRAM: cannot write standard output: ..."
// when it fails (a full disk, a closed pipe).
int Sayout(const char* program, const std::string& text);

// A whole number from min to max, or an error text saying what was wrong.
std::string Takenumber(const char* value, long min, long max, long& to);

// A text size: "10.5pt" in points (4pt to 72pt, tenths at the most) into points10, or a whole
// number of pixels from 4 to maxpixels into pixels; the other is set to 0. An error text, or
// empty when it is good.
std::string Takesize(const char* value, int maxpixels, int& pixels, int& points10);
