#include "text/charmap.h"

#include <cstdio>
#include <fstream>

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
