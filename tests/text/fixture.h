#pragma once
// A character map and a font set made in memory, for the encoder's tests and fuzz target:
// printable ASCII and the tone-marked pinyin vowels in the pinyin font, 8 pixels wide; CJK
// marks in the punctuation font and 啊, 阿 and 200 hanzi from 一 on in slot 1, 16 pixels wide
// with a bearing of 1.
#include "fonts/exits.h"
#include "fonts/font.h"
#include "fonts/fontset.h"
#include "text/charmap.h"

inline Charmap Fixturemap() {
  Charmap map;
  const auto add = [&](char32_t c, GlyphCode code) {
    map.code.emplace(c, code);
    map.character.emplace(code, c);
  };
  for (char32_t c = 0x20; c <= 0x7E; ++c) add(c, static_cast<GlyphCode>(0x8000 | c));
  const char32_t pinyin[] = {U'ā', U'á', U'ǎ', U'à', U'ü', U'ǖ', U'ǘ', U'ǚ', U'ǜ'};
  for (int k = 0; k < 9; ++k) add(pinyin[k], static_cast<GlyphCode>(0x80A0 + k));
  const char32_t marks[] = {U'、', U'。', U'，', U'《', U'》', U'“', U'”', U'（', U'）', U'\u3000'};
  for (int k = 0; k < 10; ++k) add(marks[k], static_cast<GlyphCode>(0x0001 + k));
  add(U'啊', 0x0101);
  add(U'阿', 0x0102);
  for (int k = 0; k < 200; ++k) add(U'一' + k, static_cast<GlyphCode>(0x0103 + k));
  return map;
}

struct Fixturefonts {
  FontSet set{};
  Fixturefonts() {
    set.pinyin = Newfont(8, 16, 255);
    for (int k = 0; k < 2; ++k) {
      set.table[k] = Newfont(16, 16, 255);
      set.table[k]->bearing = 1;
    }
  }
  ~Fixturefonts() {
    Freefont(set.pinyin);
    for (Font* f : set.table) Freefont(f);
  }
  Fixturefonts(const Fixturefonts&) = delete;
  Fixturefonts& operator=(const Fixturefonts&) = delete;
};
