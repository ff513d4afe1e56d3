// The table of printer kinds against the back-ends it names: each row's widest row and band
// are what its back-end takes, and one column or one pass more is refused, so that the table
// and the back-ends cannot drift apart.
#include <gtest/gtest.h>

#include <string>

#include "printers/kinds.h"
#include "printers/linebytes.h"
#include "tests/support/source.h"

namespace {

// The fault a line of rect builds with for kind (empty: it builds).
std::string Fault(const Printerkind& k, const Source& src, Rect rect) {
  Linebytes l;
  if (k.backend == Backend::raster)
    Buildlaser(l, src.map, rect, k.xdpi);
  else if (k.backend == Backend::columns24)
    Builddots24(l, src.map, rect, k.xdpi);
  else if (k.backend == Backend::columns144)
    Builddots144(l, src.map, rect);
  else  // the printer application's bands: whole passes
    Builddotpasses(l, src.map, rect);
  return l.fault;
}

TEST(Kinds, EachRowsWidestLineAndBandAreWhatItsBackEndTakes) {
  for (const Printerkind& k : printerkinds) {
    SCOPED_TRACE(testing::Message() << (k.name ? k.name : "unnamed") << " at " << k.xdpi);
    ASSERT_NE(k.backend, Backend::none);
    const auto widest = static_cast<int16_t>(k.maxcolumns - 1);
    const int16_t band = k.backend == Backend::columns ? k.bandrows : 8;
    const Source src(static_cast<int16_t>(k.maxcolumns + 8), static_cast<int16_t>(band + 8));
    EXPECT_EQ(Fault(k, src, {0, 0, widest, band}), "");
    EXPECT_NE(Fault(k, src, {0, 0, static_cast<int16_t>(widest + 1), band}), "");
    EXPECT_LE(Printcolumns(k), widest);
    if (Fixedline(k)) {
      EXPECT_LE(Fixedpage(k).textwidth, Printcolumns(k));
    }
    for (const Papersize& paper : papers) {
      EXPECT_LE(Sizedpage(k, paper, 4 * em16, 4 * em16).textwidth, Printcolumns(k));
    }
    // The dot back-end holds a whole band in one print bitmap: a pass more does not fit.
    if (k.backend == Backend::columns)
      EXPECT_EQ(Fault(k, src, {0, 0, widest, static_cast<int16_t>(band + 8)}),
                "insufficient memory for bit map in printer routine\n");
  }
}

TEST(Kinds, NamesAndCodes) {
  EXPECT_EQ(&Kindof(0), &laserkind);
  EXPECT_EQ(&Kindof(1), &dotskind);
  for (PrinterKind other : {-1, 2, 3, 99}) EXPECT_EQ(Kindof(other).backend, Backend::none);
  EXPECT_EQ(Printernamed("laser"), &laserkind);
  EXPECT_EQ(Printernamed("epson"), &dotskind);
  EXPECT_EQ(Printernamed("pro"), &dotskind);
  EXPECT_EQ(Printernamed("dots"), nullptr);
  EXPECT_EQ(Kindnamed("dots"), &dotskind);
  EXPECT_EQ(Kindnamed("pro"), nullptr);
  for (int dpi : {75, 150, 300}) {
    ASSERT_NE(Rasterat(dpi), nullptr) << dpi;
    EXPECT_EQ(Rasterat(dpi)->xdpi, dpi);
    EXPECT_EQ(Rasterat(dpi)->family, Family::laser);
  }
  EXPECT_EQ(Rasterat(600), nullptr);
}

}  // namespace
