#include "base/options.h"

#include "base/layout.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "base/stops.h"
#include "version.h"

namespace {

const Option* Find(std::span<const Option> table, std::string_view name) {
  for (const Option& o : table)
    if (name == o.name) return &o;
  return nullptr;
}

const char* programname = "";
std::terminate_handler wasterminate = nullptr;

// An exception no caller took: std::bad_alloc is memory running out, which the user can mend
// (a limit, a smaller input), so it is said in one line; anything else is a fault in the program
// and goes to the handler that was there (the runtime's: a message and an abort).
[[noreturn]] void Terminated() {
  if (const std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "%s: out of memory\n", programname);
      std::_Exit(1);
    } catch (...) {
    }
  }
  if (wasterminate) wasterminate();
  std::abort();
}

}  // namespace

Parsed Parseoptions(std::span<const Option> table, int argc, char** argv, int first,
                    std::vector<std::string>& operands, std::string& error) {
  bool ended = false;
  for (int i = first; i < argc; ++i) {
    const std::string word = argv[i];
    if (ended || word == "-" || word[0] != '-') {
      operands.push_back(word);
      continue;
    }
    if (word == "--") {
      ended = true;
      continue;
    }
    if (word == "--help") return Parsed::help;
    if (word == "--version") return Parsed::version;
    const std::size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    const Option* o = Find(table, name);
    if (!o) {
      error = "unknown option " + name;
      return Parsed::error;
    }
    const char* value = nullptr;
    if (o->value) {
      if (eq != std::string::npos) {
        value = argv[i] + eq + 1;
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        error = name + " needs a value (" + o->value + ")";
        return Parsed::error;
      }
    } else if (eq != std::string::npos) {
      error = name + " takes no value";
      return Parsed::error;
    }
    error = o->take(value);
    if (!error.empty()) {
      error = name + ": " + error;
      return Parsed::error;
    }
  }
  return Parsed::run;
}

std::string Optionhelp(std::span<const Option> table) {
  // Every program's own two, after its table.
  std::vector<Option> rows(table.begin(), table.end());
  rows.push_back({"--help", nullptr, "this text", nullptr});
  rows.push_back({"--version", nullptr, "the program's version", nullptr});
  std::size_t width = 0;
  const auto head = [](const Option& o) {
    return std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
  };
  for (const Option& o : rows) width = std::max(width, head(o).size());
  std::string text;
  for (const Option& o : rows) {
    const std::string h = head(o);
    text += "  " + h + std::string(width - h.size() + 2, ' ') + o.help + "\n";
  }
  return text;
}

std::string Takenumber(const char* value, long min, long max, long& to) {
  char* end;
  errno = 0;
  const long n = std::strtol(value, &end, 10);
  if (*value == '\0' || *end != '\0' || errno == ERANGE)
    return std::string("'") + value + "' is not a whole number";
  if (n < min || n > max)
    return "must be from " + std::to_string(min) + " to " + std::to_string(max) + ", not " + value;
  to = n;
  return {};
}

std::string Takesize(const char* value, int maxpixels, int& pixels, int& points10) {
  const std::string_view text = value;
  pixels = points10 = 0;
  if (text.size() > 2 && text.substr(text.size() - 2) == "pt") {
    points10 = Pointtenths(text.substr(0, text.size() - 2));
    if (points10 >= leastpoints10 && points10 <= mostpoints10) return {};
    points10 = 0;
    return "'" + std::string(value) + "': points from 4pt to 72pt, in tenths at the most";
  }
  long n = 0;
  const std::string error = Takenumber(value, 4, maxpixels, n);
  if (!error.empty()) return error + " (or points, as 10.5pt)";
  pixels = static_cast<int>(n);
  return {};
}

int Sayout(const char* program, const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program, std::strerror(errno));
    return 1;
  }
  return 0;
}

int Startmain(const char* program, std::span<const Option> table, const std::string& usage,
              int argc, char** argv, int first, std::vector<std::string>& operands) {
  Reportfilelimit();
  programname = program;
  if (!wasterminate) wasterminate = std::set_terminate(Terminated);
  std::string error;
  switch (Parseoptions(table, argc, argv, first, operands, error)) {
    case Parsed::help:
      return Sayout(program, usage);
    case Parsed::version:
      return Sayout(program, std::string(program) + " " + glyphprint_version + "\n");
    case Parsed::error:
      std::fprintf(stderr, "%s: %s\n%s", program, error.c_str(), usage.c_str());
      return 2;
    case Parsed::run:
      break;
  }
  return -1;
}
