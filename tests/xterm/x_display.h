#ifndef QUILLPOST_TESTS_XTERM_X_DISPLAY_H_
#define QUILLPOST_TESTS_XTERM_X_DISPLAY_H_

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

struct _XDisplay;

namespace xterm {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  bool operator==(const Rgb&) const = default;
};
std::string ToString(Rgb colour);

/// A picture of a window, row by row from the top left.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  Rgb& At(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

/// Writes `image` as an 8-bit RGB PNG; throws std::runtime_error on failure.
void WritePng(const Image& image, const std::filesystem::path& path);

using Clock = std::chrono::steady_clock;

/// A private Xvfb server (the first free display number, 24-bit colour) and
/// one connection to it; both end with the object.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  /// The DISPLAY value for clients, ":N".
  const std::string& Name() const { return name_; }

  /// The window's own area (its border left out) as the server holds it.
  Image Capture(unsigned long window) const;
  /// Gives `window` the keyboard focus, as a click on it would.
  void Focus(unsigned long window) const;
  /// Presses and releases the key that makes `keysym` through the XTest
  /// extension, with Shift where the keyboard map needs it and Control when
  /// asked. Returns the time just before the key's press left for the server.
  Clock::time_point PressKey(unsigned long keysym, bool control = false) const;

 private:
  pid_t server_ = -1;
  std::string name_;
  _XDisplay* display_ = nullptr;
};

}  // namespace xterm

#endif  // QUILLPOST_TESTS_XTERM_X_DISPLAY_H_
