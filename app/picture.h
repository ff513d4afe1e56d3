#pragma once
// JPEG and PNG pictures decoded to 8-bit grey, for image.h to place, scale and dither.
//
// Limits: a picture of more than maxdots dots, or wider or taller than maxside, is refused
// before its pixels are allocated; so is a file of more than maxbytes bytes.
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t maxbytes = 64 << 20;
constexpr long maxdots = 64L << 20;
constexpr int maxside = 16384;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> grey;  // width x height, 0 black, 255 white
};

// Decodes a JPEG or PNG file's bytes (told apart by their signature). False with the reason in
// error when they are neither, damaged, or past the limits.
bool Decodepicture(const uint8_t* bytes, size_t size, Picture& picture, std::string& error);
