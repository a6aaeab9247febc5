/*
 * Encodes an RGBA image as lossless WebP and streams the encoded bytes straight into a
 * BufferedFileWriter through libwebp's writer callback. write_webp_file opens the file, checks the
 * image, sets up a lossless config and a picture, imports the pixels and then encodes. While
 * encoding, write_to_file finds the same WriteContext through picture.custom_ptr and records the
 * writer's error, so that error is returned in place of libwebp's generic code.
 */
#include <webp/encode.h>

#include <limits>
#include <optional>
#include <string>

#include "encode/file_writer.h"
#include "encode/image_checks.h"
#include "encode/image_file.h"

namespace pictavo {
namespace {

// Lossless level 0 (method 0, quality 0) is the fastest lossless setting; every level is
// exactly lossless with exact = 1, so speed decides. The default lossless setting spends about
// ten times as long on a screenshot for a file some 20 % smaller.
constexpr int kLosslessLevel = 0;

// Shared between write_webp_file and the callback; failure is set only when a write to out fails.
struct WriteContext {
  BufferedFileWriter* out;
  std::optional<Error> failure;
};

// Returning 0 makes WebPEncode stop and fail; the writer's error is kept in the context so the
// caller can report it.
int write_to_file(const std::uint8_t* data, std::size_t size, const WebPPicture* picture) {
  auto* context = static_cast<WriteContext*>(picture->custom_ptr);
  Status status = context->out->write(data, size);
  if (status) return 1;
  context->failure = std::move(status).take_error();
  return 0;
}

// Releases the picture's imported buffers on every return after WebPPictureInit has succeeded.
struct PictureFree {
  WebPPicture* picture;
  ~PictureFree() { WebPPictureFree(picture); }
};

// Codes without their own message are reported with their number.
std::string encoder_error_text(WebPEncodingError code) {
  switch (code) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return "Not enough memory to encode the WebP image";
    case VP8_ENC_ERROR_BAD_DIMENSION: return "The image is too large for WebP";
    case VP8_ENC_ERROR_FILE_TOO_BIG: return "The WebP file would be too large";
    default: return "Could not encode the WebP image (error " + std::to_string(static_cast<int>(code)) + ")";
  }
}

}  // namespace

Status write_webp_file(const RgbaImage& image, const std::filesystem::path& path) {
  Result<BufferedFileWriter> file = BufferedFileWriter::create(path);
  if (!file) return std::move(file).take_error();

  if (Status s = check_encodable(image); !s) return s;
  // Checked before the casts to int below, so each side fits libwebp's limit.
  if (image.width > WEBP_MAX_DIMENSION || image.height > WEBP_MAX_DIMENSION)
    return make_error("The image is too large for WebP");

  WebPConfig config;
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, kLosslessLevel))
    return make_error("Could not set up the WebP encoder");
  config.exact = 1;  // keep the colour under fully transparent pixels
  // Validated after exact is set, so the final config is the one checked.
  if (!WebPValidateConfig(&config)) return make_error("Could not set up the WebP encoder");

  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return make_error("Could not set up the WebP encoder");
  PictureFree release{&picture};
  // Lossless encoding works on the ARGB buffer that the RGBA import fills.
  picture.use_argb = 1;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  // The stride is width * 4, so rows are taken as tightly packed.
  if (!WebPPictureImportRGBA(&picture, image.pixels.data(), static_cast<int>(image.width * 4)))
    return make_error(encoder_error_text(picture.error_code));

  WriteContext context{&*file, std::nullopt};
  picture.writer = write_to_file;
  picture.custom_ptr = &context;
  if (!WebPEncode(&config, &picture)) {
    // A failed file write takes priority over picture.error_code.
    if (context.failure) return std::move(*context.failure);
    return make_error(encoder_error_text(picture.error_code));
  }
  // finish flushes the buffered bytes, so its status decides the result.
  return file->finish();
}

}  // namespace pictavo
