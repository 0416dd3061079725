// Export and import: the files as the database holds them, the list as the API answers it.
#include "board/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <nlohmann/json.hpp>

#include "board/answer.h"
#include "board/submission.h"

namespace {

// Page size for all_entries; a board whose count is an exact multiple of it costs one extra, empty
// read.
constexpr int64_t EXPORT_PAGE = 500; // entries read from the database at a time

std::string file_name(int64_t id) { return std::to_string(id) + ".krp"; }

bool write_file(const std::string& path, const void* data, std::size_t size)
{
    // The file is closed even after a short write; true only when it opened, every byte went out
    // and the close succeeded. A zero size writes an empty file and counts as written.
    FILE* f = std::fopen(path.c_str(), "wb");
    const bool written = f != nullptr && std::fwrite(data, 1, size, f) == size;
    return (f == nullptr || std::fclose(f) == 0) && written;
}

// An ordinary file of at most `max` bytes, whole; false with the reason otherwise.
bool read_file(const std::string& path, std::size_t max, std::string& out, std::string& why)
{
    // O_NOFOLLOW refuses a symbolic link as the last component; O_NONBLOCK keeps a FIFO from
    // blocking the open, and it is then refused as not ordinary.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::size_t(st.st_size) > max) {
        // When fstat fails, st stays zeroed, so the reason given is "not an ordinary file".
        why = fd < 0 ? std::strerror(errno) : !S_ISREG(st.st_mode) ? "not an ordinary file" : "too large";
        if (fd >= 0)
            close(fd);
        return false;
    }
    out.resize(std::size_t(st.st_size));
    std::size_t at = 0;
    // Reads until the buffer is full, read returns 0 at the end, or -1 on error; clamping n at 0
    // keeps an error from moving `at` back. The string is cut to what was read, so a file that
    // shrank still returns true, shorter.
    for (ssize_t n = 1; at < out.size() && n > 0; at += std::size_t(std::max<ssize_t>(n, 0)))
        n = read(fd, out.data() + at, out.size() - at);
    close(fd);
    out.resize(at);
    return true;
}

// Every entry, in order of id.
std::vector<BoardEntry> all_entries(BoardDb& db)
{
    std::vector<BoardEntry> entries;
    for (int64_t offset = 0;; offset += EXPORT_PAGE) {
        const std::vector<BoardEntry> page = db.table(BOARD_SCORE, EXPORT_PAGE, offset);
        entries.insert(entries.end(), page.begin(), page.end());
        if (int64_t(page.size()) < EXPORT_PAGE)
            break;
    }
    // The score table pages in score order; sorting by id gives the export a stable order.
    std::sort(entries.begin(), entries.end(), [](const BoardEntry& a, const BoardEntry& b) { return a.id < b.id; });
    return entries;
}

// "YYYY-MM-DDTHH:MM:SSZ" as Unix time; -1 when it is not such a time.
int64_t unix_time(const std::string& iso)
{
    std::tm utc{};
    // strptime must consume the whole text, so anything after the Z gives -1; timegm reads the
    // fields as UTC.
    const char* end = strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return end != nullptr && *end == '\0' ? int64_t(timegm(&utc)) : -1;
}

struct Listed {
    int64_t id;
    int64_t submitted;
};

// The entries the list names, by id; false with the reason when the list cannot be read.
bool read_list(const std::string& folder, std::vector<Listed>& listed, std::string& why)
{
    std::string text;
    if (!read_file(folder + "/" + ARCHIVE_LIST, ARCHIVE_LIST_MAX_BYTES, text, why))
        return false;
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        why = "not a list of entries";
        return false;
    }
    for (const nlohmann::json& e : list) {
        // An id of zero or below, or a missing or non-string time, makes the entry unusable.
        const bool usable = e.is_object() && e.contains("id") && e["id"].is_number_integer() && e["id"] > 0 &&
                            e.contains("submitted") && e["submitted"].is_string();
        const int64_t submitted = usable ? unix_time(e["submitted"]) : -1;
        // A time before 1970 comes out negative and is refused like a malformed one. One bad entry
        // refuses the whole list, so nothing is imported.
        if (submitted < 0) {
            why = "an entry without its id or time: " + e.dump().substr(0, 200);
            return false;
        }
        listed.push_back({e["id"].get<int64_t>(), submitted});
    }
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.id < b.id; });
    return true;
}

void import_one(BoardDb& db, const std::string& folder, const Listed& l, ArchiveReport& report)
{
    std::string bytes, why;
    // A missing or oversized file becomes a refusal for that entry, and the import goes on with
    // the rest.
    if (!read_file(folder + "/" + file_name(l.id), SUBMISSION_MAX_BYTES, bytes, why))
        return report.refusals.push_back(file_name(l.id) + ": " + why);
    // Judged with the list's submission time rather than the present one.
    const Submission s = submission_judge(db, Bytes(bytes.begin(), bytes.end()), l.submitted);
    // 201 counts as stored, 409 as already present; any other status is a refusal, kept with its
    // reason.
    if (s.status == 201)
        report.stored++;
    else if (s.status == 409)
        report.present++;
    else
        report.refusals.push_back(file_name(l.id) + ": " + s.reason);
}

} // namespace

ArchiveReport archive_export(BoardDb& db, const std::string& folder)
{
    ArchiveReport report;
    // An existing folder is accepted, and files of the same names in it are overwritten.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        report.error = "cannot make " + folder + ": " + std::strerror(errno);
        return report;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const BoardEntry& e : all_entries(db)) {
        Bytes file;
        // The first entry that cannot be read or written stops the export without writing a list;
        // stored counts the files written until then.
        if (!db.file(e.id, file) || !write_file(folder + "/" + file_name(e.id), file.data(), file.size())) {
            report.error = "cannot write " + folder + "/" + file_name(e.id);
            return report;
        }
        nlohmann::json j = answer_entry(e);
        // The replay becomes a bare file name inside the folder; import reads only id and
        // submitted from each entry.
        j["replay"] = file_name(e.id);
        j.erase("gif");
        j.erase("ranks");
        list.push_back(j);
        report.stored++;
    }
    // The list is written last, under its name only once whole: a folder with a list holds every file.
    const std::string text = answer_text(list);
    const std::string path = folder + "/" + ARCHIVE_LIST;
    // If the rename fails, the .part file stays behind and no list appears under its own name.
    if (!write_file(path + ".part", text.data(), text.size()) || std::rename((path + ".part").c_str(), path.c_str()))
        report.error = "cannot write " + path;
    return report;
}

ArchiveReport archive_import(BoardDb& db, const std::string& folder)
{
    ArchiveReport report;
    std::vector<Listed> listed;
    std::string why;
    if (!read_list(folder, listed, why)) {
        report.error = folder + "/" + ARCHIVE_LIST + ": " + why;
        return report;
    }
    for (const Listed& l : listed)
        import_one(db, folder, l, report);
    return report;
}
