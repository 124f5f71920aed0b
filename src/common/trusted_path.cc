/*
 * Resolves a file name step by step instead of leaving it to the system, so that the owner of each
 * symbolic link can be checked before the link is followed, and words the refusals and the advice
 * that go with them. FindName drives the walk: PartAt cuts off the next part, ReadLink fetches a
 * link's text, and MoveTo moves the held folder descriptor on; OpenTrusted then opens what was
 * found. RootDistrust turns a stat result into a Refusal, from which RootWayOut makes its advice.
 * FindName and OpenTrusted judge links only, so RootDistrust is a separate call.
 */
#include "common/trusted_path.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "common/decimal.h"
#include "common/report.h"
#include "common/shell_quote.h"

namespace {

// The kernel's own limit on the links it follows for one name.
constexpr int kMostLinks = 40;

// Both rules end a sentence: they start with a comma and are appended last, after a cause such as
// "it belongs to bbs".
constexpr std::string_view kLinkRule = ", and only your own links and root's are followed";
constexpr std::string_view kRootRule = ", and a run as root trusts only what root alone may change";

// "bbs", or "user 1234" for a number the system has no name for.
Text UserName(uid_t user) {
  if (const passwd* entry = getpwuid(user)) return Text(entry->pw_name);
  Text name("user ");
  AppendDecimal(name, static_cast<std::uint32_t>(user));
  return name;
}

Text GroupName(gid_t groupId) {
  if (const struct group* entry = getgrgid(groupId)) return Text(entry->gr_name);
  Text name("group ");
  AppendDecimal(name, static_cast<std::uint32_t>(groupId));
  return name;
}

// The next part of `path` from `at` on (a run of slashes is one), and where
// the rest begins; an empty part at the end.
struct Part {
  std::string_view name;
  std::size_t next;
  // Nothing follows it, not even a slash, which would make it a folder: the
  // name's last part, which may be a file or still to be made.
  bool final;
};

// For "a//b/", starting at 0 gives "a" with `next` 3, and starting at 3 gives "b" with `next` 5,
// not final because of the slash behind it. Starting at 5 gives the empty part.
Part PartAt(std::string_view path, std::size_t at) {
  while (at < path.size() && path[at] == '/') ++at;
  std::size_t end = at;
  while (end < path.size() && path[end] != '/') ++end;
  std::size_t next = end;
  while (next < path.size() && path[next] == '/') ++next;
  return {path.substr(at, end - at), next, end == path.size()};
}

// Reads the link `part` in `folder`, which `status` (its own) says belongs
// to a user the run may follow, into `text`. False when it was swapped for
// another meanwhile, so that the part must be looked at again.
bool ReadLink(int folder, const char* part, const struct stat& status, FilePath& text, int& error) {
  // One byte more than a FilePath holds: readlinkat cuts a long text without an error, so a
  // completely filled buffer is the sign that the text does not fit.
  char bytes[FilePath::kCapacity + 1];
  const ssize_t got = readlinkat(folder, part, bytes, sizeof bytes);
  if (got < 0) {
    // A failure also returns true, with `error` set; false is kept for the case in which the
    // caller should look again.
    error = errno;
    return true;
  }
  if (static_cast<std::size_t>(got) >= sizeof bytes) {
    error = ENAMETOOLONG;
    return true;
  }
  struct stat again;
  // The owner was checked on `status`, taken before the text was read. The text counts only if
  // inode, device and owner still match, or it could come from a link nobody checked.
  if (fstatat(folder, part, &again, AT_SYMLINK_NOFOLLOW) != 0 || again.st_ino != status.st_ino ||
      again.st_dev != status.st_dev || again.st_uid != status.st_uid) {
    return false;
  }
  text = FilePath(std::string_view(bytes, static_cast<std::size_t>(got)));
  error = 0;
  return true;
}

Refusal ForeignLink(uid_t owner, bool itself) {
  Refusal refusal;
  refusal.cause = Text(itself ? "it is a symbolic link owned by "
                              : "it leads through a symbolic link owned by ");
  refusal.cause.Append(UserName(owner));
  refusal.cause.Append(kLinkRule);
  return refusal;
}

// Replaces `folder` with `next`, closing the one it held.
void MoveTo(int& folder, int next) {
  close(folder);
  folder = next;
}

// An empty word is written as '' because a shell would otherwise drop it and shift the arguments
// after it.
void AppendQuotedWord(WayOut& out, std::string_view word) {
  out.Append(word.empty() ? std::string_view("''") : QuotedName(word).View());
}

}  // namespace

