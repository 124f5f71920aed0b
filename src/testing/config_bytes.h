#ifndef QUILLPOST_TESTING_CONFIG_BYTES_H_
#define QUILLPOST_TESTING_CONFIG_BYTES_H_

#include <string_view>

#include "config/settings_lines.h"

/// The lines of a QUILL.CFG that holds `bytes`, read through an in-memory
/// file by the reader that a run uses.
SettingsLines SettingsLinesOf(std::string_view bytes);

#endif  // QUILLPOST_TESTING_CONFIG_BYTES_H_
