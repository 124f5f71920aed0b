#ifndef QUILLPOST_TESTING_MEMORY_FILE_H_
#define QUILLPOST_TESTING_MEMORY_FILE_H_

#include <array>
#include <string>
#include <string_view>

#include "bulletins/output_set.h"

// In-memory files (memfd), so that the readers and writers under test meet
// their bytes through real read and write calls. A failure to make or read
// one is the test machine's, not the code's: it aborts with a message.

/// An anonymous in-memory file holding `bytes`, positioned at its start.
int MemoryFile(std::string_view bytes);

/// Every byte the file behind `descriptor` holds, whatever its position,
/// which stays as it is.
std::string FileBytes(int descriptor);

/// The three files of an OutputSet, each an empty in-memory file, and the
/// composer's sink bound to them. The console echo renders into a fresh live
/// screen model with no terminal to write to, so the cursor it leaves tells how
/// many lines reached the console. Its buffers are large: keep one in static
/// storage, not on the stack.
class MemorySinks {
 public:
  enum Sink { kPlain, kMono, kColour };

  MemorySinks();
  ~MemorySinks();
  MemorySinks(const MemorySinks&) = delete;
  MemorySinks& operator=(const MemorySinks&) = delete;

  /// What `sink` has received so far, its buffer handed on first.
  std::string Bytes(Sink sink);

  OutputSet out;
  LineSink lineSink = BulletinSink(out);

 private:
  std::array<BulletinFile*, 3> Files();
};

#endif  // QUILLPOST_TESTING_MEMORY_FILE_H_
