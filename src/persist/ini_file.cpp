// krestal.ini through Allegro's configuration routines. The file's bytes are read here, capped and
// from an ordinary file only, and handed over with set_config_data: set_config_file would open a pipe
// planted under the name and wait on it, read any length, and later write the file in place. Every
// use sits between push_config_state and pop_config_state, so the configuration Allegro's drivers
// read is never touched. The new file's text is laid out here from what the routines read and list,
// and written through a temporary file.
#include "persist/ini_file.h"

#include <allegro.h>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"

IniSettings ini_settings;

namespace {

const char* const HEADER =
    "# Krestal's settings beside tower.cfg. The game rewrites this file: comments go, other sections stay.\n";

std::string ini_path = INI_FILE_NAME;

// A setting: where it lives in the file and in IniSettings, and the values it may take. A number is
// plain decimal digits, a choice one of its names (any letter case), a text whatever `valid` takes.
struct Key {
    const char* section;
    const char* name;
    int lowest, highest; // a stored number outside these, or not plain decimal digits, is damaged
    int fallback;        // when missing or damaged
    int& (*field)(IniSettings&);
    const char* const* names;           // a choice's names, by value; null for a number or a text
    std::string& (*text)(IniSettings&); // a text setting's field; null for a number or a choice
    bool (*valid)(const std::string&);  // what a text setting takes
};

const char* const SEND_NAMES[] = {"ask", "always", "never"};

int& no_number(IniSettings& s) { return s.display.scale; } // a text key's unused number field

bool any_path(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    return text.size() <= std::size_t(INI_URL_MAX);
}

bool empty_or_url(const std::string& text) { return text.empty() || ini_url_valid(text); }

const Key KEYS[] = {
    {"display", "scale", INI_SCALE_FITS, INI_SCALE_MAX, INI_SCALE_FITS,
     [](IniSettings& s) -> int& { return s.display.scale; }, nullptr, nullptr, nullptr},
    {"leaderboard", "server", 0, 0, 0, no_number, nullptr,
     [](IniSettings& s) -> std::string& { return s.leaderboard.server; }, empty_or_url},
    {"leaderboard", "send", INI_SEND_ASK, INI_SEND_NEVER, INI_SEND_ASK,
     [](IniSettings& s) -> int& { return s.leaderboard.send; }, SEND_NAMES, nullptr, nullptr},
    {"leaderboard", "ca_file", 0, 0, 0, no_number, nullptr,
     [](IniSettings& s) -> std::string& { return s.leaderboard.ca_file; }, any_path},
};

// Reads a stored value into the key's field; false, the field untouched, when it is damaged.
bool take_value(const Key& k, const char* stored, IniSettings& settings)
{
    if (k.text) {
        if (!k.valid(stored))
            return false;
        k.text(settings) = stored;
        return true;
    }
    if (!k.names)
        return ini_parse_whole(stored, k.lowest, k.highest, &k.field(settings));
    for (int v = k.lowest; v <= k.highest; v++)
        if (strcasecmp(stored, k.names[v]) == 0) {
            k.field(settings) = v;
            return true;
        }
    return false;
}

// The value as the file holds it.
std::string shown_value(const Key& k, IniSettings& settings)
{
    if (k.text)
        return k.text(settings);
    return k.names ? k.names[k.field(settings)] : std::to_string(k.field(settings));
}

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
    for (const Key& k : KEYS) {
        const char* stored = get_config_string(k.section, k.name, nullptr);
        if (stored && !take_value(k, stored, *settings))
            write_log(" *** %s: [%s] %s damaged, default taken", INI_FILE_NAME, k.section, k.name);
    }
}

std::string bracketed(const char* section) { return std::string("[") + section + "]"; }

// Whether `section`, as Allegro lists it with its brackets, is the key's own section.
bool owns(const char* section, const Key& k)
{
    return section && strcasecmp(section, bracketed(k.section).c_str()) == 0;
}

bool holds(const std::vector<std::string>& names, const char* name)
{
    for (const std::string& n : names)
        if (strcasecmp(n.c_str(), name) == 0)
            return true;
    return false;
}

// Allegro's list, each name once in its first spelling: Allegro finds names in any case and reads the
// first spelling's value. The list is freed.
std::vector<std::string> distinct(const char**& list, int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        if (!holds(names, list[i]))
            names.push_back(list[i]);
    free_config_entries(&list);
    return names;
}

// The sections of the new file, with their brackets: the old file's, then this build's it did not hold.
std::vector<std::string> section_names()
{
    const char** list = nullptr;
    const int n = list_config_sections(&list);
    std::vector<std::string> sections = distinct(list, n);
    for (const Key& k : KEYS)
        if (!holds(sections, bracketed(k.section).c_str()))
            sections.push_back(bracketed(k.section));
    return sections;
}

// The keys of one section of the new file (null: those before any section): the old file's, then this
// build's it did not hold. A name Allegro took from a line starting with '[' is a key to its search
// and a section to its insertion: it is left out.
std::vector<std::string> key_names(const char* section)
{
    const char** list = nullptr;
    const int n = list_config_entries(section, &list);
    std::vector<std::string> names;
    for (const std::string& name : distinct(list, n))
        if (name[0] != '[')
            names.push_back(name);
    for (const Key& k : KEYS)
        if (owns(section, k) && !holds(names, k.name))
            names.push_back(k.name);
    return names;
}

// What a key is written with: this build's value for its own keys, else the old file's.
std::string value_of(const char* section, const std::string& name, IniSettings& settings)
{
    for (const Key& k : KEYS)
        if (owns(section, k) && strcasecmp(name.c_str(), k.name) == 0)
            return shown_value(k, settings);
    return get_config_string(section, name.c_str(), "");
}

void append_keys(std::string& text, const char* section, IniSettings& settings)
{
    for (const std::string& name : key_names(section))
        text += name + " = " + value_of(section, name, settings) + "\n";
}

// The new file's text from the old one, now Allegro's current configuration. The lines are written
// here: Allegro's set_config_string puts a key new to a section into the next section when no blank
// line stands between them.
std::string config_text(IniSettings& settings)
{
    std::string text = HEADER;
    append_keys(text, nullptr, settings);
    for (const std::string& section : section_names()) {
        text += "\n" + section + "\n";
        append_keys(text, section.c_str(), settings);
    }
    return text;
}

// The text of the file: the old file's with ini_settings in it.
std::string rewritten(const std::vector<unsigned char>& old)
{
    std::string text;
    with_config(old, [&text] { text = config_text(ini_settings); });
    return text;
}

} // namespace

void ini_set_defaults(IniSettings* settings)
{
    for (const Key& k : KEYS) {
        if (k.text)
            k.text(*settings).clear();
        else
            k.field(*settings) = k.fallback;
    }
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

bool ini_url_valid(const std::string& url)
{
    if (url.size() > std::size_t(INI_URL_MAX))
        return false;
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return false;
    for (const std::string scheme : {"http://", "https://"})
        if (url.compare(0, scheme.size(), scheme) == 0)
            return url.size() > scheme.size() && url[scheme.size()] != '/' && url[scheme.size()] != ':';
    return false;
}

void ini_set_path(const char* path) { ini_path = path ? path : INI_FILE_NAME; }
