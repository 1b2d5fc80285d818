#pragma once
// Opening a file by name without being led elsewhere by a link someone else
// planted in a shared directory.
//
// In a directory that is sticky and writable by everyone (/tmp) anybody may
// create a name, but only its owner may remove it. A symbolic link there
// under the name a program is about to open sends the program's write to
// whatever file the link names, with the program's rights: root's report
// into a file only root may write. The system refuses such a follow where
// fs.protected_symlinks is 1, not everywhere. OpenByName keeps the same
// rule itself: a link in a sticky world-writable directory is followed only
// when its owner is the process's effective user or the directory's owner.
#include <sys/types.h>

namespace qmr::platform {

// Opens `path` like open(2) with `flags` and `mode`, and gives the same
// answer (a descriptor, or -1 with errno) except for a link the rule above
// refuses: then -1 with EACCES, as the system refuses it, and no file
// anywhere is created, cut or opened. Every link on the way is judged, the
// last name's and every directory's.
//
// The judgement is made on the link itself, not on a look before the open:
// each name is opened relative to the directory already reached and never
// followed by the system (O_NOFOLLOW, O_PATH); a link found so is examined
// through its own descriptor, next to the descriptor of the directory that
// holds it, and followed by reading that same link's text. Nobody can swap
// the link or the directory between the judgement and the follow.
//
// A path without any link is opened by one call (openat2 refusing links);
// only a path with one is walked. Allocates nothing; async-signal-safe. The
// walk uses at most three descriptors at a time (the directory, the name,
// the file). A name longer than PATH_MAX
// once its links are spelled out fails with ENAMETOOLONG, more than 40
// links with ELOOP, as the system's own lookup does.
int OpenByName(const char* path, int flags, mode_t mode);

}  // namespace qmr::platform
