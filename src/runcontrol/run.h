#ifndef QUILLPOST_RUNCONTROL_RUN_H_
#define QUILLPOST_RUNCONTROL_RUN_H_

/// The whole run, from hiding the cursor to the finish screen; never returns.
[[noreturn]] void RunQuillpost(int argc, const char* const* argv);

#endif  // QUILLPOST_RUNCONTROL_RUN_H_
