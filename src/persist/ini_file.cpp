// krestal.ini through Allegro's configuration routines. The file's bytes are read here, capped and
// from an ordinary file only, and handed over with set_config_data: set_config_file would open a pipe
// planted under the name and wait on it, read any length, and later write the file in place. Every
// use sits between push_config_state and pop_config_state, so the configuration Allegro's drivers
// read is never touched. The new file's text is written here from what the routines hold.
#include "persist/ini_file.h"

#include <allegro.h>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"

IniSettings ini_settings;

namespace {

const char* const HEADER = "# Krestal's settings beside tower.cfg; sections the game does not know are kept.\n";

std::string ini_path = INI_FILE_NAME;

// A whole-number setting: where it lives in the file and in IniSettings, and the values it may take.
struct IntKey {
    const char* section;
    const char* name;
    int lowest, highest; // a stored value outside these, or not plain decimal digits, is damaged
    int fallback;        // when missing or damaged
    int& (*field)(IniSettings&);
};

const IntKey INT_KEYS[] = {
    {"display", "scale", INI_SCALE_FITS, INI_SCALE_MAX, INI_SCALE_FITS,
     [](IniSettings& s) -> int& { return s.display.scale; }},
};

// Runs `use` with `text` as Allegro's current configuration; the previous one, and the caller's text
// format, are back afterwards.
template <class Use>
void with_config(std::vector<unsigned char> text, Use use)
{
    const int size = int(text.size());
    text.push_back(0); // Allegro's parser may look one byte past the length it is given
    // Single bytes whatever format the caller runs in: decoded as UTF-8, a stray six-byte sequence
    // leaves Allegro's parser measuring a character forever.
    const int text_format = get_uformat();
    set_uformat(U_ASCII);
    push_config_state();
    set_config_data(reinterpret_cast<const char*>(text.data()), size);
    use();
    pop_config_state();
    set_uformat(text_format);
}

void read_keys(IniSettings* settings)
{
    for (const IntKey& k : INT_KEYS) {
        const char* stored = get_config_string(k.section, k.name, nullptr);
        if (stored && !ini_parse_whole(stored, k.lowest, k.highest, &k.field(*settings)))
            write_log(" *** %s: [%s] %s damaged, default taken", INI_FILE_NAME, k.section, k.name);
    }
}

void store_keys(IniSettings& settings)
{
    for (const IntKey& k : INT_KEYS)
        set_config_int(k.section, k.name, k.field(settings));
}

// Whether a name was already listed in another case: Allegro finds names in any case, so only the
// first spelling is written, with the value Allegro reads for it.
bool listed_before(const char** names, int i)
{
    for (int j = 0; j < i; ++j)
        if (strcasecmp(names[j], names[i]) == 0)
            return true;
    return false;
}

// The "key = value" lines of one section (null: the keys before any section).
void append_entries(std::string& text, const char* section, const char**& names)
{
    const int n = list_config_entries(section, &names);
    for (int i = 0; i < n; ++i)
        if (!listed_before(names, i))
            text += std::string(names[i]) + " = " + get_config_string(section, names[i], "") + "\n";
}

// The current configuration as the text of a file. Section names come listed with their brackets.
std::string config_text()
{
    std::string text = HEADER;
    const char** sections = nullptr;
    const char** names = nullptr;
    append_entries(text, nullptr, names);
    const int n = list_config_sections(&sections);
    for (int i = 0; i < n; ++i) {
        if (listed_before(sections, i))
            continue;
        text += std::string("\n") + sections[i] + "\n";
        append_entries(text, sections[i], names);
    }
    free_config_entries(&sections);
    free_config_entries(&names);
    return text;
}

// The text of the file: the old file's with ini_settings stored into it.
std::string rewritten(const std::vector<unsigned char>& old)
{
    std::string text;
    with_config(old, [&text] {
        store_keys(ini_settings);
        text = config_text();
    });
    return text;
}

} // namespace

void ini_set_defaults(IniSettings* settings)
{
    for (const IntKey& k : INT_KEYS)
        k.field(*settings) = k.fallback;
}

void ini_load()
{
    write_log("Loading %s", INI_FILE_NAME);
    ini_set_defaults(&ini_settings);
    const std::vector<unsigned char> text = file_read_all(ini_path.c_str(), INI_FILE_MAX_BYTES);
    if (text.empty()) {
        write_log(" none readable, defaults taken");
        return;
    }
    with_config(text, [] { read_keys(&ini_settings); });
}

int ini_save()
{
    write_log("  saving %s", INI_FILE_NAME);
    // An old file that cannot be read (or is too large) is replaced by this build's sections alone;
    // so are the others when, laid out again, they would make a file too large to read back.
    std::string text = rewritten(file_read_all(ini_path.c_str(), INI_FILE_MAX_BYTES));
    if (text.size() > std::size_t(INI_FILE_MAX_BYTES)) {
        write_log("    the other sections would not fit: left out");
        text = rewritten({});
    }
    if (file_write_replacing(ini_path.c_str(), std::vector<unsigned char>(text.begin(), text.end())))
        return 0;
    write_log("    *** failed");
    return -1;
}

bool ini_parse_whole(const char* text, int lowest, int highest, int* out)
{
    if (text[0] == 0)
        return false;
    long value = 0;
    // Stops as soon as the digits pass `highest`, so no run of digits can overflow.
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9' || value > highest)
            return false;
        value = value * 10 + (*c - '0');
    }
    if (value < lowest || value > highest)
        return false;
    *out = int(value);
    return true;
}

void ini_set_path(const char* path) { ini_path = path ? path : INI_FILE_NAME; }
