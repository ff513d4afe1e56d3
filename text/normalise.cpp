#include "text/normalise.h"

#include <utf8proc.h>

#include <cstdlib>
#include <string>

#include "text/utf8.h"

namespace {

// Composes chars[from, to), which holds no byte that is not UTF-8, into out.
void Compose(const std::vector<Textchar>& chars, std::size_t from, std::size_t to,
             std::vector<Textchar>& out) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) Appendutf8(text, chars[i].c);
  utf8proc_uint8_t* nfc = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &nfc,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (n < 0) {  // out of memory: the run stays as it was
    out.insert(out.end(), chars.begin() + from, chars.begin() + to);
    return;
  }
  const std::string_view composed(reinterpret_cast<const char*>(nfc), n);
  // Composing only shortens a run, so the k-th character out keeps the column of the k-th in
  // at most; a composed character is at the column of its first part.
  std::size_t pos = 0, k = from;
  while (pos < composed.size()) {
    out.push_back({Decodeutf8(composed, pos), chars[k].column});
    if (k + 1 < to) ++k;
  }
  std::free(nfc);
}

}  // namespace

bool Stable(char32_t c) {
  if (c < 0x300) return true;
  if (c >= 0x2010 && c <= 0x2027) return true;  // dashes, quotes, ellipsis
  if (c >= 0x3000 && c <= 0x3029) return true;  // CJK punctuation, up to the tone marks
  if (c >= 0x3030 && c <= 0x3098) return true;  // to the kana voicing marks
  if (c >= 0x309B && c <= 0x9FFF) return true;  // kana, CJK ideographs
  return c >= 0xFF01 && c <= 0xFF5E;            // full-width forms
}

void Normalise(std::vector<Textchar>& chars) {
  const std::size_t n = chars.size();
  const auto settled = [&](std::size_t k) { return chars[k].c >= notutf8 || Stable(chars[k].c); };
  std::size_t j = 0;
  while (j < n && settled(j)) ++j;
  if (j == n) return;
  std::vector<Textchar> out;
  out.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    // Stable characters go as they are, but for the one before a character that is not: it
    // may compose with what follows it.
    while (j < n && settled(j)) ++j;
    if (j == n) {
      out.insert(out.end(), chars.begin() + i, chars.end());
      break;
    }
    const std::size_t start = j > i && chars[j - 1].c < notutf8 ? j - 1 : j;
    out.insert(out.end(), chars.begin() + i, chars.begin() + start);
    std::size_t end = j + 1;
    while (end < n && !settled(end)) ++end;
    Compose(chars, start, end, out);
    i = j = end;
  }
  chars.swap(out);
}
