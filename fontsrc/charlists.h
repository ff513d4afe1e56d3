#pragma once
// The characters a font set is to hold, in groups by the font they go to.
//
// Default: printable ASCII; the pinyin letters, marks both scripts use, the common signs
// (¥ € £ © ® ™ ...) and the combining marks of pinyin and Latin letters; the CJK and full-width punctuation and the rest of GB2312 row 1; the other
// GB2312 symbols (rows 2 to 9); and GB2312's 6,763 hanzi: all 3,755 of level 1 (rows 16 to
// 55, the standard's own list of the most used), then as many of level 2 as fit, the least used
// left out by the frequencies of a Chinese input method's dictionary.
// With a character list (--chars) its characters take the place of the symbols and hanzi, in
// its order. For documents (--for) the set holds exactly ASCII, the pinyin letters and every
// character the documents use, in order of first use, and none may be left out.
#include <string>
#include <unordered_map>
#include <vector>

// The input method dictionary whose weights rank the hanzi (Debian's rime-data-pinyin-simp,
// Apache-2.0): lines "WORD<tab>reading<tab>weight", a character weighing what the words it
// occurs in weigh together.
inline constexpr const char* defaultfrequency = "/usr/share/rime-data/pinyin_simp.dict.yaml";
// A character list or frequency file larger than this is refused.
constexpr long maxlistbytes = 64L << 20;
// Documents are read a piece at a time; the cap only keeps a run finite.
constexpr long maxdocumentbytes = 1L << 30;

enum Group { asciigroup, pinyingroup, punctgroup, symbolgroup, numberedgroup, groups };

// How the set's characters of East Asian width Ambiguous (“ ” ‘ ’ — … · ※ ① ...) are set:
// full-width, as Chinese fonts set them, or narrow, as Western fonts do; guessed from the text.
enum class Ambiguous { guess, narrow, wide };

struct Wanted {
  std::vector<char32_t> group[groups];
  // Weights of the numbered group's characters: when they do not all fit, the first always
  // of them are kept and then the heaviest, in their order. No weights: the first ones.
  std::unordered_map<char32_t, long> weight;
  std::size_t always = 0;
  bool exact = false;  // every character must find room
  bool wide = false;   // the ambiguous-width characters full-width: a set for Chinese text
  std::string note;    // said on the terminal: why the ranking is missing
};

struct Charsource {
  std::string chars;                   // a character list file, or empty
  std::vector<std::string> documents;  // UTF-8 documents, or none
  std::string frequency = defaultfrequency;
  // Guessed: wide for the default set, and for documents and lists whose Chinese and
  // Japanese characters take at least the room of their Latin letters (at two columns each).
  Ambiguous ambiguous = Ambiguous::guess;
};

// The wanted characters. False with a message naming the file at fault.
bool Wantedchars(const Charsource& source, Wanted& wanted, std::string& error);

// The characters of a UTF-8 file in NFC, as the encoder reads it, in order of first appearance,
// each once, without line ends,
// controls and byte order marks, and for a list (not a document) without the spaces that part
// its characters. False with "PATH:LINE:COLUMN: not UTF-8" or a read error. With a count,
// adds how often Chinese and Japanese characters (and their punctuation) and Latin letters
// occur.
struct Scriptcount {
  long eastasian = 0, latin = 0;
};
bool Filechars(const std::string& path, bool list, std::vector<char32_t>& out,
               std::string& error, Scriptcount* count = nullptr);

// Rows first to last of GB2312, cells 1 to 94, in GB2312 order.
bool Gb2312(int first, int last, std::vector<char32_t>& out, std::string& error);
