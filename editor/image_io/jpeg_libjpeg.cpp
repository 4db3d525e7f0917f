#include "editor/image_io/jpeg_libjpeg.h"

#include <jerror.h>

#include <algorithm>

namespace plenvu {

namespace {

// Warnings that mean picture data is missing or damaged. libjpeg goes on with
// grey or smeared blocks after them; the program refuses such a picture instead,
// since editing it and saving over the original would make the damage permanent.
// Extraneous bytes between markers are common in sound camera files and pass.
constexpr int kDamageWarnings[] = {JWRN_JPEG_EOF,       JWRN_HIT_MARKER,      JWRN_MUST_RESYNC,
                                   JWRN_HUFF_BAD_CODE,  JWRN_NOT_SEQUENTIAL,
                                   JWRN_BOGUS_PROGRESSION};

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

}  // namespace

void InstallErrorManager(ErrorManager& manager) {
  jpeg_std_error(&manager.pub);
  manager.pub.error_exit = ErrorExit;
  manager.pub.emit_message = EmitMessage;
  manager.message[0] = '\0';
}

// libjpeg source over bytes in memory. Where they end it supplies the end
// marker, as libjpeg's own tools do, and notes it: a file that lacks only its
// end marker is whole, while data that ends inside a scan makes the decoder
// warn of the missing data, and a progressive file that ends between scans
// shows in its coefficient bits.
//
// The bytes go to libjpeg in pieces too short for libjpeg-turbo's fast Huffman
// path, which it takes while its buffer holds 512 bytes per block of an MCU:
// that path reads a code no table holds as a zero without a warning, so damage
// far from the end of the data would pass unseen. The checked path costs a few
// per cent of the decoding time.
constexpr std::size_t kSourcePiece = 256;

void InstallMemorySource(j_decompress_ptr cinfo, MemorySource* s, const std::uint8_t* data, std::size_t size) {
  s->next = data;
  s->end = data + size;
  s->endSupplied = false;
  s->pub.next_input_byte = nullptr;
  s->pub.bytes_in_buffer = 0;
  s->pub.init_source = [](j_decompress_ptr) {};
  s->pub.fill_input_buffer = [](j_decompress_ptr c) -> boolean {
    static const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};
    auto* self = reinterpret_cast<MemorySource*>(c->src);
    if (self->next == self->end) {
      self->endSupplied = true;
      self->pub.next_input_byte = kEndOfImage;
      self->pub.bytes_in_buffer = sizeof kEndOfImage;
      return TRUE;
    }
    const std::size_t piece = std::min(kSourcePiece, std::size_t(self->end - self->next));
    self->pub.next_input_byte = self->next;
    self->pub.bytes_in_buffer = piece;
    self->next += piece;
    return TRUE;
  };
  s->pub.skip_input_data = [](j_decompress_ptr c, long count) {
    if (count <= 0) return;
    auto* self = reinterpret_cast<MemorySource*>(c->src);
    while (std::size_t(count) > self->pub.bytes_in_buffer) {
      count -= long(self->pub.bytes_in_buffer);
      self->pub.bytes_in_buffer = 0;
      // Skipping past the end: the file was cut short, the end marker follows.
      if (self->next == self->end) {
        (*self->pub.fill_input_buffer)(c);
        return;
      }
      const std::size_t whole = std::min(std::size_t(count), std::size_t(self->end - self->next));
      self->next += whole;
      count -= long(whole);
      (*self->pub.fill_input_buffer)(c);
    }
    self->pub.next_input_byte += count;
    self->pub.bytes_in_buffer -= std::size_t(count);
  };
  s->pub.resync_to_restart = jpeg_resync_to_restart;
  s->pub.term_source = [](j_decompress_ptr) {};
  cinfo->src = &s->pub;
}

// Whether `size` bytes of Huffman-coded data can hold the picture: each block
// of a component needs at least one bit for its DC value in the first scan
// that codes it, and some component must be coded. Arithmetic coding has no
// such bound.
bool DataCanHoldPicture(j_decompress_ptr cinfo, std::size_t size) {
  if (cinfo->arith_code) return true;
  std::uint64_t fewestBlocks = UINT64_MAX;
  for (int c = 0; c < cinfo->num_components; ++c) {
    const jpeg_component_info& comp = cinfo->comp_info[c];
    fewestBlocks = std::min(fewestBlocks, std::uint64_t(comp.width_in_blocks) * comp.height_in_blocks);
  }
  return std::uint64_t(size) * 8 >= fewestBlocks;
}

bool SetDecodeOutput(j_decompress_ptr cinfo, int scaleDenominator) {
  cinfo->scale_num = 1;
  cinfo->scale_denom = unsigned(scaleDenominator);
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : kBitmapColourSpace;
  jpeg_calc_output_dimensions(cinfo);
  return cmyk;
}

}  // namespace plenvu
