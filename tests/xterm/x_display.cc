/*
 * Runs an X server without a monitor, copies its windows' pixels, types keys into it and saves
 * pictures as PNG. The VirtualDisplay constructor starts Xvfb as a child process, learns its
 * display number through a pipe and connects; the destructor closes that connection before it
 * stops the server. Capture, Focus and PressKey share the connection, and a key goes to the window
 * holding the input focus, so Focus belongs before PressKey.
 */
#include "x_display.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <png.h>

namespace xterm {

std::string ToString(Rgb colour) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
  return text;
}

void WritePng(const Image& image, const std::filesystem::path& path) {
  // The owner closes the file when the function throws as well.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) throw std::runtime_error("cannot create " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports an error in the calls below by jumping back here
  // with a nonzero value, which leads to the throw. The null tests come first because png_jmpbuf
  // needs a valid structure.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot write " + path.string());
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows are handed to libpng as plain bytes, so a pixel must be exactly three bytes with no
  // padding.
  static_assert(sizeof(Rgb) == 3);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(
                           &image.pixels[static_cast<std::size_t>(y * image.width)]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

VirtualDisplay::VirtualDisplay() {
  // Xvfb picks a free display number and writes it to the pipe.
  int numberPipe[2];
  if (pipe(numberPipe) != 0) throw std::runtime_error("pipe");
  server_ = fork();
  if (server_ < 0) throw std::runtime_error("fork");
  if (server_ == 0) {
    close(numberPipe[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    // The pipe was made without close-on-exec, so its write end stays open across execl under this
    // number.
    const std::string fd = std::to_string(numberPipe[1]);
    execl(QUILL_XVFB, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
          "tcp", "-noreset", static_cast<char*>(nullptr));
    // _exit leaves the parent's buffered output and exit handlers, copied by fork, alone.
    _exit(127);
  }
  // With the parent's write end closed, a server that dies early gives end of file at once instead
  // of a full timeout.
  close(numberPipe[1]);
  std::string number;
  pollfd request{numberPipe[0], POLLIN, 0};
  // The ten seconds apply to each wait for a byte, not to the whole number.
  while (poll(&request, 1, 10000) > 0) {
    char c;
    if (read(numberPipe[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(numberPipe[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start (" QUILL_XVFB ")");
  name_ = ":" + number;
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot connect to Xvfb on " + name_);
  int event, error, major, minor;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    throw std::runtime_error("Xvfb has no XTest extension");
  }
}

VirtualDisplay::~VirtualDisplay() {
  if (display_ != nullptr) XCloseDisplay(display_);
  // kill with 0 or -1 would reach a whole group of processes, hence the test; waitpid then leaves
  // no zombie behind.
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

Image VirtualDisplay::Capture(unsigned long window) const {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    throw std::runtime_error("the window is gone");
  }
  XImage* shot = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                           static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (shot == nullptr) throw std::runtime_error("XGetImage failed");
  // The colour channels as the visual lays them out in a pixel value.
  auto channel = [](unsigned long pixel, unsigned long mask) {
    // Shifts the mask down to bit 0, then scales the channel to 0..255. For pixel 0x336699 and
    // mask 0xff00 the shift is 8 and the result 0x66; a 5-bit channel of 31 becomes 255.
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    return static_cast<std::uint8_t>(((pixel >> shift) & mask) * 255 / (mask != 0 ? mask : 1));
  };
  Image image;
  image.width = attributes.width;
  image.height = attributes.height;
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const unsigned long pixel = XGetPixel(shot, x, y);
      image.At(x, y) = Rgb{channel(pixel, shot->red_mask), channel(pixel, shot->green_mask),
                           channel(pixel, shot->blue_mask)};
    }
  }
  // Frees the pixel data along with the structure, so it has to follow the last XGetPixel.
  XDestroyImage(shot);
  return image;
}

void VirtualDisplay::Focus(unsigned long window) const {
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  // Waits until the server has handled the request, so that a key sent next finds the focus
  // already moved.
  XSync(display_, False);
}

Clock::time_point VirtualDisplay::PressKey(unsigned long keysym, bool control) const {
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  if (code == 0) throw std::runtime_error("no key makes keysym " + std::to_string(keysym));
  // If the key without modifiers gives another symbol, Shift is held: `A` sits on the key whose
  // plain symbol is `a`.
  const bool shift = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym;
  const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
  const KeyCode controlCode = XKeysymToKeycode(display_, XK_Control_L);
  if (control) XTestFakeKeyEvent(display_, controlCode, True, CurrentTime);
  if (shift) XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
  // The modifiers are settled before the clock is read, so their round trip is not part of a delay
  // measured from `pressed`.
  XSync(display_, False);
  const Clock::time_point pressed = Clock::now();
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  // Sends the press at once without waiting for a reply; otherwise it could sit in Xlib's buffer
  // after the time was taken.
  XFlush(display_);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  // The modifiers are released after the key, so they hold for the whole stroke and do not leak
  // into the next one.
  if (shift) XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
  if (control) XTestFakeKeyEvent(display_, controlCode, False, CurrentTime);
  XSync(display_, False);
  return pressed;
}

}  // namespace xterm
