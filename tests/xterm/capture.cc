// Takes the README's pictures from the real terminal window: quillpost runs
// `quillpost NEWS` in a copy of the example board in the xterm of the xterm
// tests, and the window is saved as it shows the title picture and as it
// shows the colour bulletin's echo.
//
//   xterm_capture OUTPUT_DIRECTORY
//
// writes OUTPUT_DIRECTORY/xterm_title.png and xterm_bulletin.png. The clock
// starts at 09:04:52 on 5 March 1995 (libfaketime), so that the bulletin's
// date row reads the same at every render, as in the ansilove picture.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include <X11/keysym.h>

#include "program_screens.h"
#include "x_display.h"
#include "xterm_run.h"

namespace fs = std::filesystem;
using namespace xterm;

namespace {

bool Saved(const Shot& shot, const fs::path& path, const char* what) {
  if (shot.check.mismatches != 0) {
    std::fprintf(stderr, "xterm_capture: the window never showed the %s:\n%s", what,
                 shot.check.Describe().c_str());
    return false;
  }
  WritePng(shot.image, path);
  std::printf("wrote %s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
    return 2;
  }
  const fs::path output = fs::absolute(argv[1]);
  std::string pattern = (fs::temp_directory_path() / "quillpost-capture-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path work = pattern;
  fs::create_directory(work / "board");
  fs::create_directory(work / "reports");
  for (const char* name : {"QUILL.CFG", "NEWS"}) {
    fs::copy_file(fs::path(QUILL_XTERM_BOARD) / name, work / "board" / name);
  }

  bool ok = false;
  try {
    VirtualDisplay display;
    XtermRun run(display, RunSettings{QUILL_XTERM_PROGRAM,
                                      {"NEWS"},
                                      work / "board",
                                      {"LD_PRELOAD=" QUILL_FAKETIME_LIBRARY,
                                       "FAKETIME=@1995-03-05 09:04:52"},
                                      work / "reports"});
    ok = Saved(run.WaitForScreen(Title(), 3s), output / "xterm_title.png", "title");
    run.WaitForScreen(TitleWithPrompt(), 8s);
    // Until the program waits for the key, a "$" is discarded: once more
    // while the prompt is still there.
    for (int attempt = 0; attempt < 5; ++attempt) {
      std::this_thread::sleep_for(100ms);
      run.Press(XK_dollar);
      std::this_thread::sleep_for(500ms);
      if (CheckScreen(run.Capture(), TitleWithPrompt(), run.Colours()).mismatches > 0) break;
    }
    const fs::path bulletin = work / "board" / "NEWS.ANS";
    ok = Saved(run.WaitForScreen([&] { return EchoOf(bulletin); }, 6s),
               output / "xterm_bulletin.png", "bulletin") &&
         ok;
    run.WaitForExit(10s);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "xterm_capture: %s\n", error.what());
  }
  fs::remove_all(work);
  return ok ? 0 : 1;
}
