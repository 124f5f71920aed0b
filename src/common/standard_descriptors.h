#ifndef QUILLPOST_COMMON_STANDARD_DESCRIPTORS_H_
#define QUILLPOST_COMMON_STANDARD_DESCRIPTORS_H_

/// Opens /dev/null on each of the descriptors 0, 1 and 2 that the program was
/// started with closed: read-only for standard input, write-only for standard
/// output and error. Called first of all, so that no file opened later takes
/// one of their numbers, where QUILL.CFG would be read as the text of `-` or
/// a message written into a bulletin. When /dev/null cannot be opened the run
/// ends at once as an I/O error on it.
void OpenClosedStandardDescriptors();

#endif  // QUILLPOST_COMMON_STANDARD_DESCRIPTORS_H_
