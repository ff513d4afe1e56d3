# The fuzz targets: gp_fuzzer(NAME LIBS ...) builds fuzz/NAME.cpp, whose corpus is
# fuzz/corpus/NAME. fuzz/CMakeLists.txt makes libFuzzer programs of them, tests/fuzz/CMakeLists.txt
# programs that replay the corpus in the test run; each defines gp_fuzzer before including this.
gp_fuzzer(readfont LIBS windows fonts graphics display)
gp_fuzzer(fontstream LIBS fonts display)
gp_fuzzer(readline LIBS driver)
gp_fuzzer(printjob LIBS driver printers windows fonts graphics display)
gp_fuzzer(graphics LIBS graphics display)
gp_fuzzer(preview LIBS preview)
gp_fuzzer(utf8 LIBS text)
gp_fuzzer(charmap LIBS text)
gp_fuzzer(encode LIBS text fonts)
gp_fuzzer(needs LIBS text)
gp_fuzzer(hexfont LIBS fontsrc)
gp_fuzzer(freetype LIBS fontsrc)
gp_fuzzer(buildset LIBS fontsrc fonts graphics display)
# The printer application's target only where PAPPL is (fuzz/run.sh reads these lines whole).
if(TARGET glyphapp)
gp_fuzzer(bands LIBS glyphapp)
gp_fuzzer(picture LIBS glyphapp)
endif()
