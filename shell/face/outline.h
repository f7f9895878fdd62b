// The device outline: reads the stored region data (byte count, region header, one rectangle per band).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace chompo {

// One horizontal band of the outline, in window pixels; right and bottom are exclusive.
struct OutlineBand {
  int left, top, right, bottom;
};

// Reads the stored outline into bands, top to bottom. Returns false with a short reason in *error when the
// data is not a well-formed outline: wrong sizes or header fields, or bands that overlap, leave gaps,
// are empty, are more than 31 rows high or stick out of the bounding rectangle. *out is untouched then.
bool ParseOutline(const unsigned char* data, size_t size, std::vector<OutlineBand>* out, std::string* error);

}  // namespace chompo
