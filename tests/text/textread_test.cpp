// Text read a piece at a time comes out as utf8proc's NFC of each whole line, whatever the
// buffer, though the reader leaves stable runs to themselves and cuts long lines into pieces:
// tricky sequences in a table (marks after ASCII, Hangul jamo, decomposed pinyin, marks out of
// order, a mark at the edge of a 64 KiB piece) and the vim tutors, as they are and with marks.
#include "text/textread.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/tempdir.h"
#include "text/utf8.h"

namespace {

// The pieces read, as UTF-8, a line end after each line.
std::string Readback(std::string text, std::size_t bufsize) {
  std::FILE* f = text.empty() ? std::fopen("/dev/null", "rb")
                              : fmemopen(text.data(), text.size(), "rb");
  Textreader r;
  Openreader(r, f, bufsize);
  std::vector<Textchar> piece;
  std::string out;
  Piece got;
  while ((got = Readpiece(r, piece)) == Piece::line || got == Piece::part) {
    for (const Textchar& t : piece) Appendutf8(out, t.c);
    if (got == Piece::line) out += '\n';
  }
  EXPECT_EQ(got, Piece::end);
  std::fclose(f);
  return out;
}

std::string Map(const std::string& text, utf8proc_option_t options) {
  utf8proc_uint8_t* mapped = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &mapped, options);
  EXPECT_GE(n, 0) << utf8proc_errmsg(n);
  std::string out(reinterpret_cast<const char*>(mapped), n < 0 ? 0 : n);
  std::free(mapped);
  return out;
}

// Each line of text in NFC, composed whole by utf8proc, a line end after each.
std::string Nfclines(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (line.ends_with('\r')) line.pop_back();
    out += Map(line, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE)) + "\n";
    at = end + 1;
  }
  return out;
}

TEST(Textread, LinesComeOutInNfc) {
  const std::string edge(65536 - 6, 'a');  // a mark around the end of the first piece
  const std::string hanzi = [] {
    std::string s;
    for (int k = 0; k < 30000; ++k) Appendutf8(s, U'一' + k % 500);
    return s;
  }();
  const std::string cases[] = {
      "e\u0301 a\u030C o\u0304\u0301",                    // marks after ASCII
      "\u1100\u1161\u11A8 \uAC00\u11A8 \u1100 \u1161",    // jamo into syllables, and alone
      "zho\u0304ngwe\u0301n lu\u0308\u0301 nu\u0308\u030C",  // decomposed pinyin
      "q\u0307\u0323 \u0323\u0307",                       // marks put in canonical order
      "\u01CE\u0323 \u00E9\u0327 \uAC00\u11A8\u0301",  // a composed letter opened again
      "\u212B \u0958 \uF900 \u0344",                      // no character is its own NFC
      "\u0301start\r\nnext\u0301\r\n\r\n",                 // marks leading lines
      "\u6F22\u5B57\u3002\u00E1 \u0430\u0301 \u03B1\u0313\u0301",  // hanzi, Cyrillic, Greek
      edge + "\u0301\u0302" + edge + "b\u0301\n",
      edge.substr(1) + "\u1100\u1161" + edge + "\u11A8",
      hanzi + "a\u030C" + hanzi + "\n" + hanzi.substr(3) + "\u0301",
  };
  for (const std::string& text : cases) {
    const std::string want = Nfclines(text);
    for (std::size_t bufsize : {std::size_t{64}, std::size_t{100}, std::size_t{1} << 16}) {
      const std::string got = Readback(text, bufsize);
      EXPECT_TRUE(got == want) << "buffer " << bufsize << ": " << text.substr(0, 60);
    }
    for (std::size_t shift = 1; shift < 8; ++shift) {  // the edge a byte at a time
      const std::string moved = std::string(shift, 'x') + text;
      EXPECT_TRUE(Readback(moved, 1 << 16) == Nfclines(moved)) << shift << ": " << text.substr(0, 60);
    }
  }
}

