#include "fontsrc/charlists.h"

#include <cstring>
#include <iterator>
#include <unordered_set>

#include "fontsrc/legacy.h"
#include "fontsrc/sourcefont.h"
#include "text/textread.h"
#include "text/utf8.h"

namespace {

constexpr char32_t pinyinletters[] = {
    U'ā', U'á', U'ǎ', U'à', U'ē', U'é', U'ě', U'è', U'ī', U'í', U'ǐ', U'ì', U'ō', U'ó', U'ǒ', U'ò',
    U'ū', U'ú', U'ǔ', U'ù', U'ǖ', U'ǘ', U'ǚ', U'ǜ', U'ü', U'Ā', U'Á', U'Ǎ', U'À', U'Ē', U'É', U'Ě',
    U'È', U'Ī', U'Í', U'Ǐ', U'Ì', U'Ō', U'Ó', U'Ǒ', U'Ò', U'Ū', U'Ú', U'Ǔ', U'Ù', U'Ǖ', U'Ǘ', U'Ǚ',
    U'Ǜ', U'Ü', U'ê', U'Ê', U'ḿ', U'ń', U'ň', U'ǹ', U'Ḿ', U'Ń', U'Ň', U'Ǹ',
    // quotes, dashes, ellipsis and middle dot, which both scripts use, and the replacement mark
    U'‘', U'’', U'“', U'”', U'–', U'—', U'…', U'·', U'\uFFFD'};

// Signs of everyday text that GB2312 lacks or holds only full-width.
constexpr char32_t commonsigns[] = {U'¥', U'€', U'£', U'¢', U'©', U'®', U'™', U'°', U'±',
                                    U'×', U'÷', U'§', U'¶', U'•', U'‰', U'′', U'″', U'№'};

// Combining marks, drawn over the letter before them, for what NFC cannot compose: the tones
// over ê, m and n (ê̄ ê̌ m̀ n̄), and the accents of Latin letters that have no composed form.
constexpr char32_t marks[] = {0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306,
                              0x0307, 0x0308, 0x030A, 0x030C, 0x0323, 0x0327};

bool Blank(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

bool Punctuation(char32_t c) { return (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF65); }

void Defaultgroups(Wanted& w) {
  for (char32_t c = 0x20; c <= 0x7E; ++c) w.group[asciigroup].push_back(c);
  w.group[pinyingroup].assign(std::begin(pinyinletters), std::end(pinyinletters));
  w.group[pinyingroup].insert(w.group[pinyingroup].end(), std::begin(commonsigns),
                              std::end(commonsigns));
  w.group[pinyingroup].insert(w.group[pinyingroup].end(), std::begin(marks), std::end(marks));
  for (char32_t c = 0x3000; c <= 0x303F; ++c) w.group[punctgroup].push_back(c);
  for (char32_t c = 0xFF01; c <= 0xFF65; ++c) w.group[punctgroup].push_back(c);
}

// Weights from the dictionary: every word a character occurs in adds its weight (a character
// of its own is a word of one), so that 垃圾's 圾 and 蝴蝶's 蝴 weigh as much as their words.
bool Readweights(const std::string& path, Wanted& w, std::string& error) {
  std::string text;
  if (!Readbytes(path, maxlistbytes, text, error)) return false;
  std::unordered_set<char32_t> hanzi(w.group[numberedgroup].begin(), w.group[numberedgroup].end());
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::size_t tab = text.find('\t', pos), last = text.rfind('\t', end);
    const std::size_t from = pos;
    pos = end + 1;
    if (tab >= end || last == tab) continue;
    const long weight = std::strtol(text.c_str() + last + 1, nullptr, 10);
    for (std::size_t at = from; at < tab;)
      if (const char32_t c = Decodeutf8(text, at); c != badchar && hanzi.count(c))
        w.weight[c] += weight;
  }
  return true;
}

bool Defaultchars(const Charsource& source, Wanted& w, std::string& error) {
  Defaultgroups(w);
  if (!Gb2312(1, 1, w.group[punctgroup], error) || !Gb2312(2, 9, w.group[symbolgroup], error) ||
      !Gb2312(16, 55, w.group[numberedgroup], error))
    return false;
  w.always = w.group[numberedgroup].size();
  if (!Gb2312(56, 87, w.group[numberedgroup], error)) return false;
  std::string why;
  if (!Readweights(source.frequency, w, why)) {
    w.weight.clear();
    w.note = "no character frequencies (" + why + "): the level 2 hanzi kept are the first in "
             "GB2312 order";
  }
  return true;
}

bool Documentchars(const Charsource& source, Wanted& w, Scriptcount& count, std::string& error) {
  for (char32_t c = 0x20; c <= 0x7E; ++c) w.group[asciigroup].push_back(c);
  w.group[pinyingroup].assign(std::begin(pinyinletters), std::end(pinyinletters));
  w.exact = true;
  for (const std::string& path : source.documents) {
    std::vector<char32_t> chars;
    if (!Filechars(path, false, chars, error, &count)) return false;
    for (char32_t c : chars) w.group[Punctuation(c) ? punctgroup : numberedgroup].push_back(c);
  }
  return true;
}

bool Eastasian(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool Latin(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
         (c >= 0x1E00 && c <= 0x1EFF);
}

}  // namespace

bool Gb2312(int first, int last, std::vector<char32_t>& out, std::string& error) {
  Decoder d;
  if (!Newdecoder("EUC-CN", 0, d)) {
    error = "the C library cannot convert from GB2312";
    return false;
  }
  for (int row = first; row <= last; ++row)
    for (int cell = 1; cell <= 94; ++cell)
      if (const char32_t c = Tounicode(d, static_cast<uint32_t>((0xA0 + row) << 8 | (0xA0 + cell))))
        out.push_back(c);
  Freedecoder(d);
  return true;
}

bool Filechars(const std::string& path, bool list, std::vector<char32_t>& out,
               std::string& error, Scriptcount* count) {
  std::FILE* f = Openinput(path, list ? maxlistbytes : maxdocumentbytes, error);
  if (!f) return false;
  Textreader r;
  Openreader(r, f);
  std::unordered_set<char32_t> seen;
  std::vector<Textchar> piece;
  Piece got;
  while ((got = Readpiece(r, piece)) == Piece::line || got == Piece::part) {
    for (const Textchar& t : piece) {
      if (t.c >= notutf8) {
        error = path + ":" + std::to_string(r.line) + ":" + std::to_string(t.column) +
                ": not UTF-8";
        std::fclose(f);
        return false;
      }
      const bool separator = list && (t.c == U' ' || t.c == 0x3000);
      if (count) count->eastasian += Eastasian(t.c), count->latin += Latin(t.c);
      if (!Blank(t.c) && !separator && seen.insert(t.c).second) out.push_back(t.c);
    }
  }
  std::fclose(f);
  if (got == Piece::failed) error = path + ": cannot read: " + std::strerror(r.error);
  return got != Piece::failed;
}

bool Wantedchars(const Charsource& source, Wanted& w, std::string& error) {
  w = Wanted{};
  Scriptcount count;
  bool done;
  if (!source.documents.empty()) {
    done = Documentchars(source, w, count, error);
  } else if (source.chars.empty()) {
    done = Defaultchars(source, w, error);
    count.eastasian = 1;
  } else {
    Defaultgroups(w);
    done = Gb2312(1, 1, w.group[punctgroup], error) &&
           Filechars(source.chars, true, w.group[numberedgroup], error, &count);
  }
  w.wide = source.ambiguous == Ambiguous::guess
               ? count.eastasian > 0 && 2 * count.eastasian >= count.latin
               : source.ambiguous == Ambiguous::wide;
  return done;
}
