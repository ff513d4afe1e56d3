#pragma once
// Writing an output without harming what the name stands for.
//
// A regular file, or a name not taken yet, is written to a temporary file beside it that is
// renamed into place when every byte is written. The temporary has no name until then
// (O_TMPFILE, where the file system takes it), so a run killed part-way leaves nothing behind:
// a new file is given the target's name at once, one that replaces a file a name beside it
// that the next call renames over the target. Elsewhere it is named TARGET.XXXXXX from the
// start. When it replaces a file, the bytes are on disk
// first (a crash then leaves the old file or the whole new one); a name not taken when the
// output closes gets it without that wait, as any program's output does: a crash could only
// cost the new file, which a run that was cut short would not have left either. A file
// replaced keeps its mode, owner and group (as far as the user may give them), a new one gets
// the mode the umask gives. A symbolic link is
// followed, so the file it names is replaced and the link stays. A file is replaced only where
// opening it for writing by that name would be allowed: one the user may not write, or one
// reached through a link the kernel would not follow for this user, is refused with that
// open's error, EACCES (as the shell's > refuses it). Anything else (a device such as
// /dev/null, a FIFO, a terminal) is written in place, and "-" is standard output. Nothing named
// "-" is ever created.
#include <cstdio>
#include <memory>
#include <string>

// Bytes are written 64 KiB at a time (the stream's own buffer would be 4 KiB).
constexpr std::size_t outbuffer = 1 << 16;

struct Outfile {
  std::string name;    // as the user gave it, for messages
  std::string target;  // the file replaced in the end
  std::string temp;    // the temporary beside target; empty when written in place
  bool unnamed = false;  // the temporary has no name yet: temp is what it will be linked as
  std::FILE* f = nullptr;
  std::unique_ptr<char[]> buffer;  // f's, until it is closed
};

// Opens name for writing. False with errno set; nothing is left behind.
bool Openout(Outfile& out, const std::string& name);
// Standard output as an output of its own: a stream on a copy of descriptor 1 with the same
// buffer as a file's (standard output's own stream writes 4 KiB at a time into a pipe or a
// file, a line at a time to a terminal), so that an output sent there goes in the same pieces
// as into a file. Closeout flushes and closes that stream; descriptor 1 stays open. False
// with errno set.
bool Openstandard(Outfile& out);
// Flushes and closes the output and puts it in place. False with errno set when any byte may
// be missing: the temporary is removed and a file it would have replaced is left as it was.
bool Closeout(Outfile& out);
// Gives up the output: closes it and removes the temporary.
void Dropout(Outfile& out);

// An output that is one of the program's inputs must be refused before anything is written:
// writing it would replace the input before the program is done with it, or, when standard
// output is appended to the input, grow the input while it is read, without end.
// True when out, a file name or "-" for standard output (links followed), is the regular
// file that in reads. Call before descriptor 1 is pointed elsewhere (Redirectconsole).
bool Samefile(const std::string& out, std::FILE* in);
// The same for an input named in (links followed) that need not be open; it takes no memory, so
// that a run can ask before anything else.
bool Samefile(const char* out, const char* in);

// Points descriptor 1 at standard error, line buffered, once what was said before is flushed,
// so that every console line goes there, in order with standard error's, and nothing else
// reaches standard output: for a run whose output (the printer stream) has standard output to
// itself. False with errno set, nothing changed, when it cannot.
bool Consoletoerr();
// Gives standard output over to the printer stream: returns a duplicate of descriptor 1 for
// its bytes (3 or above, closed on exec), the console moved to standard error (Consoletoerr).
// -1 with errno set, and nothing changed, when it cannot.
int Keepstdout();
