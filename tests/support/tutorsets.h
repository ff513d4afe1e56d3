#pragma once
// Tests that print vim's Chinese tutor with sets made for it from unifont, each glyph drawn a
// whole number of times as large (a set for the line of 75, 150 or 300 dpi).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/toolrun.h"

class Tutorsets : public testing::Test {
 protected:
  inline static const std::string tutor = "/usr/share/vim/vim90/tutor/tutor.zh_cn.utf-8";
  inline static const std::string unifont = "/usr/share/unifont/unifont.hex";

  void SetUp() override {
    if (access(tutor.c_str(), R_OK) != 0) GTEST_SKIP() << tutor << " missing: install vim-runtime";
    if (access(unifont.c_str(), R_OK) != 0) GTEST_SKIP() << unifont << " missing: install unifont";
  }
  // The set of the tutor's characters, each glyph drawn magnify times as large, as setN.
  void Build(int magnify) {
    const std::string m = std::to_string(magnify);
    const Ran r = Runtool(dir, "glyphfont", "build --magnify " + m + " --for '" + tutor + "' '" +
                                                unifont + "' set" + m);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  Tempdir dir;
};
