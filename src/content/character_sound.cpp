// A character's sounds and music, from the files its definition names or from its datafile.
#include "content/character_sound.h"

#include <allegro.h>

#include <cstdio>

#include "content/character.h"
#include "content/ogg.h"
#include "content/sound_bank.h"
#include "content/sound_file.h"
#include "persist/options.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/log.h"

namespace {

// Objects 0 to 15 of a character datafile are the palette and the 15 frames, so sounds start at
// 16.
constexpr int FIRST_SOUND_OBJECT = 16;

// A sound field with its definition key and the word the log uses when it comes from a datafile.
struct SoundKey {
    SAMPLE* Character::*field;
    const char* key;
    const char* log_word;
};

// Datafile positions 16 to 23 in this order; a definition file is searched in SHEET_ORDER.
const SoundKey DATAFILE_SOUNDS[] = {
    {&Character::snd_jump_lo, "[jumplo]", "jump lo"}, {&Character::snd_jump_med, "[jumpmed]", "jump med"},
    {&Character::snd_jump_hi, "[jumphi]", "jump hi"}, {&Character::snd_greeting, "[greeting]", "yo"},
    {&Character::snd_pause, "[pause]", "wazup"},      {&Character::snd_death, "[death]", "falling"},
    {&Character::snd_edge, "[edge]", "edge"},         {&Character::music_sample, "[bgmusic]", "bg music"},
};
// These are indices into DATAFILE_SOUNDS, giving the order in which each definition line is tested
// against the keys.
const int SHEET_ORDER[] = {3, 6, 4, 5, 0, 1, 2, 7}; // greeting, edge, pause, death, jumps, music

// A later definition line, or a second load, replaces the sound and frees the one before.
void replace_sample(SAMPLE*& field, SAMPLE* s)
{
    if (field)
        destroy_sample(field);
    field = s;
}

int datafile_object_count(const DATAFILE* dat)
{
    int n = 0;
    // Counts objects up to the DAT_END terminator, which is not itself counted.
    while (dat[n].type != DAT_END)
        ++n;
    return n;
}

int load_from_datafile(Character& c)
{
    if (!c.datafile)
        return 0;
    int n = datafile_object_count(c.datafile);
    if (c.datafile[0].type != DAT_SAMPLE)
        write_log("  loading from datafile");
    for (int i = 0; i < 8; ++i) {
        int position = FIRST_SOUND_OBJECT + i;
        // The datafile's last object is never taken as a sound.
        if (n < position + 2)
            continue;
        write_log("    loading %s", DATAFILE_SOUNDS[i].log_word);
        // A null result from load_bank_ogg clears the field after freeing any earlier sample.
        replace_sample(c.*DATAFILE_SOUNDS[i].field, load_bank_ogg(c.datafile, position));
    }
    return 1;
}

MIDI* load_character_midi(const char* definition_key, const char* path)
{
    MIDI* m = sound_file_midi_fits(path) ? load_midi(path) : nullptr;
    if (!m)
        write_log("   %-12s could not open %s", definition_key, path);
    return m;
}

bool is_midi(const char* path) { return ustricmp(get_extension(path), "mid") == 0; }

void load_key(Character& c, const SoundKey& k, const char* value)
{
    char path[CHARACTER_PATH_CHARS];
    int len = snprintf(path, sizeof path, "%s%s", folders_character_dir(c.name).c_str(), value);
    // An unsafe or truncated value still clears this field, freeing any sound loaded by an earlier
    // line.
    if (len < 0 || len >= CHARACTER_PATH_CHARS || !character_value_is_safe(value)) {
        // Sounds come only from inside the character's own folder.
        write_log("   %-12s could not open %s", k.key, path);
        replace_sample(c.*k.field, nullptr);
        return;
    }
    // Only [bgmusic] with a "mid" extension, in any case, goes to MIDI. music_sample is left as it
    // was, and any earlier MIDI is replaced.
    if (k.field == &Character::music_sample && is_midi(path)) {
        MIDI* m = load_character_midi(k.key, path);
        if (c.music_midi)
            destroy_midi(c.music_midi);
        c.music_midi = m;
        return;
    }
    replace_sample(c.*k.field, load_character_sound(k.key, path));
}

void load_from_definition(Character& c, FILE* f)
{
    write_log("  loading from txtfile");
    char line[CHARACTER_LINE_MAX + 1];
    while (character_read_line(f, line)) {
        // Every line is tested against every key. A key repeated on several lines loads each time,
        // and the last load stays.
        for (int i : SHEET_ORDER) {
            const char* found = find_key(DATAFILE_SOUNDS[i].key, line);
            if (!found)
                continue;
            char value[CHARACTER_LINE_MAX + 1];
            snprintf(value, sizeof value, "%s", found);
            cut_value(value);
            load_key(c, DATAFILE_SOUNDS[i], value);
        }
    }
}

SAMPLE* load_ogg_file(const char* definition_key, const char* path)
{
    // Only a regular file is opened, so a folder or device named in the definition is refused
    // before fopen.
    FILE* f = file_is_regular(path) ? fopen(path, "rb") : nullptr;
    if (!f) {
        write_log("   %-12s could not open OGG %s", definition_key, path);
        return nullptr;
    }
    OggDecoder* d = ogg_open_file(f);
    if (!d) {
        fclose(f); // a stream vorbisfile refused is still ours to close
        write_log("   %-12s could not load %s as ogg", definition_key, path);
        return nullptr;
    }
    SAMPLE* s = ogg_decode_sample(d);
    ogg_close(d);
    return s;
}

} // namespace

int character_load_sounds(Character& c)
{
    char path[CHARACTER_PATH_CHARS];
    character_definition_path(c.name, path, sizeof path);
    // The definition file must open even in datafile mode, where it is then closed unread. Failing
    // to open it is the only way a sheet character gets 0.
    FILE* f = file_is_regular(path) ? fopen(path, "r") : nullptr;
    if (!f)
        return 0;
    int result = 1;
    if (c.from_datafile)
        result = load_from_datafile(c);
    else
        load_from_definition(c, f);
    fclose(f);
    return result;
}

SAMPLE* load_character_sound(const char* definition_key, const char* path)
{
    write_log("   %-12s loading sound %s", definition_key, path);
    // The extension decides the decoder, ignoring case. Anything other than "ogg" goes to
    // load_sample, but only when sound_file_fits accepts the file.
    if (ustricmp(get_extension(path), "ogg") == 0)
        return load_ogg_file(definition_key, path);
    SAMPLE* s = sound_file_fits(path) ? load_sample(path) : nullptr;
    if (!s)
        write_log("   %-12s could not open %s", definition_key, path);
    return s;
}

void character_music_play(const Character& c)
{
    // A Music volume of 0 plays nothing at all, MIDI included.
    if (options.music_volume == 0)
        return;
    if (c.music_sample) {
        sound_bank_play_music(c.music_sample);
    } else if (c.music_midi) {
        // Allegro's -1 leaves the digital volume unchanged, so only the MIDI volume is set.
        set_volume(-1, options.music_volume);
        play_midi(c.music_midi, TRUE);
    } else {
        sound_bank_play_music(sound_bank.game_music);
    }
}

void character_music_stop(const Character& c)
{
    // Both possible samples are stopped whichever one was played. stop_midi is called only when
    // the character has a MIDI.
    sound_bank_stop_music(sound_bank.game_music);
    sound_bank_stop_music(c.music_sample);
    if (c.music_midi)
        stop_midi();
}
