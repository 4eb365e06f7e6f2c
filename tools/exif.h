// EXIF as the tool reads and edits it. An EXIF block is a small TIFF structure of its own: a
// header ("II*\0" little-endian or "MM\0*" big-endian) and directories of 12-byte entries: the
// picture's (IFD0), EXIF's own (camera settings), GPS, interoperability, and IFD1, which holds a
// thumbnail.
//
// Blocks that go from a JPEG, PNG or WebP file to another are edited in place, so that maker
// notes, whose inner offsets point into the block, stay valid. To and from TIFF, where the
// picture's file is itself the TIFF structure, the directories are taken apart into entries and
// put together again (exif_directories, make_exif).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/image.h"

namespace fxtool {

// Orientation 1..8 as EXIF numbers it (1: as stored; 6: turn 90 degrees clockwise to view),
// or 0 when the block has none or is malformed.
int32_t exif_orientation(std::string_view exif);

// Rewrites the orientation tag in place; false when the block has none.
bool set_exif_orientation(std::string& exif, int32_t orientation);

// Swaps XResolution and YResolution in place (for a picture turned a quarter); false when the
// block lacks either or they differ in type.
bool swap_exif_resolution(std::string& exif);

// The TIFF tags of the picture's first directory that an EXIF block holds too.
constexpr uint16_t kOrientationTag = 274;
constexpr uint16_t kTextTags[] = {270, 271, 272, 305, 306, 315, 33432};

using TextTags = std::vector<std::pair<uint16_t, std::string>>;

// The text tags of kTextTags the block's first directory has, in that order.
TextTags exif_text_tags(std::string_view exif);

// The print resolution IFD0 gives (XResolution, YResolution, ResolutionUnit), or none.
Resolution exif_resolution(std::string_view exif);

// One directory entry with its value's bytes in this machine's (little-endian) order.
struct ExifEntry {
  uint16_t tag = 0, type = 0;
  uint32_t count = 0;
  std::string value;
};

// The directories a TIFF file keeps apart from its picture's own tags.
struct ExifDirectories {
  std::vector<ExifEntry> ifd0;  // orientation, text tags, resolution
  std::vector<ExifEntry> exif;  // EXIF's own directory, without its interoperability pointer
  std::vector<ExifEntry> gps;
};

// Bytes of one value of an entry's type (1, 2, 4 or 8), 0 for an unknown type.
uint32_t exif_type_size(uint16_t type);

ExifDirectories exif_directories(std::string_view exif);

// A little-endian EXIF block of these directories, "" when all are empty.
std::string make_exif(const ExifDirectories& dirs);

// A little-endian EXIF block holding these tags (orientation 0: none), or "" when there is
// nothing to hold.
std::string make_exif(int32_t orientation, const TextTags& text);

// ---- Edits in place -------------------------------------------------------------------------

// Sets PixelXDimension and PixelYDimension of EXIF's directory (and ImageWidth, ImageLength of
// IFD0 when it has them) to the picture's; false when the block is malformed.
bool set_exif_dimensions(std::string& exif, uint32_t width, uint32_t height);

// Whether the block has a GPS directory, and the JPEG thumbnail of IFD1 ("" when none).
bool exif_has_gps(std::string_view exif);
std::string_view exif_thumbnail(std::string_view exif);

// Takes the GPS directory out of IFD0 and overwrites its bytes with zeros.
void drop_exif_gps(std::string& exif);

// Replaces IFD1 and its thumbnail by `jpeg` ("": no thumbnail). The old thumbnail's bytes are
// cut off when they end the block (as they do in cameras' files), zeroed otherwise.
void set_exif_thumbnail(std::string& exif, std::string_view jpeg);

// Turns the pixels upright for an EXIF orientation: flips in place, rotations through a second
// buffer (which swaps width and height).
void orient_upright(Image& image, int32_t orientation);

}  // namespace fxtool
