// The FreeType side of the source fonts: face, size and charmap chosen one after another, then
// each wanted glyph rendered monochrome and turned into a Sourceglyph.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_FONT_FORMATS_H

#include <algorithm>

#include "fontsrc/legacy.h"
#include "fontsrc/sourcefont.h"
#include "text/utf8.h"

namespace {

struct Freetype {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  Decoder decoder;  // no descriptor: the charmap's codes are Unicode
  ~Freetype() {
    Freedecoder(decoder);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// FreeType's own texts for its error codes.
struct Fterrortext {
  FT_Error code;
  const char* text;
};

#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
constexpr Fterrortext fterrors[] =
#include FT_ERRORS_H

std::string Fterror(FT_Error e) {
  for (const Fterrortext& t : fterrors)
    if (t.text && t.code == e) return t.text;
  return "FreeType error " + std::to_string(e);
}

uint32_t Get32(std::string_view b, std::size_t at) {
  if (at > b.size() || b.size() - at < 4) return 0;
  const auto u = [&](std::size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + k])); };
  return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

// The formats FreeType knows by their first bytes: a file that begins so and does not open is
// a damaged one, not some other file.
bool Sfnt(std::string_view b) {
  return b.starts_with(std::string_view("\0\1\0\0", 4)) || b.starts_with("OTTO") ||
         b.starts_with("true") || b.starts_with("typ1") || b.starts_with("ttcf");
}
bool Knownformat(std::string_view b) {
  return Sfnt(b) || b.starts_with("\1fcp") || b.starts_with("STARTFONT");
}

// Every table of the face's directory within the file. FreeType takes a table that reaches
// past the end as absent and goes on: a font cut short, its bitmaps or outlines gone, then
// renders every glyph blank.
bool Checktables(std::string_view b, int face, const std::string& path, std::string& error) {
  const auto cut = [&](const std::string& what) {
    error = path + ": damaged or cut short: " + what + " reaches past the end of the file";
    return false;
  };
  std::size_t dir = 0;
  if (b.starts_with("ttcf")) {
    if (Get32(b, 8) <= static_cast<uint32_t>(face) || b.size() < 16 + 4 * static_cast<std::size_t>(face))
      return cut("its list of faces");
    dir = Get32(b, 12 + 4 * static_cast<std::size_t>(face));
  }
  if (dir > b.size() || b.size() - dir < 12) return cut("its table directory");
  const std::size_t tables = Get32(b, dir + 4) >> 16;
  if ((b.size() - dir - 12) / 16 < tables) return cut("its table directory");
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = dir + 12 + 16 * i;
    const uint64_t end = uint64_t{Get32(b, record + 8)} + Get32(b, record + 12);
    if (end <= b.size()) continue;
    std::string tag;
    for (char c : b.substr(record, 4)) tag += c >= 0x20 && c < 0x7F ? c : '?';
    return cut("its " + tag + " table");
  }
  return true;
}

bool Openface(Freetype& ft, std::string_view bytes, const Sourceoptions& options,
              const std::string& path, std::string& error) {
  if (FT_Init_FreeType(&ft.library)) {
    error = "FreeType cannot start";
    return false;
  }
  const auto data = reinterpret_cast<const FT_Byte*>(bytes.data());
  const auto size = static_cast<FT_Long>(bytes.size());
  if (bytes.empty()) {
    error = path + ": is empty, not a font file";
    return false;
  }
  if (const FT_Error e = FT_New_Memory_Face(ft.library, data, size, 0, &ft.face)) {
    // Only a driver that knew the format says more than that the bytes ran out under it.
    const bool unknown = e == FT_Err_Unknown_File_Format || e == FT_Err_Invalid_Stream_Operation ||
                         e == FT_Err_Invalid_Stream_Read || e == FT_Err_Invalid_Stream_Seek;
    error = path + (unknown && !Knownformat(bytes)
                        ? ": not a font file (neither .hex nor a format FreeType reads: BDF, "
                          "PCF, TrueType, OpenType)"
                    : unknown ? ": damaged or cut short: " + Fterror(e)
                              : ": a damaged font: " + Fterror(e));
    return false;
  }
  if (options.face == 0) return !Sfnt(bytes) || Checktables(bytes, 0, path, error);
  const FT_Long faces = ft.face->num_faces;
  FT_Done_Face(ft.face);
  ft.face = nullptr;
  if (options.face >= faces) {
    error = path + ": has " + std::to_string(faces) + " faces; --face " +
            std::to_string(options.face) + " is not one of them";
    return false;
  }
  if (const FT_Error e = FT_New_Memory_Face(ft.library, data, size, options.face, &ft.face)) {
    error = path + ": face " + std::to_string(options.face) + ": " + Fterror(e);
    return false;
  }
  return !Sfnt(bytes) || Checktables(bytes, options.face, path, error);
}

