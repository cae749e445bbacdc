#include "output/file_permissions.h"

#include <unistd.h>

namespace files {

void give_permissions(int fd, const struct stat* replaced) {
  if (replaced != nullptr) {
    if (fchown(fd, replaced->st_uid, replaced->st_gid) != 0)
      static_cast<void>(fchown(fd, static_cast<uid_t>(-1), replaced->st_gid));
    fchmod(fd, replaced->st_mode & 07777);
    return;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, static_cast<mode_t>(0666 & ~mask));
}

}  // namespace files
