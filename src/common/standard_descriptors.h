#ifndef QUILLPOST_COMMON_STANDARD_DESCRIPTORS_H_
#define QUILLPOST_COMMON_STANDARD_DESCRIPTORS_H_

/// Opens /dev/null on each of the descriptors 0, 1 and 2 that the program was
/// started with closed, in the mode that fails their use as gnulib's stdopen
/// does: write-only for standard input, so that a text read from it fails
/// rather than passing for an empty one, read-only for standard output and
/// error, so that a write to them fails as it would have. Called first of all, so that no file
/// opened later takes one of their numbers, where QUILL.CFG would be read as the text of `-` or a
/// message written into a bulletin. When /dev/null cannot be opened the run ends at once as an I/O
/// error on it.
void OpenClosedStandardDescriptors();

#endif  // QUILLPOST_COMMON_STANDARD_DESCRIPTORS_H_
