#pragma once
// A font set for documents, built in memory and ready to print them with (text/textprint.h):
// exactly ASCII, the pinyin letters and the characters the documents use (fontsrc/buildset.h,
// --for), in the look of a set: from the source font, size and face its character map names.
//
// A character that font lacks comes from the fallback fonts, the first that has it, read at
// the same size: by default unifont for plane 0 and unifont_upper for plane 1, where they are
// installed, then those the caller adds. A character no font has is drawn as the replacement
// box, a hollow rectangle that is the set's encoding's replacement code; the box stands for no
// character a document may hold.
#include <string>
#include <vector>

#include "text/textprint.h"

// unifont.hex and unifont_upper.otf, those of them that are installed.
std::vector<std::string> Defaultfallbacks();

struct Documentset {
  Textset* set = nullptr;          // Freetextset frees it
  std::vector<std::string> fonts;  // the fonts its glyphs came from, in the order looked in
  std::string gone;  // "SOURCE: REASON" when look's source font could not be opened
};

// Builds the set for documents (UTF-8 files, read by path) from look's source font (at its
// size and face), then the fallbacks in order; without a source in look, from the first
// fallback at 16 pixels. A source that cannot be opened any more (a font removed or moved
// since the set was made, unifont uninstalled under the default set) is passed over as if
// look named none, and said in gone: the documents still print from the fallbacks. False with
// a message naming the file at fault: a fallback that cannot be read, a damaged source, a
// document, documents that use more characters than the fonts hold, or no font at all.
bool Newdocumentset(const Setidentity& look, const std::vector<std::string>& fallbacks,
                    const std::vector<std::string>& documents, Documentset& out,
                    std::string& error);
