// The catalogue of usable characters found under characters/ (and the install's bundled ones) at start-up.
#include "content/catalogue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "content/character.h"
#include "persist/options.h"
#include "platform/folders.h"
#include "platform/log.h"

CharacterCatalogue catalogue;

namespace {

using Names = std::vector<std::string>;

// Keeps every folder of characters/ that is not hidden, has a name short enough for the options
// and holds a definition file named after itself.
int list_candidate(const char* path, int attrib, void* param)
{
    if (!(attrib & FA_DIREC))
        return 0;
    const char* name = get_filename(path);
    if (name[0] == '.' || strlen(name) > static_cast<size_t>(CATALOGUE_NAME_MAX))
        return 0;
    std::string definition = std::string(path) + "/" + name + ".txt";
    if (exists(definition.c_str()))
        static_cast<Names*>(param)->push_back(name);
    return 0;
}

// Candidate folders in name order ignoring case, so the default character does not depend on the file system.
// An installed game adds its bundled characters to the player's own; a name found in both is listed once
// (the player's folder is the one loaded).
Names list_candidates()
{
    Names names;
    for_each_file_ex("characters/*", 0, 0, list_candidate, &names);
    if (!folders.data_dir.empty())
        for_each_file_ex(folders_data_path("characters/*").c_str(), 0, 0, list_candidate, &names);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int folded = strcasecmp(a.c_str(), b.c_str());
        return folded != 0 ? folded < 0 : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace

int catalogue_scan()
{
    catalogue_free();
    Names names = list_candidates();
    if (names.empty())
        return 0;
    catalogue.entries = static_cast<CharacterEntry*>(calloc(names.size(), sizeof(CharacterEntry)));
    if (!catalogue.entries)
        return 0;
    catalogue.count = 0;
    for (const std::string& name : names) {
        CharacterEntry& entry = catalogue.entries[catalogue.count];
        entry.preview = character_load_preview(name.c_str(), &entry.from_datafile, entry.palette);
        write_log(" %s: %s", name.c_str(), entry.preview ? "ok" : "error");
        if (!entry.preview) {
            memset(&entry, 0, sizeof entry);
            *allegro_errno = 0;
            continue;
        }
        snprintf(entry.name, sizeof entry.name, "%s", name.c_str());
        entry.valid = 1;
        ++catalogue.count;
    }
    if (catalogue.count == 0)
        return 0;
    // The Character option's value record (index, maximum count - 1, preview, palette) follows
    // `selected` and `count`; the main menu screen keeps it in step.
    catalogue_select_by_name(options.character);
    return 1;
}

void catalogue_select_by_name(const char* name)
{
    catalogue.selected = 0;
    for (int i = 0; i < catalogue.count; ++i) {
        if (!strcasecmp(catalogue.entries[i].name, name))
            catalogue.selected = i;
    }
}

void catalogue_free()
{
    for (int i = 0; i < catalogue.count; ++i) {
        if (catalogue.entries[i].preview)
            destroy_bitmap(catalogue.entries[i].preview);
    }
    free(catalogue.entries);
    catalogue = CharacterCatalogue{};
}