FilePath FolderPathOf(int folder, std::string_view fallback) {
  char link[40];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
  char bytes[FilePath::kCapacity + 1];
  const ssize_t got = readlink(link, bytes, sizeof bytes);
  // readlink adds no terminating NUL, so the length has to come from `got`. A full buffer may hold
  // a cut path, and a text that does not start with a slash is no absolute path; both give the
  // fallback.
  if (got <= 0 || static_cast<std::size_t>(got) >= sizeof bytes || bytes[0] != '/') {
    return FilePath(fallback);
  }
  return FilePath(std::string_view(bytes, static_cast<std::size_t>(got)));
}

Refusal RefusalOf(std::string_view cause) {
  Refusal refusal;
  refusal.cause = Text(cause);
  return refusal;
}

Refusal SystemRefusal(int errorNumber) { return RefusalOf(SystemCause(errorNumber).View()); }

bool MayFollowLink(uid_t linkOwner, uid_t user) { return linkOwner == user || linkOwner == 0; }

Changer WhoMayChange(const struct stat& status) {
  // The first match wins, from the widest power down: an owner can change the mode itself, so the
  // bits matter only for root's files. With group 100, mode 0666 gives kAnyone and 0664 gives
  // kGroup.
  if (status.st_uid != 0) return Changer::kOwner;
  if ((status.st_mode & S_IWOTH) != 0) return Changer::kAnyone;
  if ((status.st_mode & S_IWGRP) != 0 && status.st_gid != 0) return Changer::kGroup;
  return Changer::kRootAlone;
}

std::optional<Refusal> RootDistrust(const struct stat& status, bool folder, uid_t user) {
  if (user != 0) return std::nullopt;
  const Changer changer = WhoMayChange(status);
  if (changer == Changer::kRootAlone) return std::nullopt;
  Refusal refusal;
  refusal.changer = changer;
  refusal.folder = folder;
  refusal.owner = status.st_uid;
  refusal.group = status.st_gid;
  const std::string_view it = folder ? "its folder" : "it";
  switch (changer) {
    case Changer::kOwner:
      refusal.cause = Text(it);
      refusal.cause.Append(" belongs to ");
      refusal.cause.Append(UserName(status.st_uid));
      break;
    case Changer::kGroup:
      refusal.cause = Text("the group ");
      refusal.cause.Append(GroupName(status.st_gid));
      refusal.cause.Append(" may change ");
      refusal.cause.Append(it);
      break;
    case Changer::kAnyone:
      refusal.cause = Text("anyone may change ");
      refusal.cause.Append(it);
      break;
    case Changer::kRootAlone:
      break;
  }
  refusal.cause.Append(kRootRule);
  return refusal;
}

WayOut RootWayOut(const Refusal& refusal, std::string_view name) {
  WayOut out;
  if (refusal.changer == Changer::kRootAlone) return out;
  if (refusal.changer == Changer::kOwner) {
    const Text owner = UserName(refusal.owner);
    out.Append("run it as ");
    out.Append(owner.View());
    out.Append(": runuser -u ");
    out.Append(owner.View());
    out.Append(" --");
    constexpr std::size_t kLongestCommand = 600;
    for (int i = 0; i < CommandWordCount(); ++i) {
      out.Append(" ");
      // Checked before each word against the whole sentence so far, not just the command. Once it
      // is past 600, "..." stands for all the remaining words, which leaves room for the crontab
      // ending.
      if (out.length > kLongestCommand) {
        out.Append("...");
        break;
      }
      AppendQuotedWord(out, CommandWord(i));
    }
    out.Append(", or from ");
    out.Append(owner.View());
    out.Append("'s own crontab");
    return out;
  }
  if (refusal.folder && refusal.changer == Changer::kAnyone) {
    out.Append(
        "put the bulletins in a folder that only root may change, or run it as the "
        "board's own user");
    return out;
  }
  out.Append(refusal.folder ? "let only root change its folder (chmod "
                            : "let only root change it (chmod ");
  out.Append(refusal.changer == Changer::kGroup ? "g-w " : "o-w ");
  if (refusal.folder) {
    const std::string_view folder = FolderPart(name);
    // The resolved path is preferred, since links may have led away from the folder in the name.
    // Without it the name's own folder is used, and "." for a bare file name.
    AppendQuotedWord(out, !refusal.where.Empty() ? refusal.where.View()
                          : folder.empty()       ? std::string_view(".")
                                                 : folder);
  } else {
    AppendQuotedWord(out, name);
  }
  out.Append(")");
  if (refusal.changer == Changer::kGroup) {
    out.Append(", or run it as a user of the group ");
    out.Append(GroupName(refusal.group).View());
  }
  return out;
}

std::optional<Refusal> CallersDescriptor(int number, bool forWriting) {
  const int flags = fcntl(number, F_GETFD);
  // The access mode is a value under a mask and not a set of bits, O_RDONLY being 0, so it is
  // compared as a whole. O_RDWR therefore passes for both uses.
  const int mode = flags < 0 ? -1 : fcntl(number, F_GETFL) & O_ACCMODE;
  if (flags < 0 || (flags & FD_CLOEXEC) != 0 || mode == (forWriting ? O_RDONLY : O_WRONLY)) {
    return SystemRefusal(EBADF);
  }
  return std::nullopt;
}

