// A photograph's metadata from its input file to the edited picture's output: what the user
// keeps, and what an edit makes stale (the EXIF thumbnail, pixel dimensions, orientation). Any
// host that writes edited photographs (the tool, the Python batch) calls these, so that its
// files keep the same things.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/image.h"

namespace fxtool {

// What survives into the output (--keep). GPS and the thumbnail live inside the EXIF block,
// so they go with it. The print resolution is part of the picture and always kept.
struct Keep {
  bool exif = true, gps = true, thumbnail = true, icc = true, xmp = true, iptc = true;

  static Keep none() { return {false, false, false, false, false, false}; }
};

// The words --keep takes, comma-separated: any of these, or all, or none.
constexpr const char* kKeepWords = "exif, gps, thumbnail, icc, xmp, iptc";

// Parses "exif,icc" and the like; the reason when the list is not understood.
std::string parse_keep(std::string_view list, Keep& out);

// Turns the pixels upright by the EXIF orientation and records that they are (orientation 1;
// a rotation also swaps the horizontal and vertical resolution, EXIF's copy included).
void auto_orient(Image& image, Metadata& metadata);

// Makes `metadata`, read with the source picture, fit `result`, the edited picture about to be
// written:
//  - what `keep` leaves out goes; an orientation other than 1 stays all the same (in an EXIF
//    block of its own when EXIF goes), since without it the picture would show on its side;
//  - EXIF's pixel dimensions become the result's;
//  - the EXIF thumbnail is made anew from the result (translucent pixels over `background`),
//    when the source had one and it is kept, so that it shows what the file shows;
//  - an ICC profile for another colour space than RGB (grey, CMYK) goes: the output is RGB.
// The multi-picture (MPF) block of JPEG files is never read, so never written: its offsets
// point at the camera's other pictures, which the output does not have.
void prepare_metadata(Metadata& metadata, const Image& result, const Keep& keep,
                      uint32_t background = 0xFFFFFF);

// Whether an ICC profile describes RGB pictures (its header's colour space is "RGB ").
bool icc_is_rgb(std::string_view icc);

// The longer side of EXIF thumbnails, and the shorter one (160 x 120, as cameras make them).
constexpr int32_t kThumbnailLong = 160, kThumbnailShort = 120;

// The picture reduced to fit 160 x 120 (its aspect kept, each pixel the mean of the ones it
// covers, translucent ones blended over `background`).
Image thumbnail_of(const Image& image, uint32_t background);

// IPTC-IIM records out of Photoshop's image resources (JPEG's APP13 "Photoshop 3.0" block),
// and back into a block of resources holding nothing else.
std::string iptc_from_resources(std::string_view resources);
std::string resources_from_iptc(std::string_view iptc);

// The IPTC records without whatever follows the last of them (TIFF pads the block to 4 bytes).
std::string_view iptc_records(std::string_view iptc);

}  // namespace fxtool
