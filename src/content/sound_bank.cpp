// The game's sound bank: decoded from data/sfx13.dat, or loaded from loose WAV files under sfx/.
#include "content/sound_bank.h"

#include <allegro.h>

#include <pthread.h>

#include <algorithm>
#include <string>

#include "content/ogg.h"
#include "content/sound_cues.h"
#include "content/sound_file.h"
#include "persist/options.h"
#include "platform/folders.h"
#include "platform/gamedata.h"
#include "platform/log.h"

SoundBank sound_bank;
void (*sound_bank_progress)();

namespace {

constexpr int MUSIC_CENTRE = 128, MUSIC_OWN_PITCH = 1000;
constexpr int WAV_TEXT_COLOUR = 15;

template <int I>
SAMPLE*& voice(SoundBank& b)
{
    return b.combo_voice[I];
}

#define BANK_FIELD(field) [](SoundBank& b) -> SAMPLE*& { return b.field; }

// One slot: where it sits in the record, its fallback file, its datafile position (the
// alphabetical position of its file name) and the screen row its loading line is printed at.
struct BankEntry {
    SAMPLE*& (*slot)(SoundBank&);
    const char* wav;
    int position;
    int row;
};

// In the order the datafile's sounds are taken.
const BankEntry BANK[SOUND_BANK_SLOTS] = {
    {voice<0>, "sfx/good.wav", 8, 8},
    {voice<1>, "sfx/sweet.wav", 18, 16},
    {voice<2>, "sfx/great.wav", 9, 24},
    {voice<3>, "sfx/super.wav", 17, 32},
    {voice<4>, "sfx/wow.wav", 21, 40},
    {voice<5>, "sfx/amazing.wav", 1, 48},
    {voice<6>, "sfx/extreme.wav", 5, 56},
    {voice<7>, "sfx/fantastic.wav", 6, 64},
    {voice<8>, "sfx/splendid.wav", 15, 72},
    {voice<9>, "sfx/unbelievable.wav", 20, 80},
    {BANK_FIELD(game_music), "sfx/bg_beat.wav", 2, 88},
    {BANK_FIELD(menu_music), "sfx/bg_meny.wav", 3, 96},
    {BANK_FIELD(hurry_up), "sfx/hurryup.wav", 10, 104},
    {BANK_FIELD(game_over), "sfx/gameover.wav", 7, 112},
    {BANK_FIELD(try_again), "sfx/tryagain.wav", 19, 120},
    {BANK_FIELD(aight), "sfx/aight.wav", 0, 128},
    {BANK_FIELD(ring), "sfx/ring.wav", 13, 136},
    {BANK_FIELD(splat), "sfx/splat.wav", 14, 144},
    {BANK_FIELD(cheer), "sfx/cheer.wav", 4, 168},
    {BANK_FIELD(step), "sfx/step.wav", 16, 176},
    {BANK_FIELD(menu_change), "sfx/menu_change.wav", 11, 152},
    {BANK_FIELD(menu_choose), "sfx/menu_choose.wav", 12, 160},
};

#undef BANK_FIELD

// The loading bar exists only once start-up has a screen.
void progress()
{
    if (screen && sound_bank_progress)
        sound_bank_progress();
}

void datafile_progress(DATAFILE*) { progress(); }

// The files go in the order of their screen rows, one line each.
void load_from_wav_files()
{
    write_log("Loading custom sounds");
    progress();
    if (screen)
        set_palette(desktop_palette);
    for (int row = 8; row <= 8 * SOUND_BANK_SLOTS; row += 8) {
        for (const BankEntry& e : BANK)
            if (e.row == row)
                load_bank_wav(&e.slot(sound_bank), e.wav, screen, row);
    }
    if (screen)
        set_palette(black_palette);
}

void alert_missing(const char* path)
{
    if (!screen) {
        write_log(" *** load_sound(): file not found %s", path);
        return;
    }
    alert("load_sound(): file not found", path, nullptr, "OK", nullptr, 0, 0);
}

int object_count_reaches(const DATAFILE* dat, int position)
{
    for (int i = 0; i <= position; ++i)
        if (dat[i].type == DAT_END)
            return 0;
    return 1;
}

// One sound taken from a datafile object, with what went wrong; no logging, so that it may run on
// the decoding thread.
struct Taken {
    SAMPLE* sample;
    const char* failure; // log line format with the position, or null
};

Taken take_object(DATAFILE* dat, int position)
{
    if (!object_count_reaches(dat, position))
        return {nullptr, nullptr};
    DATAFILE& obj = dat[position];
    if (obj.type == DAT_SAMPLE && obj.dat) {
        // Taken over: the datafile forgets it, so unloading the datafile leaves it alone.
        SAMPLE* s = static_cast<SAMPLE*>(obj.dat);
        obj.dat = nullptr;
        return {s, nullptr};
    }
    // Only raw data is a byte buffer of `size` bytes; pictures, palettes or MIDI are not Ogg files.
    OggDecoder* d = obj.type == DAT_DATA ? ogg_open_memory(obj.dat, obj.size) : nullptr;
    if (!d)
        return {nullptr, "   *** sound %d: failed to create ogg from buffer"};
    SAMPLE* s = ogg_decode_sample(d);
    ogg_close(d);
    return {s, s ? nullptr : "   *** sound %d: failed to create sample from ogg"};
}

SAMPLE* logged(Taken t, int position)
{
    if (t.failure)
        write_log(t.failure, position);
    return t.sample;
}

// The in-game music is by far the longest sound of the bank: a second thread decodes it while this
// one decodes the others, which nearly halves the start on two cores.
constexpr int LONGEST_SLOT = 10; // game_music in BANK

struct Worker {
    DATAFILE* dat;
    Taken result;
};

void* decode_longest(void* arg)
{
    auto* w = static_cast<Worker*>(arg);
    w->result = take_object(w->dat, BANK[LONGEST_SLOT].position);
    return nullptr;
}

void load_from_datafile(DATAFILE* dat)
{
    write_log("Getting sounds from data file");
    progress();
    Taken taken[SOUND_BANK_SLOTS] = {};
    Worker worker{dat, {nullptr, nullptr}};
    pthread_t thread;
    const bool threaded = pthread_create(&thread, nullptr, decode_longest, &worker) == 0;
    for (int i = 0; i < SOUND_BANK_SLOTS; ++i)
        if (i != LONGEST_SLOT || !threaded)
            taken[i] = take_object(dat, BANK[i].position);
    if (threaded) {
        pthread_join(thread, nullptr);
        taken[LONGEST_SLOT] = worker.result;
    }
    // Filled and logged in the table's order, whichever thread decoded a sound.
    for (int i = 0; i < SOUND_BANK_SLOTS; ++i)
        BANK[i].slot(sound_bank) = logged(taken[i], BANK[i].position);
    write_log("Releasing ogg datafile.");
    unload_datafile(dat);
}

} // namespace

