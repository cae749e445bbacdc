#include "output/file_permissions.h"

#include <unistd.h>

namespace files {

void give_permissions(int fd, const struct stat* replaced) {
  if (replaced != nullptr) {
    // Where neither the owner nor the group can be kept, the new file has
    // the process's: nothing to tell.
    const bool owned = fchown(fd, replaced->st_uid, replaced->st_gid) == 0 ||
                       fchown(fd, static_cast<uid_t>(-1), replaced->st_gid) == 0;
    static_cast<void>(owned);
    fchmod(fd, replaced->st_mode & 07777);
    return;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, static_cast<mode_t>(0666 & ~mask));
}

}  // namespace files
