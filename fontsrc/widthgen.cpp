// Writes the ranges of characters whose East Asian width is Ambiguous as C++ initialisers, one
// range a line, as the linked ICU's Unicode tables give them: the characters that East Asian
// fonts set full-width and Western fonts narrow (“ ” … — ※ ①). Made at build time, so that the
// programs carry the table and not the library.
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <cstdio>

int main() {
  const auto ambiguous = [](UChar32 c) {
    return u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH) == U_EA_AMBIGUOUS;
  };
  UVersionInfo unicode;
  u_getUnicodeVersion(unicode);
  char version[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(unicode, version);
  std::printf("// Made by widthgen from ICU %s (Unicode %s).\n", U_ICU_VERSION, version);
  int ranges = 0;
  for (UChar32 c = 0; c <= 0x10FFFF;) {
    if (!ambiguous(c)) {
      ++c;
      continue;
    }
    const UChar32 from = c;
    while (c <= 0x10FFFF && ambiguous(c)) ++c;
    std::printf("{0x%04X, 0x%04X},\n", static_cast<unsigned>(from), static_cast<unsigned>(c - 1));
    ++ranges;
  }
  return std::fflush(stdout) == 0 && ranges > 0 ? 0 : 1;
}
