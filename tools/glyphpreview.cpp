// glyphpreview: the sheets a printer would put out for a printer stream, as PNG files and a PDF.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "preview/pageout.h"
#include "preview/preview.h"
#include "tools/options.h"
#include "version.h"

namespace {

constexpr size_t maxinput = size_t{1} << 30;

struct Options {
  std::string kind, png, pdf, input;
  long maxpages = 1000;
};

std::vector<Option> Table(Options& o) {
  return {
      {"--kind", "laser|dots", "the stream's kind, when its first command does not tell it",
       [&](const char* v) {
         o.kind = v;
         return o.kind == "laser" || o.kind == "dots" ? std::string() : "is laser or dots";
       }},
      {"--png", "PREFIX", "write PREFIX-1.png, PREFIX-2.png ... one a sheet (- standard output)",
       [&](const char* v) { return o.png = v, std::string(); }},
      {"--pdf", "FILE", "write one PDF of the sheets at their true size (- standard output)",
       [&](const char* v) { return o.pdf = v, std::string(); }},
      {"--max-pages", "N", "render at most N sheets (1000)",
       [&](const char* v) { return Takenumber(v, 1, 1000000, o.maxpages); }},
  };
}

std::string Usage(const std::vector<Option>& table) {
  return "usage: glyphpreview [OPTION...] [STREAM]\n"
         "Renders a printer stream (the file STREAM, or standard input when it is - or absent)\n"
         "onto letter-size sheets. Without --png and --pdf the prefix is STREAM without its\n"
         "extension (\"page\" for standard input).\n" +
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

bool Readinput(const std::string& name, std::vector<uint8_t>& bytes, std::string& error) {
  if (name == "-") return Slurp(stdin, bytes, error);
  std::FILE* in = std::fopen(name.c_str(), "rb");
  if (!in) return error = "cannot open " + name + ": " + std::strerror(errno), false;
  const bool read = Slurp(in, bytes, error);
  std::fclose(in);
  return read;
}

// Writes each sheet as the options ask; the PDF is kept only when it has a page.
int Render(const Options& o, const std::vector<uint8_t>& bytes, Streamkind kind) {
  std::string error;
  Pdf* pdf = nullptr;
  if (!o.pdf.empty() && !(pdf = Openpdf(o.pdf, error))) return Fail(error);
  const Preview result =
      Previewstream(bytes, kind, static_cast<int>(o.maxpages), [&](const Page& page, int number) {
        if (!o.png.empty()) {
          const std::string name = o.png == "-" ? o.png : o.png + "-" + std::to_string(number) + ".png";
          std::string err = Writepagepng(page, name);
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

int Run(Options& o) {
  if (o.input.empty()) o.input = "-";
  if (o.png.empty() && o.pdf.empty())
    o.png = o.input == "-" ? "page" : std::filesystem::path(o.input).replace_extension().string();
  std::vector<uint8_t> bytes;
  std::string error;
  if (!Readinput(o.input, bytes, error)) return Fail(error);
  Streamkind kind = o.kind == "dots" ? Streamkind::dots : Streamkind::laser;
  // An empty stream gets its own error from the renderer.
  if (o.kind.empty() && !bytes.empty() && !Detectkind(bytes, kind, error))
    return Fail(error + "; name the kind with --kind laser or --kind dots");
  return Render(o, bytes, kind);
}

// Text for standard output; a failed write (a full disk, a closed pipe) is an error.
int Say(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0)
    return Fail(std::string("cannot write standard output: ") + std::strerror(errno));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  const std::vector<Option> table = Table(o);
  std::vector<std::string> operands;
  std::string error;
  switch (Parseoptions(table, argc, argv, 1, operands, error)) {
    case Parsed::help:
      return Say(Usage(table));
    case Parsed::version:
      return Say(std::string("glyphpreview ") + glyphprint_version + "\n");
    case Parsed::error:
      std::fprintf(stderr, "glyphpreview: %s\n%s", error.c_str(), Usage(table).c_str());
      return 2;
    case Parsed::run:
      break;
  }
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
