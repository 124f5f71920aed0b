#ifndef QUILLPOST_TESTING_SCRATCH_FOLDER_H_
#define QUILLPOST_TESTING_SCRATCH_FOLDER_H_

#include <string>

/// A new empty folder under /tmp, removed with all it holds when the object
/// goes. Aborts with a message when the folder cannot be made.
class ScratchFolder {
 public:
  /// The folder is /tmp/quill-`tag`-XXXXXX.
  explicit ScratchFolder(const std::string& tag);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

#endif  // QUILLPOST_TESTING_SCRATCH_FOLDER_H_
