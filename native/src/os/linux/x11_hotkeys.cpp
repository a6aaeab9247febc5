// Global hotkeys on X11: passive key grabs on the root window, on a connection of the listening
// thread's own. Grabs go out as checked requests, so that a combination another client holds
// comes back as this request's error instead of reaching Xlib's process-wide error handler.
#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xcb/xcb.h>
#undef Status  // Xlib's macro; the name is ours from here on

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/os_error_text.h"
#include "base/posix/unique_fd.h"
#include "base/x11/x11_owners.h"
#include "os/hotkeys.h"
#include "os/linux/key_repeat_filter.h"
#include "os/linux/x11_key_grabs.h"

namespace pictavo::os {

namespace {

Error errno_error(int code) { return make_error(os_error_text(std::generic_category().message(code), code)); }

// Where each listening thread's wake-up descriptor is, by thread id.
struct WakeDirectory {
  std::mutex mutex;
  std::map<std::uint32_t, int> wake_fds;
};

using x11::DisplayPtr;

constexpr unsigned kCoreModifiers =
    ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

class X11HotkeyListener : public HotkeyListener {
 public:
  X11HotkeyListener(DisplayPtr display, posix::UniqueFd wake, std::shared_ptr<WakeDirectory> directory)
      : display_(std::move(display)),
        xcb_(XGetXCBConnection(display_.get())),
        root_(DefaultRootWindow(display_.get())),
        wake_(std::move(wake)),
        directory_(std::move(directory)),
        thread_id_(static_cast<std::uint32_t>(::syscall(SYS_gettid))) {
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display_.get(), True, &detectable);
    read_keyboard();
    std::lock_guard lock(directory_->mutex);
    directory_->wake_fds[thread_id_] = wake_.get();
  }

  ~X11HotkeyListener() override {
    std::lock_guard lock(directory_->mutex);
    directory_->wake_fds.erase(thread_id_);
  }

  std::uint32_t thread_id() const override { return thread_id_; }

  Status register_hotkey(int id, HotkeyCombination combination) override {
    if (registrations_.count(id) != 0) return make_error("The hotkey id is already registered");
    auto registration = grab(combination);
    if (!registration) return std::move(registration).take_error();
    registrations_.emplace(id, std::move(*registration));
    return {};
  }

  void unregister_hotkey(int id) override {
    auto found = registrations_.find(id);
    if (found == registrations_.end()) return;
    ungrab(found->second);
    registrations_.erase(found);
  }

  HotkeyMessage next_message() override {
    for (;;) {
      while (XPending(display_.get()) > 0) {
        XEvent event;
        XNextEvent(display_.get(), &event);
        if (auto id = handle(event)) return {HotkeyMessage::Kind::pressed, *id};
      }
      if (xcb_connection_has_error(xcb_) != 0) return {};
      pollfd watched[2] = {{ConnectionNumber(display_.get()), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
      if (::poll(watched, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return {};
      }
      if (watched[1].revents & POLLIN) {
        std::uint64_t count = 0;
        (void)::read(wake_.get(), &count, sizeof count);
        return {HotkeyMessage::Kind::reload, 0};
      }
      if (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return {};
    }
  }

 private:
  struct Registration {
    HotkeyCombination combination;
    KeyCode keycode = 0;
    unsigned modifiers = 0;
    std::vector<unsigned> grabbed;  // the modifier states grabbed, one per lock-key state
  };

  // The lock keys' modifier bits and the repeat timing of the current keyboard.
  void read_keyboard() {
    ModifierKeysyms keysyms;
    if (x11::ModifierMapPtr map{XGetModifierMapping(display_.get())}) {
      for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
          KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
          if (keycode == 0) continue;
          for (int level = 0; level < 2; ++level) {
            KeySym keysym = XkbKeycodeToKeysym(display_.get(), keycode, 0, level);
            if (keysym != NoSymbol) keysyms[modifier].push_back(keysym);
          }
        }
      }
    }
    lock_mask_ = lock_modifier_mask(keysyms);
    unsigned delay = 660, interval = 40;
    if (!XkbGetAutoRepeatRate(display_.get(), XkbUseCoreKbd, &delay, &interval)) delay = 660, interval = 40;
    repeats_.set_max_gap(std::max(delay, interval) + 300);
  }

  Result<Registration> grab(HotkeyCombination combination) {
    KeySym keysym = x_keysym(combination.key);
    KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display_.get(), keysym);
    if (keycode == 0) return make_error("The key is not on the keyboard");
    Registration registration{combination, keycode, x_modifier_mask(combination.modifiers), {}};
    for (const auto& [id, other] : registrations_) {
      if (other.keycode == keycode && other.modifiers == registration.modifiers) {
        return make_error("The combination is registered already");
      }
    }
    // Every state of the lock keys that a user may leave on.
    auto states = lock_variants(registration.modifiers, lock_mask_);
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(states.size());
    for (unsigned state : states) {
      cookies.push_back(xcb_grab_key_checked(xcb_, 0, static_cast<xcb_window_t>(root_),
                                             static_cast<std::uint16_t>(state), keycode, XCB_GRAB_MODE_ASYNC,
                                             XCB_GRAB_MODE_ASYNC));
    }
    bool refused = false;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
      if (xcb_generic_error_t* error = xcb_request_check(xcb_, cookies[i])) {
        std::free(error);
        refused = true;
      } else {
        registration.grabbed.push_back(states[i]);
      }
    }
    if (refused) {
      // All lock states or none, so that the hotkey does not work only with the locks off.
      ungrab(registration);
      return make_error("The combination is held by another program");
    }
    return registration;
  }

