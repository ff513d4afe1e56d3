# The fuzz targets: gp_fuzzer(NAME LIBS ...) builds fuzz/NAME.cpp, whose corpus is
# fuzz/corpus/NAME. fuzz/CMakeLists.txt makes libFuzzer programs of them, tests/fuzz/CMakeLists.txt
# programs that replay the corpus in the test run; each defines gp_fuzzer before including this.
gp_fuzzer(readfont LIBS glyphprint::windows glyphprint::fontexits glyphprint::graphics glyphprint::display)
gp_fuzzer(fontstream LIBS glyphprint::fontexits glyphprint::display)
gp_fuzzer(readline LIBS glyphprint::driver)
gp_fuzzer(printjob LIBS glyphprint::driver glyphprint::printerdevice glyphprint::printers glyphprint::windows glyphprint::fontexits glyphprint::graphics glyphprint::display)
gp_fuzzer(graphics LIBS glyphprint::graphics glyphprint::display)
gp_fuzzer(preview LIBS glyphprint::preview)
gp_fuzzer(utf8 LIBS glyphprint::text)
gp_fuzzer(charmap LIBS glyphprint::text)
gp_fuzzer(encode LIBS glyphprint::text glyphprint::fontexits)
gp_fuzzer(needs LIBS glyphprint::text)
gp_fuzzer(hexfont LIBS glyphprint::fontsrc)
gp_fuzzer(freetype LIBS glyphprint::fontsrc)
gp_fuzzer(buildset LIBS glyphprint::fontsrc glyphprint::fontexits glyphprint::graphics glyphprint::display)
# The printer application's target only where PAPPL is (fuzz/run.sh reads these lines whole).
if(TARGET glyphprint-application)
gp_fuzzer(bands LIBS glyphprint::application)
gp_fuzzer(picture LIBS glyphprint::application)
gp_fuzzer(raster LIBS glyphprint::application)
gp_fuzzer(access LIBS glyphprint::application)
endif()
