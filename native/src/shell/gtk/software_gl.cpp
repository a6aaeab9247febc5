#include "shell/gtk/software_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gdk/gdkx.h>

#include <cstring>

namespace pictavo::shell::gtk {
namespace {

constexpr const char* kCpuPainting = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
// Mesa marks the device of a display it renders in software with this extension.
constexpr const char* kSoftwareDevice = "EGL_MESA_device_software";

class EglDisplay {
 public:
  explicit EglDisplay(Display* x) {
    auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_display == nullptr) return;
    display_ = get_display(EGL_PLATFORM_X11_KHR, x, nullptr);
    if (display_ != EGL_NO_DISPLAY && eglInitialize(display_, nullptr, nullptr) == EGL_FALSE) display_ = EGL_NO_DISPLAY;
  }
  ~EglDisplay() {
    if (display_ != EGL_NO_DISPLAY) eglTerminate(display_);
  }
  EglDisplay(const EglDisplay&) = delete;
  EglDisplay& operator=(const EglDisplay&) = delete;

  // Only a display whose device says so counts: anything unknown keeps WebKit's own choice.
  bool renders_in_software() const {
    if (display_ == EGL_NO_DISPLAY) return false;
    auto query_display =
        reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(eglGetProcAddress("eglQueryDisplayAttribEXT"));
    auto query_device = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    EGLAttrib device = 0;
    if (query_display == nullptr || query_device == nullptr ||
        query_display(display_, EGL_DEVICE_EXT, &device) == EGL_FALSE || device == 0) {
      return false;
    }
    const char* extensions = query_device(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS);
    return has_word(extensions, kSoftwareDevice);
  }

 private:
  static bool has_word(const char* list, const char* word) {
    if (list == nullptr) return false;
    std::size_t length = std::strlen(word);
    for (const char* at = std::strstr(list, word); at != nullptr; at = std::strstr(at + 1, word)) {
      bool starts = at == list || at[-1] == ' ';
      bool ends = at[length] == '\0' || at[length] == ' ';
      if (starts && ends) return true;
    }
    return false;
  }

  EGLDisplay display_ = EGL_NO_DISPLAY;
};

}  // namespace

bool gl_renders_in_software(GdkDisplay* display) {
  return GDK_IS_X11_DISPLAY(display) && EglDisplay(GDK_DISPLAY_XDISPLAY(display)).renders_in_software();
}

void paint_pages_on_the_cpu_without_a_gpu(bool gl_in_software) {
  if (gl_in_software && g_getenv(kCpuPainting) == nullptr) g_setenv(kCpuPainting, "1", FALSE);
}

}  // namespace pictavo::shell::gtk
