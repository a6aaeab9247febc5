#include "config/app_config.h"

#include <gtest/gtest.h>

#include <array>

namespace pictavo {
namespace {

TEST(StaticConfig, IdentityAndTheMainWindow) {
  auto config = config::build_generated_context({});
  EXPECT_EQ(config.product_name, "Pictavo");
  EXPECT_EQ(config.version, "2.0.29");
  EXPECT_EQ(config.identifier, "app.pictavo.Pictavo");
  EXPECT_EQ(config.package.description, "Snelle schermopname, kleurkiezer en schermlineaal");
  EXPECT_FALSE(config.content_security_policy.has_value());
  EXPECT_EQ(config.local_file_scope, "$APPCACHE/**");
  ASSERT_EQ(config.windows.size(), 1u);
  const auto& main = config.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.page, "index.html");
  EXPECT_EQ(main.title, "Pictavo");
  ASSERT_TRUE(main.inner_size && main.min_inner_size);
  EXPECT_EQ(main.inner_size->width, 460);
  EXPECT_EQ(main.inner_size->height, 700);
  EXPECT_EQ(main.min_inner_size->width, 420);
  EXPECT_EQ(main.min_inner_size->height, 680);
  EXPECT_TRUE(main.centered && main.resizable && main.maximizable && main.shadow);
  EXPECT_FALSE(main.visible || main.decorations || main.transparent || main.topmost || main.taskbar_hidden);
}

TEST(StaticConfig, PermissionsCoverTheFiveWindowsAndNoSizeOrPositionSetter) {
  auto permissions = config::window_permissions();
  for (const char* label : {"main", "capture", "preview", "ruler", "ruler-settings"}) {
    EXPECT_TRUE(permissions.allows(label, "window.start_dragging")) << label;
    EXPECT_TRUE(permissions.allows(label, "window.toggle_maximize")) << label;
    EXPECT_TRUE(permissions.allows(label, "window.scale_factor")) << label;
    for (const char* setter : {"window.set_size", "window.set_position", "window.set_min_size", "window.close"}) {
      EXPECT_FALSE(permissions.allows(label, setter)) << label << " " << setter;
    }
  }
  EXPECT_FALSE(permissions.allows("Main", "window.start_dragging"));
  EXPECT_FALSE(permissions.allows("other", "window.start_dragging"));
}

TEST(StaticConfig, TheEmbeddedPagesHoldOneHashPerScript) {
  auto pages = config::embedded_pages();
  std::size_t scripts = 0;
  for (const auto& file : pages.files)
    scripts += file.name.size() > 3 && file.name.substr(file.name.size() - 3) == ".js";
  ASSERT_EQ(pages.script_hashes.size(), scripts);
  for (const auto& hash : pages.script_hashes) {
    EXPECT_EQ(hash.size(), 53u) << hash;
    EXPECT_EQ(hash.rfind("'sha256-", 0), 0u) << hash;
    EXPECT_EQ(hash.back(), '\'') << hash;
  }
}

}  // namespace
}  // namespace pictavo

namespace pictavo {
namespace {

TEST(StaticConfig, TheWindowIconIsThePainted16By16OneWhenBuilt) {
  auto icon = config::window_icon();
  if (!icon) GTEST_SKIP() << "built without the painted icons";
  ASSERT_EQ(icon->width, 16u);
  ASSERT_EQ(icon->height, 16u);
  ASSERT_EQ(icon->pixels.size(), 16u * 16u * 4u);
  auto pixel = [&](unsigned x, unsigned y) {
    const auto* p = &icon->pixels[(y * 16 + x) * 4];
    return std::array<unsigned, 4>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(pixel(0, 0), (std::array<unsigned, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(3, 3), (std::array<unsigned, 4>{0xff, 0x3a, 0x34, 255}));  // a red corner mark
  EXPECT_EQ(pixel(7, 7), (std::array<unsigned, 4>{0xf1, 0xd0, 0x6c, 255}));  // the yellow dot
}

}  // namespace
}  // namespace pictavo