void sound_bank_load()
{
    write_log("Loading SFX");
    progress();
    write_log(" loading ogg datafile");
    packfile_password(datafile_password);
    DATAFILE* dat = load_datafile_callback(folders_data_path("data/sfx13.dat").c_str(), datafile_progress);
    if (dat) {
        write_log(" sfx13.dat loaded");
    } else {
        write_log(" could not load data/sfx13.dat");
        write_log(" no sounds loaded");
    }
    packfile_password(nullptr);
    if (dat)
        load_from_datafile(dat);
    else
        load_from_wav_files();
}

void sound_bank_free()
{
    for (const BankEntry& e : BANK) {
        SAMPLE*& s = e.slot(sound_bank);
        if (s)
            destroy_sample(s);
        s = nullptr;
    }
}

bool sound_bank_empty()
{
    return std::all_of(std::begin(BANK), std::end(BANK), [](const BankEntry& e) { return !e.slot(sound_bank); });
}

void play_menu_change() { sound_cues_play(CUE_MENU_CHANGE); }

void play_menu_choose() { sound_cues_play(CUE_MENU_CHOOSE); }

void load_bank_wav(SAMPLE** slot, const char* path, BITMAP* surface, int row)
{
    if (surface)
        textprintf_ex(surface, font, 0, row, WAV_TEXT_COLOUR, -1, "loading: %s", path);
    std::string file = folders_data_path(path);
    *slot = sound_file_fits(file.c_str()) ? load_wav(file.c_str()) : nullptr;
    if (!*slot)
        alert_missing(path);
}

SAMPLE* load_bank_ogg(DATAFILE* dat, int position) { return logged(take_object(dat, position), position); }

void sound_bank_play_music(SAMPLE* music)
{
    if (music)
        play_sample(music, options.music_volume, MUSIC_CENTRE, MUSIC_OWN_PITCH, TRUE);
}

void sound_bank_adjust_music(SAMPLE* music, int volume)
{
    if (music)
        adjust_sample(music, volume, MUSIC_CENTRE, MUSIC_OWN_PITCH, TRUE);
}

void sound_bank_stop_music(SAMPLE* music)
{
    if (music)
        stop_sample(music);
}