// A CR alone ends a line as CR LF and LF do, at every place the buffer may cut the text: a CR
// read last, its LF still unread, is held until the next read tells which it is.
TEST(Textread, LoneCarriageReturnsEndLines) {
  const struct {
    std::string text, lines;
  } cases[] = {
      {"a\rb\rc", "a\nb\nc\n"},
      {"a\r\nb\nc\r", "a\nb\nc\n"},
      {"a\r\rb\r\n\r\n", "a\n\nb\n\n"},
      {"\r", "\n"},
      {"e\u0301\ra\u030C\r\n", "\u00E9\n\u01CE\n"},
  };
  for (const auto& c : cases) {
    for (std::size_t shift = 0; shift < 70; ++shift) {
      const std::string pad(shift, 'x');
      for (std::size_t bufsize : {std::size_t{64}, std::size_t{1} << 16}) {
        EXPECT_EQ(Readback(pad + c.text, bufsize), pad + c.lines)
            << testing::PrintToString(c.text) << ", shifted " << shift << ", buffer " << bufsize;
      }
    }
  }
}

// Backspaces as nroff's overstrikes (man pages from groff -Tutf8): bold and underlined
// characters come once, plain, at every place the buffer may cut the text; a long line of them
// is cut between overstrikes, never inside one, and comes out as read whole. They once came through as U+0008, which no set
// holds, printed as a box between doubled letters.
TEST(Textread, BackspacesOverstrike) {
  std::string bold, plain, chain, runs(200, '\b');
  for (int k = 0; k < 120; ++k) chain += k % 2 ? "_\b" : "\u540D\b";
  for (int k = 0; k < 60; ++k) bold += "N\bN\u540D\b\u540D_\bx", plain += "N\u540Dx";
  const struct {
    std::string text, lines;
  } cases[] = {
      {"N\bNA\bAM\bME\bE", "NAME\n"},                       // bold
      {"_\bf_\bi_\bl_\be", "file\n"},                       // underlined
      {"x\b_ -\b-c\bc", "x -c\n"},                           // an underscore after: still x
      {"\u540D\b\u540D\u79F0\b\u79F0", "\u540D\u79F0\n"},  // wide characters, one backspace
      {"\bab\b\b\bcd\b", "acd\n"},   // at the start and end, and in a row: only the last between two
      {"_\bX\bX", "X\n"},                                     // bold and underlined
      {"e\u0301\b\u00E9", "\u00E9\n"},                      // NFC first
      {bold + "\r\n" + bold, plain + "\n" + plain + "\n"},     // lines cut into pieces
      {chain + "z", "z\n"},                 // one overstrike of 120 characters, past any cut
      {"x" + runs + "y" + runs, "y\n"},     // 200 backspaces in a row, twice
  };
  for (const auto& c : cases) {
    for (std::size_t shift = 0; shift < 70; ++shift) {
      const std::string pad = std::string(shift, 'x') + "\n";  // a line of its own before
      for (std::size_t bufsize : {std::size_t{64}, std::size_t{100}, std::size_t{1} << 16}) {
        EXPECT_EQ(Readback(pad + c.text, bufsize), pad + c.lines)
            << testing::PrintToString(c.text.substr(0, 40)) << ", shifted " << shift << ", buffer " << bufsize;
      }
    }
  }
}

TEST(Textread, TutorsComeOutInNfc) {
  int read = 0;
  for (const char* tutor : {"/usr/share/vim/vim90/tutor/tutor.zh_cn.utf-8",
                            "/usr/share/vim/vim90/tutor/tutor.zh_tw.utf-8"}) {
    if (!std::filesystem::exists(tutor)) continue;
    ++read;
    const std::string text = Slurp(tutor);
    // A tone mark after every vowel of its English, to compose all through the text.
    std::string marked;
    int k = 0;
    for (char ch : text) {
      marked += ch;
      if (std::string_view("aeiou").find(ch) != std::string_view::npos)
        marked += std::string_view("\u0304\u0301\u030C\u0300").substr(2 * (k++ % 4), 2);
    }
    const std::string decomposed =
        Map(marked, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE));
    for (std::size_t bufsize : {std::size_t{64}, std::size_t{1} << 16}) {
      EXPECT_TRUE(Readback(text, bufsize) == Nfclines(text)) << tutor << ", buffer " << bufsize;
      EXPECT_TRUE(Readback(marked, bufsize) == Nfclines(marked)) << tutor << " marked, buffer " << bufsize;
      EXPECT_TRUE(Readback(decomposed, bufsize) == Nfclines(marked))
          << tutor << " marked and decomposed, buffer " << bufsize;
    }
  }
  if (read == 0) GTEST_SKIP() << "needs the vim tutors (vim-runtime)";
}

}  // namespace
