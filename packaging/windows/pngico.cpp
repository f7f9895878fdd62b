// pngico: PNG pictures -> one Windows icon file that holds them as they are (Windows Vista on reads PNG
// entries). Usage: pngico OUT.ico IN.png...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::uint32_t BigEndian32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

void Little(Bytes* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pngico OUT.ico IN.png...\n");
    return 2;
  }
  const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<Bytes> pictures;
  Bytes head;
  Little(&head, 0, 2);  // reserved
  Little(&head, 1, 2);  // an icon, not a cursor
  Little(&head, static_cast<std::uint32_t>(argc - 2), 2);
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(argc - 2);
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The signature, then the IHDR chunk with the width and height.
    if (png.size() < 24 || !std::equal(std::begin(signature), std::end(signature), png.begin()) ||
        std::string(png.begin() + 12, png.begin() + 16) != "IHDR") {
      std::fprintf(stderr, "pngico: %s is not a PNG picture\n", argv[i]);
      return 1;
    }
    const std::uint32_t width = BigEndian32(png, 16), height = BigEndian32(png, 20);
    if (width == 0 || height == 0 || width > 256 || height > 256) {
      std::fprintf(stderr, "pngico: %s is %ux%u; an icon holds 1 to 256 pixels a side\n", argv[i], width, height);
      return 1;
    }
    Little(&head, width % 256, 1);  // 256 is written 0
    Little(&head, height % 256, 1);
    Little(&head, 0, 1);   // no palette
    Little(&head, 0, 1);   // reserved
    Little(&head, 1, 2);   // planes
    Little(&head, 32, 2);  // bits per pixel
    Little(&head, static_cast<std::uint32_t>(png.size()), 4);
    Little(&head, offset, 4);
    offset += static_cast<std::uint32_t>(png.size());
    pictures.push_back(std::move(png));
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  for (const Bytes& png : pictures)
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "pngico: %s cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
