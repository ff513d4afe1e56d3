#include "fontsrc/legacy.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return s;
}

struct Xregistry {
  const char* prefix;   // of the registry, lower case
  const char* charset;  // for iconv; null: the registry and encoding joined by '-'
  bool ninetyfour;      // a 94 x 94 set, numbered in GL by encoding 0
};

constexpr Xregistry registries[] = {
    {"gb2312", "EUC-CN", true},     {"gbk", "GBK", false},         {"gb18030", "GB18030", false},
    {"big5hkscs", "BIG5-HKSCS", false}, {"big5", "BIG5", false},   {"jisx0208", "EUC-JP", true},
    {"jisx0201", "JIS_X0201", false}, {"ksc5601", "EUC-KR", true}, {"ksx1001", "EUC-KR", true},
    {"iso8859", nullptr, false},    {"koi8", nullptr, false},
};

}  // namespace

bool Xcharset(const std::string& registry, const std::string& encoding, std::string& charset,
              uint32_t& add) {
  const std::string r = Lower(registry);
  if (r.starts_with("iso10646") || r.empty()) return false;
  add = 0;
  for (const Xregistry& x : registries) {
    if (!r.starts_with(x.prefix)) continue;
    if (x.charset) {
      charset = x.charset;
      if (x.ninetyfour && encoding == "0") add = 0x8080;
    } else {
      charset = std::string(registry.substr(0, std::string(x.prefix).size())) + "-" + encoding;
      if (r.starts_with("iso8859")) charset = "ISO-8859-" + encoding;
    }
    return true;
  }
  charset = encoding.empty() ? registry : registry + "-" + encoding;
  return true;
}

bool Newdecoder(const std::string& charset, uint32_t add, Decoder& decoder) {
  iconv_t cd = iconv_open("UTF-32LE", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  decoder.charset = charset;
  decoder.add = add;
  decoder.cd = cd;
  return true;
}

void Freedecoder(Decoder& decoder) {
  if (decoder.cd) iconv_close(static_cast<iconv_t>(decoder.cd));
  decoder.cd = nullptr;
}

char32_t Tounicode(Decoder& decoder, uint32_t code) {
  code += decoder.add;
  char in[4];
  std::size_t n = 0;
  for (int shift = 24; shift >= 0; shift -= 8)
    if (code >> shift || n || shift == 0) in[n++] = static_cast<char>(code >> shift & 0xFF);
  unsigned char out[8];
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  std::size_t inleft = n, outleft = sizeof out;
  const auto cd = static_cast<iconv_t>(decoder.cd);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &inleft, &op, &outleft) == static_cast<std::size_t>(-1) || inleft != 0 ||
      outleft != sizeof out - 4)
    return 0;
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
}
