#include "text/charmap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "text/fontset.h"
#include "text/utf8.h"

bool Reservedcode(GlyphCode code) {
  return code == 0 || code == tabcode || code == lineendcode || code == reservedcode;
}

namespace {

// Parses "<prefix><hex digits>" at the start of word; the digit count must lie in [least, most].
bool Hexfield(std::string_view word, std::string_view prefix, int least, int most,
              unsigned long& value) {
  if (word.substr(0, prefix.size()) != prefix) return false;
  word.remove_prefix(prefix.size());
  if (word.size() < static_cast<std::size_t>(least) || word.size() > static_cast<std::size_t>(most))
    return false;
  value = 0;
  for (char ch : word) {
    const int d = Hexdigit(ch);
    if (d < 0) return false;
    value = value << 4 | d;
  }
  return true;
}

// The blank-separated word at pos, pos moved past it.
std::string_view Word(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  const std::size_t start = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
  return line.substr(start, pos - start);
}

// Longer lines are no map's: a line holds one entry and a short note.
constexpr std::size_t maxmapline = 4096;

enum class Linestatus { line, end, cut, toolong, failed };

// The next line of in without its line end (and a CR before it); cut for a last line without
// its line end. Reads at most maxmapline bytes of a line.
Linestatus Getline(std::FILE* in, std::string& line) {
  line.clear();
  int ch;
  while ((ch = std::getc(in)) != EOF && ch != '\n') {
    if (line.size() == maxmapline) return Linestatus::toolong;
    line.push_back(static_cast<char>(ch));
  }
  if (ch == EOF && std::ferror(in)) return Linestatus::failed;
  if (ch == EOF && line.empty()) return Linestatus::end;
  if (ch == EOF) return Linestatus::cut;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return Linestatus::line;
}

// A byte order mark at the start of the file: the map is read as UTF-8 without one, so the
// mark would otherwise make its first entry unreadable.
const char* Byteorder(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) return "a UTF-8 byte order mark";
  if (line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF"))
    return "a UTF-16 byte order mark";
  return nullptr;
}

// An identity line "#! key value"; unknown keys and values that do not parse are skipped.
void Identityline(Setidentity& id, std::string_view line) {
  std::size_t pos = 2;
  const std::string_view key = Word(line, pos);
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  const std::string value(line.substr(pos));
  unsigned long digits = 0;
  if (key == "source") id.source = value;
  if (key == "chars") id.chars = value;
  if (key == "size" && !value.empty() && value.size() < 4 &&
      value.find_first_not_of("0123456789") == std::string::npos)
    id.size = std::stoi(value);
  if (key == "face" && !value.empty() && value.size() < 4 &&
      value.find_first_not_of("0123456789") == std::string::npos)
    id.face = std::stoi(value);
  if (key == "magnify" && value.size() == 1 && value[0] >= '1' && value[0] <= '8')
    id.magnify = value[0] - '0';
  if (const int points10 = Pointtenths(value); key == "points" && points10 >= leastpoints10 && points10 <= mostpoints10)
    id.points10 = points10;
  if (key == "dpi") Dpipair(value, id.xdpi, id.ydpi);
  if (key == "fonts" && value.size() == 16 && Hexfield(value, "", 16, 16, digits)) {
    id.fonts = digits;
    id.hasfonts = true;
  }
}

// Takes line number into map; the fault, empty when the line is good.
std::string Mapline(Charmap& map, std::string_view line, int number) {
  if (const char* mark = number == 1 ? Byteorder(line) : nullptr)
    return std::string("begins with ") + mark + "; a character map is UTF-8 text without one";
  if (line.starts_with("#!")) Identityline(map.identity, line);
  std::size_t pos = 0;
  const std::string_view first = Word(line, pos);
  if (first.empty() || first[0] == '#') return {};
  unsigned long c, code;
  if (!Hexfield(first, "U+", 4, 6, c) || !Hexfield(Word(line, pos), "0x", 4, 4, code))
    return "expected \"U+XXXX 0xCCCC\"";
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return "not a Unicode character";
  const auto g = static_cast<GlyphCode>(code);
  // Named only for a message: every line of a map comes through here.
  const auto named = [g](const char* what) {
    char name[8];
    std::snprintf(name, sizeof name, "0x%04X", g);
    return std::string("code ") + name + what;
  };
  if (Reservedcode(g)) return named(" has a meaning of its own");
  if (!map.character.emplace(g, static_cast<char32_t>(c)).second) return named(" stands twice");
  map.code.emplace(static_cast<char32_t>(c), g);
  return {};
}

}  // namespace