// An outline font at the size asked for (FreeType takes the font's own bitmaps where it has a
// strike of that size); a bitmap font at its strike nearest to it.
bool Choosesize(Freetype& ft, const Sourceoptions& options, const std::string& path, Sourcefont& font,
                std::string& error) {
  FT_Face face = ft.face;
  FT_Error e = 0;
  const bool points = options.points10 > 0 && options.xdpi > 0 && options.ydpi > 0;
  // The em down in pixels, for a strike and for the message.
  const int wanted = points ? (options.points10 * options.ydpi + 360) / 720 : options.size;
  int& size = font.size;
  size = wanted;
  if (FT_IS_SCALABLE(face)) {
    font.outline = true;
    e = points ? FT_Set_Char_Size(face, 0, options.points10 * 64 / 10,
                                  static_cast<FT_UInt>(options.xdpi), static_cast<FT_UInt>(options.ydpi))
               : FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(options.size));
  } else if (face->num_fixed_sizes > 0) {
    int best = 0;
    const auto off = [&](int i) { return std::abs(face->available_sizes[i].height - wanted); };
    for (int i = 1; i < face->num_fixed_sizes; ++i)
      if (off(i) < off(best)) best = i;
    e = FT_Select_Size(face, best);
    size = face->available_sizes[best].height;
  } else {
    error = path + ": the font has neither outlines nor bitmap strikes";
    return false;
  }
  if (e) error = path + ": cannot set size " + std::to_string(wanted) + ": " + Fterror(e);
  return e == 0;
}

struct Legacycmap {
  FT_Encoding encoding;
  const char* charset;
};

// TrueType charmaps of the East Asian code pages, as iconv names them.
constexpr Legacycmap legacycmaps[] = {
    {FT_ENCODING_PRC, "GBK"},          {FT_ENCODING_BIG5, "BIG5"},
    {FT_ENCODING_SJIS, "SHIFT_JIS"},   {FT_ENCODING_WANSUNG, "CP949"},
    {FT_ENCODING_JOHAB, "JOHAB"},      {FT_ENCODING_APPLE_ROMAN, "MACINTOSH"},
};

bool Opendecoder(Freetype& ft, const std::string& charset, uint32_t add, const std::string& path,
                 std::string& error) {
  if (Newdecoder(charset, add, ft.decoder)) return true;
  error = path + ": the font's codes are " + charset + ", which the C library cannot convert";
  return false;
}

bool Bitmapformat(FT_Face face) {
  const std::string format = FT_Get_Font_Format(face) ? FT_Get_Font_Format(face) : "";
  return format == "BDF" || format == "PCF";
}

// A BDF or PCF font says its encoding in its properties, and one that does not is taken to be
// in Unicode; others by their charmaps: Unicode where there is one, else a legacy charmap
// converted.
bool Choosecharmap(Freetype& ft, const std::string& path, std::string& error) {
  FT_Face face = ft.face;
  if (Bitmapformat(face)) {
    if (!face->charmap && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    if (!face->charmap) {
      error = path + ": the font has no charmap";
      return false;
    }
    const char *encoding = nullptr, *registry = nullptr;
    std::string charset;
    uint32_t add = 0;
    if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) != 0 || !registry ||
        !Xcharset(registry, encoding ? encoding : "", charset, add))
      return true;
    // FreeType reads a Latin-1 font's codes as Unicode already.
    if (face->charmap->encoding == FT_ENCODING_UNICODE && charset == "ISO-8859-1") return true;
    return Opendecoder(ft, charset, add, path, error);
  }
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) return true;
  for (const Legacycmap& l : legacycmaps)
    if (FT_Select_Charmap(face, l.encoding) == 0) return Opendecoder(ft, l.charset, 0, path, error);
  error = path + ": the font has no charmap that says which characters its glyphs are";
  return false;
}

std::string Glyphname(const std::string& path, char32_t c) { return path + ": " + Describe(c); }

// Checks the rendered glyph's sizes against the line's limits before any allocation.
bool Checkglyph(const FT_GlyphSlot slot, int advance, const std::string& name,
                const Linegeometry& line, std::string& error) {
  const int maxabove = Roomabove(line), maxbelow = Roombelow(line);
  const FT_Bitmap& b = slot->bitmap;
  const long rows = b.rows, width = b.width, left = slot->bitmap_left, top = slot->bitmap_top;
  const long minpitch = b.pixel_mode == FT_PIXEL_MODE_MONO ? (width + 7) / 8 : width;
  if (b.pixel_mode != FT_PIXEL_MODE_MONO && b.pixel_mode != FT_PIXEL_MODE_GRAY) {
    error = name + ": the glyph is not a one-bit or grey bitmap";
    return false;
  }
  if (rows > 0 && std::abs(static_cast<long>(b.pitch)) < minpitch) {
    error = name + ": the glyph's bitmap rows are shorter than its width";
    return false;
  }
  const long x0 = std::min(0L, left), x1 = std::max<long>(advance, left + width);
  if (width > maxglyphwidth || x1 - x0 > maxglyphwidth) {
    error = name + " is " + std::to_string(std::max(x1 - x0, width)) +
            " pixels wide; a glyph may be at most 127";
    return false;
  }
  const long above = rows ? std::max(0L, top) : 0, below = rows ? std::max(0L, rows - top) : 0;
  if (above > maxabove || below > maxbelow || rows > maxabove + maxbelow) {
    error = name + " has " + std::to_string(above) + " rows above the baseline and " +
            std::to_string(below) + " below; the line has room for " + std::to_string(maxabove) +
            " above and " + std::to_string(maxbelow) + " below";
    return false;
  }
  return true;
}

