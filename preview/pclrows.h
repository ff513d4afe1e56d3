#pragma once
// Raster rows of a laser stream unpacked from their compression methods: 0 unencoded, 1 run
// length (pairs of a count less one and a byte), 2 TIFF PackBits, 3 delta row (changes to the
// seed row: a command byte of count less one in its top 3 bits and offset in its low 5, 31
// extended by the bytes that follow while they are 255), 9 compressed replacement delta row
// (changes to the seed row as plain or repeated bytes, offsets and counts extended the same
// way).
//
// A row is kept in a buffer of fixed capacity: the seed row's first len bytes, zeros after.
// Data that would land past the capacity is dropped (it lies beyond any sheet), and so is a
// final incomplete element (a count byte without its data), as a printer does.
#include <cstdint>
#include <span>

// True for the methods above.
bool Knownmethod(int method);

// Unpacks data, sent in method, over row (the seed row, its meaningful bytes len) and sets
// len to the new row's. Methods 0, 1 and 2 replace the row; 3 and 9 change it.
void Unpackrow(int method, std::span<const uint8_t> data, std::span<uint8_t> row, int& len);
