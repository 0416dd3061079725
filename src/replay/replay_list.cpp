// The replay browser's list of one folder: scanning and sorting.
#include "replay/replay_list.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "persist/replay_file.h"

namespace {

constexpr char REPLAY_EXTENSION[] = ".krp";

// Case-insensitive, so "a.KRP" is listed, and a name that is only ".krp" matches too.
bool has_replay_extension(const char* name)
{
    const std::size_t n = std::strlen(name), ext = sizeof REPLAY_EXTENSION - 1;
    return n >= ext && strcasecmp(name + n - ext, REPLAY_EXTENSION) == 0;
}

// Adds a slash only when `directory` lacks one; an empty directory gives "/" + name.
std::string join(const char* directory, const char* name)
{
    std::string path = directory;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + name;
}

// A replay file's entry with its header values, or false when the file starts with another magic.
bool read_replay_entry(ReplayListEntry* e)
{
    struct Peek {
        int which;
        int32_t ReplayListEntry::*field;
    };
    static const Peek PEEKS[] = {
        {REPLAY_PEEK_SCORE, &ReplayListEntry::score},
        {REPLAY_PEEK_COMBO, &ReplayListEntry::combo},
        {REPLAY_PEEK_FLOOR, &ReplayListEntry::floor},
    };
    // Each peek opens and reads the file again; a foreign magic drops the entry, while an
    // unreadable file keeps it with zeros.
    for (const Peek& p : PEEKS) {
        int32_t value = 0;
        const ReplayPeek found = replay_peek(e->path.c_str(), p.which, &value);
        if (found == REPLAY_PEEK_NOT_A_REPLAY)
            return false;
        e->*p.field = found == REPLAY_PEEK_VALUE ? value : 0;
    }
    return true;
}

// The entry for one name of the folder, or false when it is not listed.
bool make_entry(const char* directory, const char* name, ReplayListEntry* e)
{
    // ".." is kept here and marked as the parent below.
    if (std::strcmp(name, ".") == 0)
        return false;
    *e = ReplayListEntry{join(directory, name), 0, 0, 0, 0, 0};
    struct stat st;
    // stat follows symlinks, so a link to a folder is listed as a folder and a dangling link is
    // dropped.
    if (stat(e->path.c_str(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode)) {
        e->is_directory = 1;
        e->is_parent = std::strcmp(name, "..") == 0;
        return true;
    }
    return S_ISREG(st.st_mode) && has_replay_extension(name) && read_replay_entry(e);
}

// Case-insensitive order first, then a byte comparison to break ties, so names that differ only in
// case still get a fixed order; whole paths are compared, and in one scan they share the folder
// prefix.
int compare_names(const ReplayListEntry& a, const ReplayListEntry& b)
{
    const int c = strcasecmp(a.path.c_str(), b.path.c_str());
    return c != 0 ? c : std::strcmp(a.path.c_str(), b.path.c_str());
}

int32_t sort_value(const ReplayListEntry& e, int32_t sort_key)
{
    switch (sort_key) {
    case SORT_BY_SCORE: return e.score;
    case SORT_BY_COMBO: return e.combo;
    case SORT_BY_FLOOR: return e.floor;
    default: return 0;
    }
}

// The parent comes before other folders and folders before files; values rank only files, highest
// first, so folders never compare by score.
bool comes_before(const ReplayListEntry& a, const ReplayListEntry& b, int32_t sort_key)
{
    if (a.is_directory != b.is_directory)
        return a.is_directory;
    if (a.is_parent != b.is_parent)
        return a.is_parent;
    if (!a.is_directory && sort_key != SORT_BY_NAME) {
        const int32_t va = sort_value(a, sort_key), vb = sort_value(b, sort_key);
        if (va != vb)
            return va > vb;
    }
    return compare_names(a, b) < 0;
}

} // namespace

void replay_list_clear(ReplayList* list) { list->entries.clear(); }

void replay_list_scan(ReplayList* list, const char* directory, int32_t sort_key)
{
    replay_list_clear(list);
    DIR* dir = opendir(directory);
    if (dir == nullptr)
        return;
    // The parent always has its place, so a crowded folder can still be left.
    std::size_t others = 0;
    // The cap is tested before make_entry, so only listed names count toward it: at most
    // REPLAY_LIST_CAPACITY - 1 = 1023 others, plus ".." whenever readdir gives it; which 1023 are
    // kept follows readdir's order.
    while (const dirent* d = readdir(dir)) {
        const bool parent = std::strcmp(d->d_name, "..") == 0;
        if (!parent && others >= std::size_t(REPLAY_LIST_CAPACITY - 1))
            continue;
        ReplayListEntry e;
        if (!make_entry(directory, d->d_name, &e))
            continue;
        list->entries.push_back(std::move(e));
        others += parent ? 0 : 1;
    }
    closedir(dir);
    // The sort uses only the values read during this scan.
    replay_list_sort(list, sort_key);
}

void replay_list_sort(ReplayList* list, int32_t sort_key)
{
    std::sort(list->entries.begin(), list->entries.end(),
              [sort_key](const ReplayListEntry& a, const ReplayListEntry& b) { return comes_before(a, b, sort_key); });
}

const char* replay_list_name(const ReplayListEntry& entry)
{
    // A path without a slash is returned whole.
    const std::size_t slash = entry.path.rfind('/');
    return entry.path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}
