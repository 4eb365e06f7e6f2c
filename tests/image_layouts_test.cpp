// File layouts the image libraries read only with the reader's help: uncompressed TIFF tiles
// (libtiff's RGBA reader refuses them in an unmapped file, and puts the later tiles of grey with
// alpha at the wrong columns) and PNG chunks that declare more than the file holds (libpng
// allocates what they declare).
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "tools/image.h"

namespace {

using fxtool::Image;

uint32_t word(uint32_t x, uint32_t y) {
  return 0xFF000000u | (x * 13 & 0xFF) << 16 | (y * 29 & 0xFF) << 8 | ((x ^ y) * 7 & 0xFF);
}

struct Layout {
  uint16_t samples, bits;
  bool planar;  // one plane per sample: read through libtiff's RGBA reader
};

// A 20 x 18 picture in 16 x 16 uncompressed tiles, `samples` channels of `bits` each (grey,
// grey and alpha, RGB, RGBA), written by libtiff; the pixel words it holds go to `want`. Opaque
// in 16 bits and in planes.
void write_tiled(const std::string& path, const Layout& l, Image& want) {
  constexpr uint32_t kW = 20, kH = 18, kTile = 16;
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  const bool colour = l.samples >= 3, alpha = l.samples == 2 || l.samples == 4;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
  TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
  if (alpha) {
    const uint16_t kind = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
  }
  want.resize(kW, kH);
  std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize(tif)));
  const uint16_t planes = l.planar ? l.samples : 1;
  for (uint16_t plane = 0; plane < planes; ++plane) {
    for (uint32_t ty = 0; ty < kH; ty += kTile) {
      for (uint32_t tx = 0; tx < kW; tx += kTile) {
        size_t i = 0;
        for (uint32_t y = ty; y < ty + kTile; ++y) {
          for (uint32_t x = tx; x < tx + kTile; ++x) {
            uint32_t p = word(x, y);
            if (!colour) p = 0xFF000000u | (p & 0xFF) * 0x010101u;
            if (alpha && l.bits == 8 && !l.planar) p = (p & 0xFFFFFFu) | ((x * 11 + y) % 256) << 24;
            if (x < kW && y < kH) want.at(int32_t(x), int32_t(y)) = p;
            const uint8_t channels[4] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p),
                                         uint8_t(p >> 24)};
            for (uint16_t s = l.planar ? plane : 0; s < (l.planar ? plane + 1 : l.samples); ++s) {
              const uint8_t v = colour ? channels[s] : s == 0 ? uint8_t(p) : uint8_t(p >> 24);
              tile[i++] = v;
              if (l.bits == 16) tile[i++] = v;  // v * 257, the same in either byte order
            }
          }
        }
        ASSERT_GE(TIFFWriteTile(tif, tile.data(), tx, ty, 0, plane), 0);
      }
    }
  }
  TIFFClose(tif);
}

TEST(ImageLayouts, UncompressedTiffTilesReadFromFilesAndFromMemory) {
  const pfx::test::TempDir dir;
  const Layout layouts[] = {{1, 8, false}, {2, 8, false}, {4, 16, false}, {3, 8, true}};
  for (const Layout& l : layouts) {
    const std::string path = dir / "tiled.tif";
    Image want;
    write_tiled(path, l, want);
    const std::string name =
        std::to_string(l.samples) + "x" + std::to_string(l.bits) + (l.planar ? " in planes" : "");
    const std::string bytes = pfx::test::read_file(path);
    Image from_file, from_memory;
    ASSERT_EQ(fxtool::read_image(path, from_file), "") << name;
    ASSERT_EQ(fxtool::decode_image(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   bytes.size(), from_memory),
              "");
    EXPECT_EQ(from_file.pixels, want.pixels) << name;
    EXPECT_EQ(from_memory.pixels, want.pixels) << name;
  }
}

TEST(ImageLayouts, PngChunksLongerThanTheFileAreRefused) {
  const pfx::test::TempDir dir;
  Image img;
  img.resize(3, 2);
  for (uint32_t& p : img.pixels) p = 0xFF336699u;
  ASSERT_EQ(fxtool::write_image(dir / "a.png", img), "");
  const std::string png = pfx::test::read_file(dir / "a.png");
  const size_t iend = png.size() - 12;
  // A text chunk before IEND declaring `length` bytes, of which the file holds 4 and a CRC.
  const auto with_text = [&](uint32_t length) {
    std::string head;
    for (int shift = 24; shift >= 0; shift -= 8) head += char(length >> shift);
    return png.substr(0, iend) + head + "tEXt" + std::string("a\0bc", 4) + "CRC!" +
           png.substr(iend);
  };
  // The file holds 28 bytes from the chunk's start: 12 around its data, 16 of data at most.
  const std::string ours = "truncated PNG: the file ends inside a chunk";
  const struct {
    uint32_t length;
    bool read, refused_first;
  } cases[] = {{4, true, false}, {16, false, false}, {17, false, true}, {0x7FFFFFF0u, false, true}};
  for (const auto& c : cases) {
    const std::string file = with_text(c.length);
    Image out;
    const std::string err =
        fxtool::decode_image(reinterpret_cast<const unsigned char*>(file.data()), file.size(), out);
    EXPECT_EQ(err.empty(), c.read) << c.length << ": " << err;
    EXPECT_EQ(err == ours, c.refused_first) << c.length << ": " << err;
  }
}

}  // namespace
