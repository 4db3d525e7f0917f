#include "editor/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <bit>
#include <string>

#include "editor/image_file_error.h"

namespace plenvu {

namespace {

// Bitmap32 rows as bytes: 0xAARRGGBB in native order.
constexpr J_COLOR_SPACE kBitmapColourSpace =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
constexpr J_COLOR_SPACE kBitmapColourSpaceNoAlpha =
    std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// Warnings that mean picture data is missing or damaged. libjpeg goes on with
// grey or smeared blocks after them; the program refuses such a picture instead,
// since editing it and saving over the original would make the damage permanent.
// Extraneous bytes between markers are common in sound camera files and pass.
constexpr int kDamageWarnings[] = {JWRN_JPEG_EOF,       JWRN_HIT_MARKER,      JWRN_MUST_RESYNC,
                                   JWRN_HUFF_BAD_CODE,  JWRN_NOT_SEQUENTIAL,
                                   JWRN_BOGUS_PROGRESSION};

// libjpeg reports through these; error_exit must never return (its default
// calls exit()), so both leave through longjmp to the one function that holds
// the libjpeg object and nothing with a destructor.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager->message);
  std::longjmp(manager->jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  for (int code : kDamageWarnings)
    if (cinfo->err->msg_code == code) ErrorExit(cinfo);
  cinfo->err->num_warnings++;
}

void InstallErrorManager(ErrorManager& manager) {
  jpeg_std_error(&manager.pub);
  manager.pub.error_exit = ErrorExit;
  manager.pub.emit_message = EmitMessage;
  manager.message[0] = '\0';
}

// Adobe writes CMYK inverted (0 = full ink) and marks it with its APP14 marker.
inline Color32 CmykToColour(unsigned c, unsigned m, unsigned y, unsigned k, bool inverted) {
  if (!inverted) {
    c = 255 - c;
    m = 255 - m;
    y = 255 - y;
    k = 255 - k;
  }
  return MakeColor32((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
}

// Everything libjpeg touches lives here, with no object that has a destructor,
// so the longjmp of an error skips nothing. Returns false with `message` set.
bool DecodeInto(const std::uint8_t* data, std::size_t size, int scaleDenominator, Bitmap32* picture,
                char* message) {
  jpeg_decompress_struct cinfo;
  ErrorManager manager;
  InstallErrorManager(manager);
  cinfo.err = &manager.pub;
  if (setjmp(manager.jump)) {
    std::strcpy(message, manager.message);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(scaleDenominator);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : kBitmapColourSpace;
  jpeg_calc_output_dimensions(&cinfo);
  if (std::int64_t(cinfo.output_width) * cinfo.output_height > kMaxImagePixels) {
    std::snprintf(message, JMSG_LENGTH_MAX, "obraz %ux%u jest za duży", cinfo.output_width,
                  cinfo.output_height);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  // The decoder writes every row.
  picture->SetSizeForOverwrite(int(cinfo.output_width), int(cinfo.output_height));
  if (!cmyk) {
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = reinterpret_cast<JSAMPROW>(picture->Scanline(int(cinfo.output_scanline)));
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
  } else {
    const bool inverted = cinfo.saw_Adobe_marker;
    JSAMPARRAY rows =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width * 4, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
      Color32* out = picture->Scanline(int(cinfo.output_scanline));
      jpeg_read_scanlines(&cinfo, rows, 1);
      const JSAMPLE* in = rows[0];
      for (unsigned x = 0; x < cinfo.output_width; ++x, in += 4)
        out[x] = CmykToColour(in[0], in[1], in[2], in[3], inverted);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool EncodeInto(const Bitmap32& picture, int quality, bool jfifHeader, unsigned char** buffer,
                unsigned long* size, char* message) {
  jpeg_compress_struct cinfo;
  ErrorManager manager;
  InstallErrorManager(manager);
  cinfo.err = &manager.pub;
  manager.pub.emit_message = [](j_common_ptr, int) {};
  if (setjmp(manager.jump)) {
    std::strcpy(message, manager.message);
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = JDIMENSION(picture.Width());
  cinfo.image_height = JDIMENSION(picture.Height());
  cinfo.input_components = 4;
  cinfo.in_color_space = kBitmapColourSpaceNoAlpha;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.smoothing_factor = 0;
  cinfo.write_JFIF_header = jfifHeader ? TRUE : FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg's API takes non-const rows; it only reads them.
    JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<Color32*>(picture.Scanline(int(cinfo.next_scanline))));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

Bitmap32 DecodeJpeg(std::span<const std::uint8_t> data, int scaleDenominator) {
  if (data.empty()) throw ImageFileError("plik jest pusty");
  if (scaleDenominator != 1 && scaleDenominator != 2 && scaleDenominator != 4 && scaleDenominator != 8)
    scaleDenominator = 1;
  Bitmap32 picture;
  char message[JMSG_LENGTH_MAX] = {};
  if (!DecodeInto(data.data(), data.size(), scaleDenominator, &picture, message))
    throw ImageFileError(message);
  return picture;
}

std::vector<std::uint8_t> EncodeJpeg(const Bitmap32& picture, int quality, bool jfifHeader) {
  if (picture.Empty()) throw ImageFileError("pusty obraz");
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = {};
  const bool ok = EncodeInto(picture, quality, jfifHeader, &buffer, &size, message);
  std::vector<std::uint8_t> bytes;
  if (ok) bytes.assign(buffer, buffer + size);
  std::free(buffer);
  if (!ok) throw ImageFileError(message);
  return bytes;
}

}  // namespace plenvu
