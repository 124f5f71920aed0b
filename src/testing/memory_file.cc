/*
 * Gives tests files that live in memory but are reached through ordinary descriptors, and a set of
 * three bulletin files built on them. MemorySinks makes its files when constructed and closes them
 * when destroyed; in between, Bytes flushes one and reads it back.
 */
#include "testing/memory_file.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "console/terminal.h"

namespace {

[[noreturn]] void Abort(const char* call) {
  std::perror(call);
  std::abort();
}

}  // namespace

int MemoryFile(std::string_view bytes) {
  const int descriptor = memfd_create("memory-file", MFD_CLOEXEC);
  if (descriptor < 0) Abort("memfd_create");
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
    // A short write only moves `written` on; a return of 0 aborts, since the loop would otherwise
    // never end.
    if (n <= 0) Abort("write to the memory file");
    written += static_cast<std::size_t>(n);
  }
  // Writing left the position at the end, where a reader would find nothing.
  if (lseek(descriptor, 0, SEEK_SET) != 0) Abort("lseek in the memory file");
  return descriptor;
}

std::string FileBytes(int descriptor) {
  struct stat status;
  if (fstat(descriptor, &status) != 0) Abort("fstat");
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  for (std::size_t got = 0; got < bytes.size();) {
    const ssize_t n =
        pread(descriptor, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n <= 0) Abort("pread");
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

MemorySinks::MemorySinks() {
  LiveScreen() = ScreenState();
  OpenConsoleEcho();
  for (BulletinFile* file : Files()) {
    file->descriptor = MemoryFile("");
    file->name = FilePath("memory");
  }
}

MemorySinks::~MemorySinks() {
  for (BulletinFile* file : Files()) close(file->descriptor);
}

std::string MemorySinks::Bytes(Sink sink) {
  // The value of `sink` is the index, so Files() has to keep the order of the enum: kColour is 2
  // and picks ColourFile.
  BulletinFile& file = *Files()[static_cast<std::size_t>(sink)];
  FlushBulletinFile(file);
  return FileBytes(file.descriptor);
}

std::array<BulletinFile*, 3> MemorySinks::Files() {
  return {&out.PlainFile, &out.MonoFile, &out.ColourFile};
}
