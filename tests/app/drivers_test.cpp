#include "app/drivers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Drivers, DeviceIdsPickTheDriverByCommandSet) {
  struct Case {
    const char* id;
    const char* driver;  // null: none
  };
  const Case cases[] = {
      {"MFG:Hewlett-Packard;CMD:PJL,PCL,POSTSCRIPT;MDL:LaserJet 4050;", "laser"},
      {"MANUFACTURER:HP;COMMAND SET:PCL;MODEL:LaserJet;", "laser"},
      {"MFG:Brother;CMD:PJL,PCLXL;MDL:HL-1110;", "laser"},
      {"MFG:EPSON;CMD:ESCP9,BDC;MDL:LX-300+II;", "dots"},
      {"MFG:IBM;CMD:PPDS;MDL:Proprinter;", "dots"},
      {"MFG:EPSON;CMD:ESCPL2,BDC,D4;MDL:LQ-690;", "dots24"},
      {"MANUFACTURER:EPSON;COMMAND SET:ESC/P;MODEL:DLQ-3500;", "dots24"},
      {"MFG:EPSON;CMD:ESCPL2,BDC,D4;MDL:Stylus Photo;", nullptr},  // an inkjet
      {"MFG:EPSON;CMD:BDC;MDL:LQ-690;", nullptr},                   // no ESC/P
      {"MFG:EPSON;MDL:LX-300;", nullptr},                          // no command set
      {"MFG:ACME;CMD:POSTSCRIPT;DES:PCL printer;", nullptr},        // PCL outside CMD:
      {"", nullptr},
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id ? c.id : "(null)");
    const char* driver = Matchdriver(nullptr, nullptr, c.id, nullptr);
    EXPECT_EQ(driver ? std::string(driver) : "none", c.driver ? std::string(c.driver) : "none");
  }
}

}  // namespace
