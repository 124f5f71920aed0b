#ifndef QUILLPOST_RUNCONTROL_CONFIG_ERROR_H_
#define QUILLPOST_RUNCONTROL_CONFIG_ERROR_H_

#include "common/text.h"

/// The configuration error screen: its two rows, then on row 13 `reason`,
/// the sentence of the SettingsFault that refused the file; before the
/// console starts, the reason as a message on standard error that names the
/// file. Ends the process with exit code 254.
[[noreturn]] void ConfigError(const Text& reason);

#endif  // QUILLPOST_RUNCONTROL_CONFIG_ERROR_H_
