#include "shell/win32/tray_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/win32/tray_icon.h"

namespace pictavo::shell::win32 {
namespace {

RgbaImage picture16() { return RgbaImage{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 200)}; }

MenuEntry item(std::string id, std::string label, bool enabled = true) {
  auto entry = make_icon_menu_item(std::move(id), std::move(label), enabled, picture16(), std::nullopt);
  EXPECT_TRUE(entry) << entry.error();
  return *entry;
}

struct ReadItem {
  UINT type = 0;
  UINT state = 0;
  UINT id = 0;
  HBITMAP bitmap = nullptr;
  std::wstring text;
};

ReadItem read_item(HMENU menu, UINT position) {
  wchar_t text[256] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_BITMAP | MIIM_STRING;
  info.dwTypeData = text;
  info.cch = 255;
  EXPECT_TRUE(GetMenuItemInfoW(menu, position, TRUE, &info)) << "position " << position;
  return {info.fType, info.fState, info.wID, info.hbmpItem, text};
}

TEST(PopupMenu, ItemsFollowTheEntriesWithLabelsStatesPicturesAndSeparators) {
  auto separator = make_menu_separator();
  ASSERT_TRUE(separator);
  auto menu = make_menu({item("open", "Open Pictavo"), *separator, item("variable", "Region (2 clicks)\tCtrl+Shift+1"),
                         *separator, item("copy", "Tom & Jerry\t"), item("off", "Greyed", false)});
  ASSERT_TRUE(menu) << menu.error();
  auto popup = PopupMenu::build(*menu);
  ASSERT_TRUE(popup) << popup.error();
  HMENU handle = popup->handle();
  ASSERT_EQ(GetMenuItemCount(handle), 6);

  const auto open = read_item(handle, 0);
  EXPECT_EQ(open.text, L"Open Pictavo");
  EXPECT_EQ(open.type & MFT_SEPARATOR, 0u);
  EXPECT_EQ(open.state & MFS_DISABLED, 0u);
  ASSERT_NE(open.bitmap, nullptr);
  BITMAP shape{};
  ASSERT_NE(GetObjectW(open.bitmap, sizeof shape, &shape), 0);
  EXPECT_EQ(shape.bmBitsPixel, 32);
  EXPECT_EQ(shape.bmWidth, 16);

  EXPECT_NE(read_item(handle, 1).type & MFT_SEPARATOR, 0u);
  EXPECT_EQ(read_item(handle, 2).text, L"Region (2 clicks)\tCtrl+Shift+1");  // the tab column as Win32 draws it
  EXPECT_NE(read_item(handle, 3).type & MFT_SEPARATOR, 0u);
  EXPECT_EQ(read_item(handle, 4).text, L"Tom && Jerry\t");  // a literal ampersand, an empty shortcut
  const auto off = read_item(handle, 5);
  EXPECT_EQ(off.state & MFS_GRAYED, static_cast<UINT>(MFS_GRAYED));

  // Commands lead back to the entries' ids; a greyed one and none at all choose nothing.
  EXPECT_EQ(popup->entry_for_command(open.id), "open");
  EXPECT_EQ(popup->entry_for_command(read_item(handle, 2).id), "variable");
  EXPECT_EQ(popup->entry_for_command(off.id), std::nullopt);
  EXPECT_EQ(popup->entry_for_command(0), std::nullopt);
  EXPECT_EQ(popup->entry_for_command(99), std::nullopt);
}

TEST(PopupMenu, LabelsOutsideAsciiSurviveTheWideForm) {
  auto popup = PopupMenu::build(*make_menu({item("nl", "Vergrootglas \xC3\xA9\xE2\x82\xAC\tStrg+\xC3\x9F")}));
  ASSERT_TRUE(popup) << popup.error();
  EXPECT_EQ(read_item(popup->handle(), 0).text, L"Vergrootglas \u00e9\u20ac\tStrg+\u00df");
}

TEST(MenuBuilders, RefuseWhatEveryBackendRefusesWithTheSameTexts) {
  auto no_id = make_icon_menu_item("", "Open", true, picture16(), std::nullopt);
  ASSERT_FALSE(no_id);
  EXPECT_EQ(no_id.error(), "A menu entry needs an id");

  auto short_picture = make_icon_menu_item("open", "Open", true, RgbaImage{16, 16, {1, 2, 3}}, std::nullopt);
  ASSERT_FALSE(short_picture);
  EXPECT_EQ(short_picture.error(), "The picture of the menu entry \"open\" is not a whole RGBA image");

  auto twice = make_menu({item("open", "A"), item("quit", "B"), item("open", "C")});
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error(), "The menu has two entries with the id \"open\"");

  // Separators carry no id, so any number of them is fine; the entry keeps what it was given.
  auto separators = make_menu({*make_menu_separator(), *make_menu_separator()});
  ASSERT_TRUE(separators);
  EXPECT_EQ(separators->entries.size(), 2u);
  auto kept = make_icon_menu_item("ruler", "Pixel Ruler", false, picture16(), std::string("Ctrl+R"));
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->enabled);
  EXPECT_EQ(kept->accelerator, "Ctrl+R");
  EXPECT_EQ(kept->icon->width, 16u);
}

}  // namespace
}  // namespace pictavo::shell::win32
