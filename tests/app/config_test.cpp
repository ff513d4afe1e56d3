// The server's numeric settings: whole numbers in their range taken, anything else refused
// naming the setting and the range, the configuration left as it was.
#include <gtest/gtest.h>

#include <string>

#include "app/system.h"

namespace {

TEST(Config, NumbersAreTakenWholeAndInRange) {
  const struct {
    const char* name;
    const char* value;
    // Zero can stand for a refusal because both ranges start at 1, so no accepted row ever wants
    // it.
    int want;  // 0: refused
    // Compared whole with what Readconfig returns, so an accepted row needs the empty string.
    const char* error;
  } cases[] = {
      {"server-port", "631", 631, ""},
      {"server-port", "1", 1, ""},
      {"server-port", "65535", 65535, ""},
      {"server-port", "0", 0, "server-port 0 is not a port from 1 to 65535"},
      {"server-port", "65536", 0, "server-port 65536 is not a port from 1 to 65535"},
      {"server-port", "80x", 0, "server-port 80x is not a port from 1 to 65535"},
      {"server-port", "", 0, "server-port  is not a port from 1 to 65535"},
      {"server-port", "99999999999999999999", 0,
       "server-port 99999999999999999999 is not a port from 1 to 65535"},
      {"client-timeout", "3600", 3600, ""},
      {"client-timeout", "-5", 0, "client-timeout -5 is not a number of seconds from 1 to 3600"},
      {"client-timeout", "3601", 0, "client-timeout 3601 is not a number of seconds from 1 to 3600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    // A fresh configuration for each row keeps one row's value from reaching the next.
    Appconfig config;
    const Appconfig before;
    EXPECT_EQ(Readconfig({{c.name, c.value}}, config), c.error);
    // Every name but server-port reads clienttimeout, so a row for a third setting needs its own
    // branch here and below.
    const int got = std::string(c.name) == "server-port" ? config.port : config.clienttimeout;
    const int was = std::string(c.name) == "server-port" ? before.port : before.clienttimeout;
    // For "80x" want is 0, so the port must still equal the default in before; a stored leading 80
    // would fail.
    EXPECT_EQ(got, c.want ? c.want : was);
  }
}

}  // namespace
