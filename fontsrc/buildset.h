#pragma once
// Font sets built from a source font: the 23 fonts and the character map of a set, in memory
// or written into a directory.
//
// No glyph ever reaches into its neighbour. Every font has bearing 0, so a glyph's plain copy
// covers exactly its own advance, and each glyph's cell carries the blank columns that part it
// from its neighbours: at least gap / 2 on its left and the rest of the gap on its right, added
// where the source glyph's ink comes closer to its edges. That holds for every pair of fonts
// and after a tab, which only moves the pen right. The gap is chosen for each source font as
// the blank columns its own letters and digits have between their ink, so that Chinese
// characters read as evenly as the Latin text beside them.
//
// The pinyin font (codes 0x80xx) holds printable ASCII at its own glyph (A = 0x8041); pinyin
// letters, marks and signs, then symbols, from glyph 0xA0 on (then 0x80 to 0x9F, 0x01 to 0x08,
// 0x0B to 0x1F, 0x7F), leaving glyphs 9, 10 and 0xFF to the tab, the line end and the reserved
// code. The punctuation font (slot 0) holds the CJK and full-width punctuation and the rest of
// GB2312 row 1, then symbols. The numbered fonts (slots 1 to 21) hold the hanzi in GB2312
// order (or the list's or documents' characters in theirs), then the symbols with no room
// elsewhere; their overflow goes to the free glyphs of the other two fonts. No font uses glyph
// 0. A character the source font lacks takes no place. All fonts share one height and
// ascent: the tallest glyph's, on the line window's baseline; a set whose glyphs the line of
// its em cannot hold is refused.
#include <string>
#include <vector>

#include "fonts/fontset.h"
#include "fontsrc/charlists.h"
#include "fontsrc/sourcefont.h"
#include "text/charmap.h"
#include "text/fontset.h"

struct Buildoptions {
  int size = 16;  // pixels, for an outline font; the strike nearest it of a bitmap font
  int face = 0;   // of a collection
  int gap = -1;   // blank columns between two characters; -1: the source font's own
  Charsource chars;
  // Each source glyph drawn magnify times as large, dot for dot (a bitmap font for a finer
  // printer); the gap grows with it.
  int magnify = 1;
  // The size in tenths of a point at the printer resolution, in place of size: an outline
  // font rendered so (10.5 pt at 300 dpi is an em of 43.75 dots), a bitmap font at its strike
  // nearest that em drawn as large as fits it (Magnifyfor); not with magnify.
  int points10 = 0;
  // The printer resolution the set is made for (recorded in its map); 0 for a set in pixels.
  int xdpi = 0, ydpi = 0;
};

// The identity the options ask for (source and characters aside): what sets the set's em.
Setidentity Askedlook(const Buildoptions& options);
// The times a source font read for options is drawn as large: --magnify; for a bitmap font
// in a set sized in points, the whole times that come closest to the em without passing it
// (unifont's 16 pixels twice at 10.5 pt and 300 dpi, an em of 44), so that its glyphs stand
// among outlines of that size.
int Magnifyfor(const Sourcefont& font, const Buildoptions& options);
// The line a set is drawn in, as wide as it comes (base/layout.h: the line of its em).
Linegeometry Setline(const Setidentity& look);

struct Builtset {
  FontSet fonts{};                // as glyphprint loads them
  std::vector<Mapentry> entries;  // in code order
  std::vector<char32_t> missing;  // wanted characters the source font lacks, in order
  std::vector<char32_t> leftout;  // characters with no room left for them
  int height = 0, ascent = 0, gap = 0;
  Setidentity identity;  // source, size and characters; the digest is the written files'
  std::string note;  // a remark for the terminal, such as a missing frequency list
};

// Builds the set in memory from the source font file. False with a message naming the file
// at fault, and nothing allocated; also when documents use more characters than fit.
bool Newbuiltset(const std::string& source, const Buildoptions& options, Builtset& set,
                 std::string& error);
// The same from a source font read already (with the glyphs of several fonts, say) and the
// characters wanted of it (options.chars is not read again).
bool Newbuiltset(const Sourcefont& font, const Wanted& wanted, const Buildoptions& options,
                 Builtset& set, std::string& error);
void Freebuiltset(Builtset& set);

// Writes the 23 font files and the character map into outdir, all of them or none: they are
// written into a temporary directory first, checked, and then moved into place. False with a
// message naming the file that failed.
bool Writeset(const Builtset& set, const std::string& outdir, std::string& error);

// glyphfont build: Newbuiltset, Writeset, and a summary on standard output, the wanted
// characters the source lacks listed in missingfile (unless empty) and the first few on the
// terminal; a missingfile that is the source font or a character source (links followed) is
// refused before anything is read or written. Returns the exit status.
int Buildset(const std::string& source, const std::string& outdir, const Buildoptions& options,
             const std::string& missingfile);
