#include "text/textprint.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "paths.h"
#include "text/fontset.h"

namespace {

void Setfonts(Textset& set) {
  Setencoding(set.encoding, set.map);
  Measurewith(set.encoding.wrapping, &set.fonts);
  set.encoding.pagebreaks = true;
}

}  // namespace

Textset* Newtextset(const std::string& dir, std::string& error) {
  auto* set = new Textset;
  const std::string map = (std::filesystem::path(dir) / mapfile).string();
  if (!Readmap(map, set->map, error) || !Matchset(set->map, map, dir, error) ||
      !Loadset(dir, set->fonts, error)) {
    delete set;
    return nullptr;
  }
  Setfonts(*set);
  return set;
}

Textset* Newtextset(const FontSet& fonts, Charmap map) {
  auto* set = new Textset{fonts, std::move(map), {}};
  Setfonts(*set);
  return set;
}

void Freetextset(Textset* set) {
  if (!set) return;
  Freeset(set->fonts);
  delete set;
}

std::vector<std::string> Installedfonts() {
  std::vector<std::string> places;
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) places.push_back((self.parent_path() / fontsfrombin).lexically_normal().string());
  if (places.empty() || places[0] != installedfonts) places.push_back(installedfonts);
  return places;
}

std::string Fontdirectory(const std::string& named, const char* environment,
                          const std::vector<std::string>& installed) {
  if (!named.empty()) return named;
  if (environment && *environment) return environment;
  std::error_code ec;
  for (const std::string& dir : installed)
    if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / mapfile, ec)) return dir;
  if (std::filesystem::exists(mapfile, ec)) return ".";
  return "";
}

std::string Noset(const std::vector<std::string>& installed, const std::string& option) {
  std::string text = "no font set found (no " + std::string(mapfile) + ") in";
  for (const std::string& dir : installed) text += " " + dir + ",";
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  text += " nor in the current directory" + (ec ? "" : " " + here.string()) +
          "; name one with " + option + " or GLYPHPRINT_FONTS=DIR, or run in its directory "
          "(glyphfont build FONT DIR makes one)";
  return text;
}

std::string Finerset(const std::string& dir, const Printerkind& kind) {
  return dir + "/" + Dpiname(kind.xdpi, kind.ydpi) + "dpi";
}

Setidentity Lookof(const std::string& dir) {
  Charmap map;
  std::string unread;
  if (dir.empty() || !Readmap(dir + "/" + mapfile, map, unread)) return {};
  return map.identity;
}

std::string Setdirectory(const std::string& dir, const Printerkind& kind) {
  if (dir.empty() || Fixedline(kind) || Unfit(Lookof(dir), kind).empty()) return dir;
  const std::string finer = Finerset(dir, kind);
  std::error_code ec;
  return std::filesystem::exists(finer + "/" + mapfile, ec) ? finer : dir;
}

std::string Unfit(const Setidentity& set, const Printerkind& kind) {
  const auto dpi = [](int x, int y) { return Dpiname(x, y) + " dpi"; };
  const bool made = set.xdpi > 0;
  if (made && (set.xdpi != kind.xdpi || set.ydpi != kind.ydpi)) {
    // The print utility's kinds both print the 75-dpi line.
    if (!(Fixedline(kind) && set.xdpi == 75 && set.ydpi == 75))
      return "the font set is made for " + dpi(set.xdpi, set.ydpi) + ", not the printer's " +
             dpi(kind.xdpi, kind.ydpi);
  }
  const int pixels = (set.size > 0 ? set.size : 16) * set.magnify;
  if (Fixedline(kind) && Scaleof(set) > 1)
    return "the font set's glyphs are " + std::to_string(pixels) +
           " pixels, for a finer printer than this one's 75-dpi line (16 pixels at the most)";
  if (!Fixedline(kind) && !made && Scaleof(set) == 1)
    return "the font set's glyphs are " + std::to_string(pixels) +
           " pixels, for the 75-dpi line, not the printer's " + dpi(kind.xdpi, kind.ydpi);
  return "";
}

Jobpage Pagefor(const Textset& set, const Printerkind& kind, const Papersize& paper) {
  if (Fixedline(kind)) return Fixedpage(kind);
  const Em em = Setem(set.map.identity);
  if (set.map.identity.points10 <= 0) return Sizedpage(kind, paper, em.x64, em.y64);
  // The rows the fonts take above the baseline and from it down, the most of each.
  int above = 0, below = 0;
  for (int k = 0; k < setsize; ++k)
    if (const Font* f = Fontat(set.fonts, k)) {
      above = std::max<int>(above, f->ascent);
      below = std::max(below, f->height - f->ascent);
    }
  return Sizedpage(kind, paper, em.x64, em.y64, above + below, above);
}

int16_t Printtext(const Textset& set, const Textprinter& printer, std::FILE* text, std::FILE* out,
                  const std::atomic<int>* stop, int& readerror, long* pages) {
  const Jobpage page = printer.page.line.height ? printer.page : Fixedpage(*printer.kind);
  // A copy for the job's width; the set stays as it is for the other jobs reading it.
  Encoding encoding = set.encoding;
  encoding.wrapping.line = page.line;
  encoding.wrapping.lastcolumn = static_cast<int16_t>(page.textwidth - 1);
  Encoder e;
  Openencoder(e, text);
  std::array<GlyphCode, codelinesize> buffer{};
  Codeline line;
  const Linesource source = [&](Jobline& job) -> int16_t {
    switch (Nextline(encoding, e, line)) {
      case Next::end:
        return statuseof;
      case Next::failed:
        readerror = e.in.error;
        return statuserror;
      case Next::line:
        break;
    }
    std::copy(line.codes.begin(), line.codes.end(), buffer.begin());
    buffer[line.codes.size()] = 0;
    job.codes = buffer.data();
    job.newpage = line.newpage;
    return statusok;
  };
  Printjob job;
  job.kind = printer.kind;
  job.page = page;
  job.packing = printer.packing;
  job.fonts = &set.fonts;
  job.out = out;
  job.stop = stop;
  job.threads = Linethreads();
  const int16_t status = Printsource(job, source);
  if (pages) *pages = job.pages;
  return status;
}
