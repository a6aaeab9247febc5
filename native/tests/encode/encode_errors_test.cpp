// Files that cannot be created or written report the system's text; what was written stays.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "encode/image_file.h"
#include "support/test_images.h"

namespace pictavo {
namespace {

constexpr ImageFormat kFormats[] = {ImageFormat::png, ImageFormat::webp, ImageFormat::bmp};

TEST(EncodeErrors, FileThatCannotBeCreatedGivesTheSystemText) {
  test::TempFolder folder;
  std::filesystem::create_directory(folder / "taken");
  const struct {
    std::filesystem::path path;
    const char* text;
  } cases[] = {
      {folder / "missing" / "x.png", "No such file or directory (os error 2)"},
      {folder / "taken", "Is a directory (os error 21)"},
  };
  for (ImageFormat format : kFormats) {
    for (const auto& c : cases) {
      Status status = write_image_file(test::noise_image(4, 4, 1), c.path, format);
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error(), c.text);
    }
  }
}

TEST(EncodeErrors, FullDeviceGivesTheSystemText) {
  // The small image fails only when the buffer is emptied at the end; the large one midway.
  const RgbaImage images[] = {test::noise_image(2, 2, 1), test::noise_image(300, 200, 2)};
  for (ImageFormat format : kFormats) {
    for (const RgbaImage& image : images) {
      Status status = write_image_file(image, "/dev/full", format);
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error(), "No space left on device (os error 28)");
    }
  }
}

TEST(EncodeErrors, WriteFailingPartWayLeavesThePartialFile) {
  test::TempFolder folder;
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 10000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  auto path = folder / "partial.bmp";
  Status status = write_bmp_file(test::noise_image(100, 100, 3), path);

  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "File too large (os error 27)");
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 10000u);
  EXPECT_EQ(test::read_file(path)[0], 'B');
}

TEST(EncodeErrors, BufferNotMatchingTheSizeIsRefused) {
  test::TempFolder folder;
  RgbaImage short_buffer{4, 4, std::vector<std::uint8_t>(60)};
  RgbaImage empty{0, 3, {}};
  for (ImageFormat format : kFormats) {
    Status status = write_image_file(short_buffer, folder / "short", format);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "The image buffer does not match its size");
    status = write_image_file(empty, folder / "empty", format);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "The image has no pixels");
  }
}

}  // namespace
}  // namespace pictavo
