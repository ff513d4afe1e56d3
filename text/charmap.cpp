#include "text/charmap.h"

#include <cstdio>
#include <fstream>

char32_t Decodeutf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned b0 = byte(pos++);
  if (b0 < 0x80) return b0;
  int more;
  char32_t c, least;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    more = 1, c = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    more = 2, c = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    more = 3, c = b0 & 0x07, least = 0x10000;
  } else {
    return badchar;
  }
  if (pos + more > text.size()) return badchar;
  for (int k = 0; k < more; ++k) {
    const unsigned b = byte(pos + k);
    if ((b & 0xC0) != 0x80) return badchar;
    c = c << 6 | (b & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return badchar;
  pos += more;
  return c;
}

void Appendutf8(std::string& out, char32_t c) {
  const auto put = [&](unsigned v) { out.push_back(static_cast<char>(v)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | c >> 6), put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | c >> 12), put(0x80 | (c >> 6 & 0x3F)), put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | c >> 18), put(0x80 | (c >> 12 & 0x3F)), put(0x80 | (c >> 6 & 0x3F)),
        put(0x80 | (c & 0x3F));
  }
}

namespace {

// Characters that show when printed: no controls, blanks or non-characters.
bool Visible(char32_t c) {
  return c > 0x20 && !(c >= 0x7F && c <= 0xA0) && c != 0x3000 && !(c >= 0xD800 && c <= 0xDFFF) &&
         c <= 0x10FFFF;
}

}  // namespace

std::string Describe(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  std::string text = name;
  if (Visible(c)) {
    text += " '";
    Appendutf8(text, c);
    text += "'";
  }
  return text;
}

int Hexdigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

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

}  // namespace

bool Readmap(const std::string& path, Charmap& map, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the character map";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t pos = 0;
    const std::string_view first = Word(line, pos);
    if (first.empty() || first[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    unsigned long c, code;
    if (!Hexfield(first, "U+", 4, 6, c) || !Hexfield(Word(line, pos), "0x", 4, 4, code)) {
      error = where + "expected \"U+XXXX 0xCCCC\"";
      return false;
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      error = where + "not a Unicode character";
      return false;
    }
    const auto g = static_cast<GlyphCode>(code);
    char name[8];
    std::snprintf(name, sizeof name, "0x%04X", g);
    if (Reservedcode(g)) {
      error = where + "code " + name + " has a meaning of its own";
      return false;
    }
    if (!map.character.emplace(g, static_cast<char32_t>(c)).second) {
      error = where + "code " + name + " stands twice";
      return false;
    }
    map.code.emplace(static_cast<char32_t>(c), g);
  }
  return true;
}

bool Writemap(const std::string& path, const std::vector<Mapentry>& entries) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fputs(
      "# Character map of a glyphprint font set: one glyph a line, the Unicode character\n"
      "# (U+XXXX) and its glyph code (0xCCCC), then the character itself.\n",
      f);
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

std::string Fontfile(int k) {
  if (k == 0) return "qlmpyin.fnt";
  if (k == 1) return "qlmpunc.fnt";
  return "qlm" + std::to_string(k - 1) + ".fnt";
}
