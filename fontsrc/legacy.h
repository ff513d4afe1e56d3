#pragma once
// Character codes of legacy encodings as Unicode, through the C library's iconv.
//
// Bitmap fonts name their encoding by an X registry and encoding ("GB2312.1980" "0", "Big5"
// "0", "ISO8859" "2"); the 94 x 94 sets of China, Japan and Korea number their glyphs there
// with bytes 0x21 to 0x7E (encoding 0), which the EUC forms iconv knows carry with the top bit
// set. TrueType fonts name theirs by the charmap's kind (PRC, Big5, ...), codes as bytes.
#include <cstdint>
#include <string>

struct Decoder {
  std::string charset;  // as iconv names it
  uint32_t add = 0;     // added to a code before it is converted: 0x8080 for a GL 94 x 94 set
  void* cd = nullptr;   // the iconv descriptor
};

// The charset of an X font's CHARSET_REGISTRY and CHARSET_ENCODING. False for Unicode
// (ISO10646), when the font's codes are characters already.
bool Xcharset(const std::string& registry, const std::string& encoding, std::string& charset,
              uint32_t& add);

// Opens a decoder for charset; false when the C library cannot convert from it.
bool Newdecoder(const std::string& charset, uint32_t add, Decoder& decoder);
void Freedecoder(Decoder& decoder);

// The Unicode character of a font code, its bytes big-endian without leading zero bytes; 0
// when the code stands for no single character.
char32_t Tounicode(Decoder& decoder, uint32_t code);