std::optional<Refusal> FindName(const FilePath& name, FoundName& found) {
  // Reset first, so that after any refusal `found.folder` is -1 and the caller has nothing to
  // close.
  found = FoundName();
  if (name.tooLong) return SystemRefusal(ENAMETOOLONG);
  const uid_t user = geteuid();
  FilePath rest = name;
  std::size_t at = 0;
  int folder = open(rest.View().starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return SystemRefusal(errno);
  // From here until the end `folder` is owned by this function, and each refusal must go through
  // `fail` to close it.
  const auto fail = [&folder](Refusal refusal) {
    close(folder);
    return std::optional<Refusal>(refusal);
  };
  int links = 0;
  for (;;) {
    const Part part = PartAt(rest.View(), at);
    if (part.name.empty()) {
      // "/" itself, or a name that ends in a slash: its folder is the name.
      found.leaf = Text(".");
      break;
    }
    // Checked before the PathPart is made, so that a shortened name is never looked up in place of
    // the real one.
    if (part.name.size() > PathPart::kCapacity) return fail(SystemRefusal(ENAMETOOLONG));
    const PathPart named(part.name);
    const char* const partName = named.chars;

    struct stat status;
    if (fstatat(folder, partName, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      // Only a final part may be missing. "NEW/" is not final because of its slash, so it is
      // refused with ENOENT.
      if (errno == ENOENT && part.final) {
        found.leaf = Text(part.name);
        break;
      }
      return fail(SystemRefusal(errno));
    }
    if (S_ISLNK(status.st_mode)) {
      // Counted before the link is read, so that a link that keeps being swapped also uses up the
      // limit: 40 rounds are allowed and the 41st gives ELOOP.
      if (++links > kMostLinks) return fail(SystemRefusal(ELOOP));
      if (!MayFollowLink(status.st_uid, user)) {
        // "It is a link" fits only when the name itself ends in the first link met. After a link
        // has been followed, or with more parts to come, the cause says "leads through".
        return fail(
            ForeignLink(status.st_uid, links == 1 && part.final && rest.View() == name.View()));
      }
      FilePath text;
      int error = 0;
      if (!ReadLink(folder, partName, status, text, error)) continue;
      if (error != 0) return fail(SystemRefusal(error));
      // The link's text stands in for the part, and what followed it stays.
      const std::string_view behind = rest.View().substr(part.next);
      if (!part.final) (void)text.Append("/");
      (void)text.Append(behind);
      if (text.tooLong) return fail(SystemRefusal(ENAMETOOLONG));
      // An absolute text starts again at the root; a relative one goes on from `folder`, which is
      // the folder the link stands in.
      if (text.View().starts_with('/')) {
        const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) return fail(SystemRefusal(errno));
        MoveTo(folder, root);
      }
      rest = text;
      // `rest` now holds only what is still to be walked, as the parts already passed live on in
      // `folder`.
      at = 0;
      continue;
    }
    if (part.final) {
      found.leaf = Text(part.name);
      found.exists = true;
      found.status = status;
      break;
    }
    // Opened relative to the held folder, so ".." means the parent of the folder really reached,
    // even behind a link. A part that is no folder, as in "FILE/NEWS", fails with ENOTDIR.
    const int next = openat(folder, partName, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // Swapped for a link since it was looked at: look again.
      if (errno == ELOOP && ++links <= kMostLinks) continue;
      return fail(SystemRefusal(errno));
    }
    MoveTo(folder, next);
    at = part.next;
  }
  // The loop leaves without a status when the name ends in a slash, so it is taken from the folder
  // itself.
  if (found.leaf.View() == "." && fstat(folder, &found.status) == 0) found.exists = true;
  found.folder = folder;
  return std::nullopt;
}

int OpenTrusted(const FilePath& name, int flags, Refusal& refusal) {
  FoundName found;
  if (std::optional<Refusal> refused = FindName(name, found)) {
    refusal = *refused;
    return -1;
  }
  // Close-on-exec is set only if `flags` asks for it, and CallersDescriptor takes a descriptor
  // without it for one handed over.
  const int descriptor =
      openat(found.folder, PathPart(found.leaf.View()).chars, O_RDONLY | O_NOFOLLOW | flags);
  // Saved before the close, which may overwrite errno.
  const int error = errno;
  close(found.folder);
  if (descriptor < 0) {
    // A link that took the last part's place since it was found.
    refusal = SystemRefusal(error);
    return -1;
  }
  return descriptor;
}
