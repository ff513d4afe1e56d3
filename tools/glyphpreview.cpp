// glyphpreview: the sheets a printer would put out for a printer stream, as PNG files and a PDF.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/options.h"
#include "base/outfile.h"
#include "preview/pageout.h"
#include "preview/preview.h"

namespace {

constexpr size_t maxinput = size_t{1} << 30;

struct Options {
  std::string kind, png, pdf, input;
  const Paper* paper = nullptr;
  long maxpages = 1000, pins = 0;
};

std::vector<Option> Table(Options& o) {
  static const std::string paperhelp =
      "the paper loaded: " + Papernames() + " (letter); a laser stream may select its own";
  return {
      {"--kind", "laser|dots", "the stream's kind, when its first command does not tell it",
       [&](const char* v) {
         o.kind = v;
         return o.kind == "laser" || o.kind == "dots" ? std::string() : "is laser or dots";
       }},
      // An empty name would stand for none given: --pdf '' wrote nothing and said nothing.
      {"--png", "PREFIX", "write PREFIX-1.png, PREFIX-2.png ... one a sheet (- standard output)",
       [&](const char* v) {
         return (o.png = v).empty() ? "is a file name prefix, or - for standard output" : std::string();
       }},
      {"--pdf", "FILE", "write one PDF of the sheets at their true size (- standard output)",
       [&](const char* v) {
         return (o.pdf = v).empty() ? "is a file name, or - for standard output" : std::string();
       }},
      {"--paper", "NAME", paperhelp.c_str(),
       [&](const char* v) {
         o.paper = Findpaper(v);
         return o.paper ? std::string() : "is one of " + Papernames();
       }},
      {"--pins", "9|24", "the dot-matrix printer's pins (told by the stream's graphics)",
       [&](const char* v) {
         const std::string why = Takenumber(v, 9, 24, o.pins);
         return !why.empty() || o.pins == 9 || o.pins == 24 ? why : "is 9 or 24";
       }},
      {"--max-pages", "N", "render at most N sheets (1000)",
       [&](const char* v) { return Takenumber(v, 1, 1000000, o.maxpages); }},
  };
}

std::string Usage(const std::vector<Option>& table) {
  return "usage: glyphpreview [OPTION...] [STREAM]\n"
         "Renders a printer stream (the file STREAM, or standard input when it is - or absent),\n"
         "PCL raster for laser printers or ESC/P for 9-pin and 24-pin dot-matrix printers (and\n"
         "ESC/P2 raster graphics), onto the sheets the printer would put out. Without --png and\n"
         "--pdf the prefix is STREAM without its extension (\"page\" for standard input). Sheets\n"
         "are 300 dpi for laser streams (600 when they use 200 or 600 dpi rasters); dot-matrix\n"
         "sheets are 360 dpi across (720 when the stream uses 80, 144, 240 or 720 dots an inch,\n"
         "1440 for passes 1/1440 in apart) and 360 down (720 or 1080 when it places dots at\n"
         "1/720 or 1/216 in), so that every dot and every feed is whole pixels.\n"
         "A damaged stream renders up to the damage, on a sheet marked as damaged, and exits 1.\n" +
         Optionhelp(table);
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "glyphpreview: %s\n", text.c_str());
  return 1;
}

// Reads all of f, at most maxinput bytes; false on a read error or a larger input.
bool Slurp(std::FILE* f, std::vector<uint8_t>& bytes, std::string& error) {
  uint8_t buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (bytes.size() + n > maxinput) return error = "the stream is larger than 1 GiB", false;
    bytes.insert(bytes.end(), buf, buf + n);
  }
  if (std::ferror(f)) return error = std::string("read error: ") + std::strerror(errno), false;
  return true;
}

// The stream's file, kept open until the sheets are written so that no output can replace it.
std::FILE* Openinput(const std::string& name, std::string& error) {
  if (name == "-") return stdin;
  std::FILE* in = std::fopen(name.c_str(), "rb");
  if (!in) error = "cannot open " + name + ": " + std::strerror(errno);
  return in;
}

// An output that is the stream itself would destroy it.
std::string Refuseinput(const std::string& out, const Options& o, std::FILE* in) {
  if (!Samefile(out, in)) return {};
  return "the output " + (out == "-" ? std::string("standard output") : out) +
         " is also the stream " + o.input + "; name another output";
}

// Writes each sheet as the options ask; the PDF is kept only when it has a page.
int Render(const Options& o, std::FILE* in, const std::vector<uint8_t>& bytes,
           const Previewsettings& settings) {
  std::string error = o.pdf.empty() ? std::string() : Refuseinput(o.pdf, o, in);
  if (error.empty() && o.png == "-") error = Refuseinput(o.png, o, in);
  if (!error.empty()) return Fail(error);
  Pdf* pdf = nullptr;
  if (!o.pdf.empty() && !(pdf = Openpdf(o.pdf, error))) return Fail(error);
  const Preview result =
      Previewstream(bytes, settings, [&](const Page& page, int number) {
        if (!o.png.empty()) {
          const std::string name = o.png == "-" ? o.png : o.png + "-" + std::to_string(number) + ".png";
          std::string err = Refuseinput(name, o, in);
          if (err.empty()) err = Writepagepng(page, name);
          if (!err.empty()) return err;
        }
        return pdf ? Addpdfpage(pdf, page) : std::string();
      });
  if (pdf) {
    const std::string err = Closepdf(pdf, result.pages > 0);
    if (!err.empty() && result.error.empty()) return Fail(err);
  }
  if (!result.warning.empty()) std::fprintf(stderr, "glyphpreview: warning: %s\n", result.warning.c_str());
  if (!result.error.empty()) return Fail(result.error);
  if (result.pages == 0) return Fail("the stream puts nothing on paper");
  return 0;
}

// The stream read whole, its kind found and its sheets written.
int Show(const Options& o, std::FILE* in, const std::vector<uint8_t>& bytes) {
  std::string error;
  Streamkind kind = o.kind == "dots" ? Streamkind::dots : Streamkind::laser;
  // An empty stream gets its own error from the renderer.
  if (o.kind.empty() && !bytes.empty() && !Detectkind(bytes, kind, error))
    return Fail(error + "; name the kind with --kind laser or --kind dots");
  return Render(o, in, bytes,
                Previewsettings{.kind = kind,
                                .paper = o.paper,
                                .pins = static_cast<int>(o.pins),
                                .maxpages = static_cast<int>(o.maxpages)});
}

int Run(Options& o) {
  if (o.input.empty()) o.input = "-";
  if (o.png.empty() && o.pdf.empty())
    o.png = o.input == "-" ? "page" : std::filesystem::path(o.input).replace_extension().string();
  std::vector<uint8_t> bytes;
  std::string error;
  std::FILE* in = Openinput(o.input, error);
  if (!in) return Fail(error);
  const int status = Slurp(in, bytes, error) ? Show(o, in, bytes) : Fail(error);
  if (in != stdin) std::fclose(in);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  const std::vector<Option> table = Table(o);
  std::vector<std::string> operands;
  const int started = Startmain("glyphpreview", table, Usage(table), argc, argv, 1, operands);
  if (started >= 0) return started;
  if (operands.size() > 1) {
    std::fprintf(stderr, "glyphpreview: one stream at a time\n%s", Usage(table).c_str());
    return 2;
  }
  if (!operands.empty()) o.input = operands[0];
  const int status = Run(o);
  // Sheets written to standard output must all have arrived; a writer that failed said so.
  if (status == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout)))
    return Fail(std::string("cannot write standard output: ") + std::strerror(errno));
  return status;
}
