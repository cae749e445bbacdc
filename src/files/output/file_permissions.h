#pragma once

#include <sys/stat.h>

namespace files {

// Gives the new file open at `fd` the permissions of the regular file it is
// to replace, `replaced`, and its owner and group where the system allows;
// with none, those a new file normally gets (0666 less the umask).
void give_permissions(int fd, const struct stat* replaced);

}  // namespace files
