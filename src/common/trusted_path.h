#ifndef QUILLPOST_COMMON_TRUSTED_PATH_H_
#define QUILLPOST_COMMON_TRUSTED_PATH_H_

#include <optional>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

#include "common/bounded_text.h"
#include "common/file_path.h"
#include "common/text.h"

// Whom a run trusts: the user running it, and root. A symbolic link that
// another user owns is never followed, wherever it stands in a name and at
// any depth of a chain, since its owner could aim the run at any file the
// user may read or write; and a run as root uses no file and no folder that
// anyone but root may change, the rule of sshd's StrictModes and logrotate,
// since whoever may change them could swap them for anything.
//
// Names are found part by part, each folder held open while the next part is
// looked up in it, so that what was checked is what is used: a link swapped
// in meanwhile is never followed on another's word.

/// Whether a run by `user` may follow a symbolic link owned by `linkOwner`:
/// only its own and root's.
bool MayFollowLink(uid_t linkOwner, uid_t user);

/// Who besides root may change a file or folder.
enum class Changer {
  kRootAlone,
  kOwner,   ///< it belongs to a user other than root
  kGroup,   ///< a group other than root's may write it
  kAnyone,  ///< anyone may write it
};

/// Who besides root may change what has `status`; a folder whose sticky bit
/// keeps others from renaming what they do not own counts all the same,
/// since its users may still add names to it.
Changer WhoMayChange(const struct stat& status);

/// Why a run will not use a file: the cause FileTrouble shows, and, when a
/// run as root refuses it for who else may change it, that and who it is.
struct Refusal {
  Text cause;
  Changer changer = Changer::kRootAlone;
  /// What `changer` is about: the file's folder rather than the file.
  bool folder = false;
  uid_t owner = 0;
  gid_t group = 0;
  /// The folder's absolute path, where it is known and fits.
  Text where;
};

/// The absolute path of the folder open on `folder` (from /proc), or
/// `fallback` where the system cannot tell.
FilePath FolderPathOf(int folder, std::string_view fallback);

/// The refusal whose cause is `cause`.
Refusal RefusalOf(std::string_view cause);

/// The refusal for the system's failure `errorNumber` (SystemCause).
Refusal SystemRefusal(int errorNumber);

/// For a run as root (`user` 0): the refusal of a file (or, with `folder`,
/// of a file's folder) with `status` that anyone else may change; none when
/// root alone may change it, and none for any other user.
std::optional<Refusal> RootDistrust(const struct stat& status, bool folder, uid_t user);

/// What a run refused for RootDistrust can do instead, one sentence: run as
/// the owner (with the command line as it was given, after `runuser -u
/// OWNER --`, or from the owner's crontab), or let only root change the
/// file or folder; `name` is the file's name as the user gave it. Empty for
/// any other refusal, which has no way out to tell.
using WayOut = BoundedText<1024>;
WayOut RootWayOut(const Refusal& refusal, std::string_view name);

/// Whether the descriptor `number`, named as DescriptorNamed names it, may
/// be used for a file: it must have come with the program (the program's own
/// are all close-on-exec, and one without the flag was handed over, as a
/// shell's `5>>log` hands it) and be open for writing or, without
/// `forWriting`, for reading. The refusal (EBADF) when not.
std::optional<Refusal> CallersDescriptor(int number, bool forWriting);

/// Where a name leads: the folder its last part is in, open for looking up
/// names only (O_PATH, so that a folder one may write but not list works
/// too), that part, and what it is there.
struct FoundName {
  int folder = -1;
  /// The last part, never a symbolic link; "." for a name ending in a slash.
  Text leaf;
  bool exists = false;
  struct stat status {};
};

/// Follows `name` (relative to the working folder, or absolute) part by part
/// as the system would, through the symbolic links that MayFollowLink allows
/// for the effective user, to its last part, which may not exist yet. None
/// on success, and the caller closes `found.folder`; else the refusal: a
/// link of another's ("it is a symbolic link owned by bbs, ..."), or the
/// system's words (ENAMETOOLONG for a name marked too long, ELOOP past 40
/// links, ENOENT for a missing folder).
std::optional<Refusal> FindName(const FilePath& name, FoundName& found);

/// Opens `name` for reading as a run trusts its links: FindName, then its
/// last part without following a link, with `flags` besides O_RDONLY and
/// O_NOFOLLOW. The descriptor, or -1 and the refusal in `refusal`.
int OpenTrusted(const FilePath& name, int flags, Refusal& refusal);

#endif  // QUILLPOST_COMMON_TRUSTED_PATH_H_
