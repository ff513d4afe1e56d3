// glyphpreview: the sheets a printer would put out for a printer stream, as PNG files and a PDF.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "preview/pageout.h"
#include "preview/preview.h"

namespace {

constexpr size_t maxinput = size_t{1} << 30;

constexpr const char* usage =
    "usage: glyphpreview [--kind laser|dots] [--png PREFIX] [--pdf FILE] [--max-pages N] "
    "[STREAM]\n"
    "Renders a printer stream (the file STREAM, or standard input) onto letter-size sheets:\n"
    "PREFIX-1.png, PREFIX-2.png ... one per sheet, and with --pdf one PDF of them. Without\n"
    "--png and --pdf the prefix is STREAM without its extension (\"page\" for standard input).\n"
    "The kind is told by the stream's first command unless --kind names it; at most N sheets\n"
    "(1000) are rendered.\n";

struct Options {
  std::string kind, png, pdf, input;
  int maxpages = 1000;
};

int Usage(const char* why) {
  if (why) std::fprintf(stderr, "glyphpreview: %s\n", why);
  std::fputs(usage, stderr);
  return 2;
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

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool valued = a == "--kind" || a == "--png" || a == "--pdf" || a == "--max-pages";
    if (valued && i + 1 == argc) return Usage((a + " needs a value").c_str());
    if (a == "--kind") {
      o.kind = argv[++i];
      if (o.kind != "laser" && o.kind != "dots") return Usage("--kind is laser or dots");
    } else if (a == "--png") {
      o.png = argv[++i];
    } else if (a == "--pdf") {
      o.pdf = argv[++i];
    } else if (a == "--max-pages") {
      char* end;
      const long n = std::strtol(argv[++i], &end, 10);
      if (*end || n < 1 || n > 1000000) return Usage("--max-pages takes a number from 1");
      o.maxpages = static_cast<int>(n);
    } else if (a == "-h" || a == "--help") {
      return std::fputs(usage, stdout), 0;
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage(("unknown option " + a).c_str());
    } else if (!o.input.empty()) {
      return Usage("one stream at a time");
    } else {
      o.input = a;
    }
  }
  if (o.png.empty() && o.pdf.empty())
    o.png = o.input.empty() || o.input == "-"
                ? "page"
                : std::filesystem::path(o.input).replace_extension().string();

  std::vector<uint8_t> bytes;
  std::string error;
  const bool fromstdin = o.input.empty() || o.input == "-";
  std::FILE* in = fromstdin ? stdin : std::fopen(o.input.c_str(), "rb");
  if (!in) return Fail("cannot open " + o.input + ": " + std::strerror(errno));
  const bool read = Slurp(in, bytes, error);
  if (!fromstdin) std::fclose(in);
  if (!read) return Fail(error);

  Streamkind kind = o.kind == "dots" ? Streamkind::dots : Streamkind::laser;
  // An empty stream gets its own error from the renderer.
  if (o.kind.empty() && !bytes.empty() && !Detectkind(bytes, kind, error))
    return Fail(error + "; name the kind with --kind laser or --kind dots");

  Pdf* pdf = nullptr;
  if (!o.pdf.empty() && !(pdf = Openpdf(o.pdf, error))) return Fail(error);
  const Preview result =
      Previewstream(bytes, kind, o.maxpages, [&](const Page& page, int number) -> std::string {
        if (!o.png.empty()) {
          std::string err = Writepagepng(page, o.png + "-" + std::to_string(number) + ".png");
          if (!err.empty()) return err;
        }
        return pdf ? Addpdfpage(pdf, page) : std::string();
      });
  if (pdf) {
    const std::string err = Closepdf(pdf);
    if (result.pages == 0) std::remove(o.pdf.c_str());
    if (!err.empty() && result.error.empty()) return Fail(err);
  }
  if (!result.warning.empty()) std::fprintf(stderr, "glyphpreview: warning: %s\n", result.warning.c_str());
  if (!result.error.empty()) return Fail(result.error);
  if (result.pages == 0) return Fail("the stream puts nothing on paper");
  return 0;
}