// The spaces, joiners and format characters past Latin-1, whose glyphs are blank by design.
bool Space(char32_t c) {
  return c == 0x1680 || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
         (c >= 0x205F && c <= 0x206F) || c == 0xFEFF;
}

bool Inked(const FT_Bitmap& b, int x, int y) {
  const unsigned char* row = b.buffer + static_cast<long>(y) * b.pitch;
  if (b.pitch < 0) row = b.buffer + static_cast<long>(b.rows - 1 - y) * -b.pitch;
  if (b.pixel_mode == FT_PIXEL_MODE_MONO) return row[x / 8] >> (7 - x % 8) & 1;
  return row[x] >= 128;
}

// The rendered glyph as a cell from the pen (or its leftmost ink) to its advance (or its
// rightmost ink), from its top ink row (or the baseline) to its bottom ink row.
Sourceglyph Cell(const FT_GlyphSlot slot, int advance) {
  const FT_Bitmap& b = slot->bitmap;
  const int rows = static_cast<int>(b.rows), width = static_cast<int>(b.width);
  const int left = slot->bitmap_left, top = slot->bitmap_top;
  const int x0 = std::min(0, left);
  Sourceglyph g;
  g.width = std::max(advance, left + width) - x0;
  g.above = rows ? std::max(0, top) : 0;
  g.below = rows ? std::max(0, rows - top) : 0;
  const int stride = (g.width + 7) / 8;
  g.bits.assign(static_cast<std::size_t>(stride) * (g.above + g.below), 0);
  for (int y = 0; y < rows; ++y) {
    const int row = g.above - top + y;
    for (int x = 0; x < width; ++x) {
      if (!Inked(b, x, y)) continue;
      const int col = left + x - x0;
      g.bits[static_cast<std::size_t>(row) * stride + col / 8] |= static_cast<uint8_t>(0x80 >> col % 8);
    }
  }
  return g;
}

bool Convert(Freetype& ft, FT_UInt index, char32_t c, const std::string& path,
             const Linegeometry& line, Sourcefont& font, std::string& error) {
  const std::string name = Glyphname(path, c);
  // Monochrome hinting of CJK outlines that carry no hints for it drops and doubles strokes
  // (共 loses its top bar at 16 pixels); light hinting rendered grey and cut at half keeps
  // every stroke. A bitmap strike comes out as it is.
  if (const FT_Error e = FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) {
    error = name + ": FreeType cannot load its glyph: " + Fterror(e);
    return false;
  }
  const FT_GlyphSlot slot = ft.face->glyph;
  // A negative advance (a PCF's; FreeType's BDF reader makes it 0) is none: the cell spans
  // the ink from the pen, in every format alike.
  const long advance = std::max(0L, static_cast<long>((slot->advance.x + 32) >> 6));
  if (advance > maxglyphwidth) {
    error = name + " is " + std::to_string(advance) + " pixels wide; a glyph may be at most 127";
    return false;
  }
  if (!Checkglyph(slot, static_cast<int>(advance), name, line, error)) return false;
  font.glyphs.emplace(c, Cell(slot, static_cast<int>(advance)));
  return true;
}

}  // namespace

bool Readfreetype(std::string_view bytes, const Sourceoptions& options, Sourcefont& font,
                  std::string& error) {
  Freetype ft;
  const std::string& path = font.path;
  if (!Openface(ft, bytes, options, path, error) || !Choosesize(ft, options, path, font, error) ||
      !Choosecharmap(ft, path, error))
    return false;
  FT_UInt index = 0;
  long shown = 0, inked = 0;
  for (FT_ULong code = FT_Get_First_Char(ft.face, &index); index != 0;
       code = FT_Get_Next_Char(ft.face, code, &index)) {
    const char32_t c = ft.decoder.cd ? Tounicode(ft.decoder, static_cast<uint32_t>(code))
                                     : static_cast<char32_t>(code);
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || font.glyphs.count(c)) continue;
    if (options.wanted && !options.wanted->count(c)) continue;
    if (!Convert(ft, index, c, path, options.line, font, error)) return false;
    const Sourceglyph& g = font.glyphs.at(c);
    if (Visible(c) && !Space(c)) ++shown, inked += std::any_of(g.bits.begin(), g.bits.end(), [](uint8_t b) { return b != 0; });
  }
  // A font whose every glyph is blank, where glyphs were read that should show, is damaged
  // past what its tables tell: a set of it would print nothing.
  if (shown > 0 && inked == 0) {
    error = path + ": damaged or cut short: every glyph of it renders blank";
    return false;
  }
  return true;
}