  void ungrab(Registration& registration) {
    std::vector<xcb_void_cookie_t> cookies;
    for (unsigned state : registration.grabbed) {
      cookies.push_back(xcb_ungrab_key_checked(xcb_, registration.keycode, static_cast<xcb_window_t>(root_),
                                               static_cast<std::uint16_t>(state)));
    }
    for (auto cookie : cookies) std::free(xcb_request_check(xcb_, cookie));
    registration.grabbed.clear();
  }

  // After a change of the keyboard mapping, the keys may sit on other keycodes and the lock keys
  // on other modifiers: grab again what moved.
  void follow_mapping() {
    unsigned old_locks = lock_mask_;
    read_keyboard();
    repeats_.clear();
    for (auto it = registrations_.begin(); it != registrations_.end();) {
      Registration& registration = it->second;
      KeyCode keycode = XKeysymToKeycode(display_.get(), x_keysym(registration.combination.key));
      if (keycode == registration.keycode && old_locks == lock_mask_) {
        ++it;
        continue;
      }
      HotkeyCombination combination = registration.combination;
      ungrab(registration);
      registration.keycode = 0;  // not compared with itself
      auto again = grab(combination);
      if (again) {
        registration = std::move(*again);
        ++it;
      } else {
        it = registrations_.erase(it);
      }
    }
  }

  std::optional<int> handle(XEvent& event) {
    switch (event.type) {
      case KeyPress: {
        const auto& key = event.xkey;
        bool repeat = repeats_.press_is_repeat(key.keycode, static_cast<std::uint32_t>(key.time));
        unsigned state = key.state & kCoreModifiers & ~lock_mask_;
        for (const auto& [id, registration] : registrations_) {
          if (registration.keycode != key.keycode || registration.modifiers != state) continue;
          if (repeat && (registration.combination.modifiers & kModNoRepeat)) return std::nullopt;
          return id;
        }
        return std::nullopt;
      }
      case KeyRelease:
        repeats_.released(event.xkey.keycode, static_cast<std::uint32_t>(event.xkey.time));
        return std::nullopt;
      case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        if (event.xmapping.request != MappingPointer) follow_mapping();
        return std::nullopt;
      default: return std::nullopt;
    }
  }

  DisplayPtr display_;
  xcb_connection_t* xcb_;
  Window root_;
  posix::UniqueFd wake_;
  std::shared_ptr<WakeDirectory> directory_;
  std::uint32_t thread_id_;
  unsigned lock_mask_ = LockMask;
  KeyRepeatFilter repeats_;
  std::map<int, Registration> registrations_;
};

class X11Hotkeys : public Hotkeys {
 public:
  Result<std::unique_ptr<HotkeyListener>> open_listener() override {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) return make_error("Could not access the display");
    posix::UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.valid()) return errno_error(errno);
    return std::unique_ptr<HotkeyListener>(
        std::make_unique<X11HotkeyListener>(std::move(display), std::move(wake), directory_));
  }

  Status post_reload(std::uint32_t thread_id) override {
    std::lock_guard lock(directory_->mutex);
    auto found = directory_->wake_fds.find(thread_id);
    if (found == directory_->wake_fds.end()) return make_error("No hotkey listener runs on that thread");
    std::uint64_t one = 1;
    if (::write(found->second, &one, sizeof one) < 0 && errno != EAGAIN) return errno_error(errno);
    return {};
  }

 private:
  std::shared_ptr<WakeDirectory> directory_ = std::make_shared<WakeDirectory>();
};

}  // namespace

std::shared_ptr<Hotkeys> make_system_hotkeys() { return std::make_shared<X11Hotkeys>(); }

}  // namespace pictavo::os
