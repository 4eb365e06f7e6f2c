// File layouts the image libraries read only with the reader's help: uncompressed TIFF tiles
// (libtiff's RGBA reader refuses them in an unmapped file) and PNG chunks that declare more than
// the file holds (libpng allocates what they declare).
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "tools/image.h"

namespace {

using fxtool::Image;

// A 20 x 18 RGB picture in 16 x 16 uncompressed tiles, one plane per channel, written by
// libtiff: a layout for its RGBA reader, which reads such tiles only from a mapped file.
TEST(ImageLayouts, UncompressedTiffTilesInPlanesReadFromFilesAndFromMemory) {
  const pfx::test::TempDir dir;
  const std::string path = dir / "tiled.tif";
  constexpr uint32_t kW = 20, kH = 18, kTile = 16;
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
  TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
  TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
  Image want;
  want.resize(kW, kH);
  std::vector<uint8_t> tile(kTile * kTile);
  for (uint16_t plane = 0; plane < 3; ++plane) {
    for (uint32_t ty = 0; ty < kH; ty += kTile) {
      for (uint32_t tx = 0; tx < kW; tx += kTile) {
        for (uint32_t i = 0; i < kTile * kTile; ++i) {
          const uint32_t x = tx + i % kTile, y = ty + i / kTile;
          const uint32_t p = 0xFF000000u | (x * 13 & 0xFF) << 16 | (y * 29 & 0xFF) << 8 | (x ^ y);
          tile[i] = static_cast<uint8_t>(p >> (16 - 8 * plane));
          if (x < kW && y < kH) want.at(int32_t(x), int32_t(y)) = p;
        }
        ASSERT_GE(TIFFWriteTile(tif, tile.data(), tx, ty, 0, plane), 0);
      }
    }
  }
  TIFFClose(tif);
  const std::string bytes = pfx::test::read_file(path);
  Image from_file, from_memory;
  ASSERT_EQ(fxtool::read_image(path, from_file), "");
  ASSERT_EQ(fxtool::decode_image(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                 from_memory),
            "");
  EXPECT_EQ(from_file.pixels, want.pixels);
  EXPECT_EQ(from_memory.pixels, want.pixels);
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
