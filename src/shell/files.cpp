/*
 * Asks stat, following symlinks, whether a path names an ordinary file.
 */
#include "shell/files.h"

#include <sys/stat.h>

bool file_is_regular(const char* path)
{
    struct stat st;
    return path != nullptr && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