bool Readmap(const std::string& path, Charmap& map, std::string& error) {
  // Opened without waiting: a named pipe with no writer would hold the open for good.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  std::FILE* in = fd < 0 ? nullptr : fdopen(fd, "rb");
  if (!in) {
    error = path + ": cannot open the character map: " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool directory = S_ISDIR(st.st_mode);
    std::fclose(in);
    // A map is a set's file: a pipe or a device (/dev/zero) is no map, and may never end.
    error = path + (directory ? ": is a directory" : ": is not a regular file") + ", not a character map";
    return false;
  }
  std::string line;
  int number = 1;
  Linestatus status;
  bool faulty = false;
  while ((status = Getline(in, line)) == Linestatus::line || status == Linestatus::cut) {
    const std::string fault = Mapline(map, line, number);
    if ((faulty = !fault.empty())) {
      error = path + ":" + std::to_string(number) + ": " + fault;
      break;
    }
    if (status == Linestatus::cut) break;
    ++number;
  }
  const int saved = errno;
  std::fclose(in);
  if (faulty) return false;
  if (status == Linestatus::failed) {
    error = path + ": cannot read the character map: " + std::strerror(saved);
  } else if (status == Linestatus::toolong) {
    error = path + ":" + std::to_string(number) + ": line longer than " +
            std::to_string(maxmapline) + " bytes";
  } else if (status == Linestatus::cut) {
    // Every map ends its lines; one that stops inside a line that reads as an entry was cut
    // short, and would be taken for a smaller set.
    error = path + ":" + std::to_string(number) + ": the map ends inside this line: it is cut short";
  } else if (map.code.empty()) {
    error = path + ": no characters in the character map";
  } else {
    return true;
  }
  return false;
}

bool Writemap(const std::string& path, const std::vector<Mapentry>& entries,
              const Setidentity& identity) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fputs(
      "# Character map of a glyphprint font set: one glyph a line, the Unicode character\n"
      "# (U+XXXX) and its glyph code (0xCCCC), then the character itself.\n",
      f);
  if (!identity.source.empty()) std::fprintf(f, "#! source %s\n", identity.source.c_str());
  if (identity.size) std::fprintf(f, "#! size %d\n", identity.size);
  if (identity.face) std::fprintf(f, "#! face %d\n", identity.face);
  if (identity.magnify != 1) std::fprintf(f, "#! magnify %d\n", identity.magnify);
  if (identity.points10 % 10)
    std::fprintf(f, "#! points %d.%d\n", identity.points10 / 10, identity.points10 % 10);
  else if (identity.points10)
    std::fprintf(f, "#! points %d\n", identity.points10 / 10);
  if (identity.xdpi == identity.ydpi && identity.xdpi)
    std::fprintf(f, "#! dpi %d\n", identity.xdpi);
  else if (identity.xdpi)
    std::fprintf(f, "#! dpi %dx%d\n", identity.xdpi, identity.ydpi);
  if (!identity.chars.empty()) std::fprintf(f, "#! chars %s\n", identity.chars.c_str());
  if (identity.hasfonts) std::fprintf(f, "#! fonts %s\n", Digesttext(identity.fonts).c_str());
  for (const Mapentry& e : entries) {
    std::string text;
    if (Visible(e.character)) {
      text = " ";
      Appendutf8(text, e.character);
    }
    std::fprintf(f, "U+%04X 0x%04X%s\n", static_cast<unsigned>(e.character), e.code, text.c_str());
  }
  const bool ok = !std::ferror(f);
  return std::fclose(f) == 0 && ok;
}

std::string Digesttext(uint64_t digest) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
  return text;
}

bool Setdigest(const std::string& dir, uint64_t& digest, std::string& error) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (int k = 0; k < setsize; ++k) {
    const std::string path = dir + "/" + Fontfile(k);
    std::FILE* f = Openfontfile(path, error);
    if (!f) return false;
    unsigned char chunk[1 << 14];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
      for (std::size_t i = 0; i < n; ++i) h = (h ^ chunk[i]) * 0x100000001b3ull;
    const bool failed = std::ferror(f);
    const int saved = errno;
    std::fclose(f);
    if (failed) {
      error = path + ": cannot read the font: " + std::strerror(saved);
      return false;
    }
  }
  digest = h;
  return true;
}
