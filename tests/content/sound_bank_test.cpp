// The sound bank from the built data set, from a folder of WAV files, and datafile objects of every kind.
#include "content/sound_bank.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "content/sound_fixture.h"
#include "platform/gamedata.h"
#include "platform/log.h"
#include "support/temp_dir.h"

namespace {

// Every slot in datafile order, with its WAV file's stem.
struct Slot {
    // Pointer to the named SoundBank member; it is null for the ten praise voices, which slot()
    // reads from combo_voice by index instead.
    SAMPLE* SoundBank::*field;
    int voice; // combo voice index, or -1
    const char* stem;
};
// clang-format off
const Slot SLOTS[] = {
    {nullptr, 0, "good"},      {nullptr, 1, "sweet"},    {nullptr, 2, "great"},    {nullptr, 3, "super"},
    {nullptr, 4, "wow"},       {nullptr, 5, "amazing"},  {nullptr, 6, "extreme"},  {nullptr, 7, "fantastic"},
    {nullptr, 8, "splendid"},  {nullptr, 9, "unbelievable"},
    {&SoundBank::game_music, -1, "bg_beat"},   {&SoundBank::menu_music, -1, "bg_meny"},
    {&SoundBank::hurry_up, -1, "hurryup"},     {&SoundBank::game_over, -1, "gameover"},
    {&SoundBank::try_again, -1, "tryagain"},   {&SoundBank::aight, -1, "aight"},
    {&SoundBank::ring, -1, "ring"},            {&SoundBank::splat, -1, "splat"},
    {&SoundBank::cheer, -1, "cheer"},          {&SoundBank::step, -1, "step"},
    {&SoundBank::menu_change, -1, "menu_change"}, {&SoundBank::menu_choose, -1, "menu_choose"},
};
// clang-format on

SAMPLE* slot(const Slot& s) { return s.voice >= 0 ? sound_bank.combo_voice[s.voice] : sound_bank.*s.field; }

class SoundBankTest : public TempDirTest {
protected:
    static void SetUpTestSuite()
    {
        TempDirTest::SetUpTestSuite();
        prepare_marker_file_name();
        build_secrets();
    }
    void SetUp() override
    {
        TempDirTest::SetUp();
        log_create();
    }
    void TearDown() override
    {
        // Freeing here, before the base teardown, also releases what a test loaded when an ASSERT
        // ended it early.
        sound_bank_free();
        TempDirTest::TearDown();
    }
    // sfx/<stem>.wav for every slot, slot k holding 100 + k mono frames.
    static void write_wav_folder()
    {
        mkdir("sfx", 0755);
        // Slot k's WAV has 100 + k frames, e.g. ring at index 16 has 116, so a loaded length shows
        // which file filled a slot.
        for (size_t k = 0; k < std::size(SLOTS); ++k)
            write_bytes(std::string("sfx/") + SLOTS[k].stem + ".wav", wav_bytes(11025, 1, 100 + static_cast<int>(k)));
    }
};

TEST_F(SoundBankTest, BuiltDataSetFillsEverySlotAndIgnoresTheWavFolder)
{
    // With sfx13.dat under data/, the loader must take every sound from it; the WAV folder written
    // next is there to show it is ignored.
    ASSERT_EQ(system("mkdir data && cp " KRESTAL_GAME_DIR "/data/sfx13.dat data/"), 0);
    write_wav_folder();
    sound_bank_load();
    for (const Slot& s : SLOTS) {
        SCOPED_TRACE(s.stem);
        ASSERT_NE(slot(s), nullptr);
        EXPECT_EQ(slot(s)->bits, 16);
        // The WAVs here hold at most 121 frames (100 + 21), so more than 1000 frames means the
        // datafile's sound filled the slot.
        EXPECT_GT(static_cast<int>(slot(s)->len), 1000); // the decoded sound, not the tiny WAV
    }
    // The two pieces of music are long enough to loop; the menu click is short.
    EXPECT_GT(static_cast<int>(sound_bank.game_music->len), 5 * sound_bank.game_music->freq);
    // len above 5 * freq is over five seconds of audio; menu_change below freq / 2 is under half a
    // second.
    EXPECT_GT(static_cast<int>(sound_bank.menu_music->len), 5 * sound_bank.menu_music->freq);
    EXPECT_LT(static_cast<int>(sound_bank.menu_change->len), sound_bank.menu_change->freq / 2);
    std::string log = read_text("log.txt");
    // These lines must appear together and in this order: one load from the datafile, then its
    // release.
    EXPECT_NE(log.find("Loading SFX\n loading ogg datafile\n sfx13.dat loaded\nGetting sounds from data file\n"
                       "Releasing ogg datafile.\n"),
              std::string::npos)
        << log;
    // "***" prefixes a failed sound in the log, as the last test checks, so none may fail here.
    EXPECT_EQ(log.find("***"), std::string::npos) << log;

    sound_bank_free();
    // Freeing must reset every slot to null, not only release the samples.
    for (const Slot& s : SLOTS)
        EXPECT_EQ(slot(s), nullptr);
}

TEST_F(SoundBankTest, WithoutTheDatafileTheWavFilesFillTheirSlots)
{
    write_wav_folder();
    // A missing ring.wav and a splat.wav holding only "RIFF" must each leave their slot null while
    // every other slot still loads.
    std::remove("sfx/ring.wav");
    write_text("sfx/splat.wav", "RIFF"); // cut short
    sound_bank_load();
    for (size_t k = 0; k < std::size(SLOTS); ++k) {
        SCOPED_TRACE(SLOTS[k].stem);
        if (SLOTS[k].field == &SoundBank::ring || SLOTS[k].field == &SoundBank::splat) {
            EXPECT_EQ(slot(SLOTS[k]), nullptr);
            continue;
        }
        ASSERT_NE(slot(SLOTS[k]), nullptr);
        // Matching 100 + k proves each slot took its own file and not a neighbour's.
        EXPECT_EQ(static_cast<int>(slot(SLOTS[k])->len), 100 + static_cast<int>(k));
    }
    std::string log = read_text("log.txt");
    EXPECT_NE(log.find(" could not load data/sfx13.dat\n no sounds loaded\nLoading custom sounds\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("load_sound(): file not found sfx/ring.wav"), std::string::npos);
    EXPECT_NE(log.find("load_sound(): file not found sfx/splat.wav"), std::string::npos);
}

TEST_F(SoundBankTest, OnlySamplesAndRawDataAreSounds)
{
    std::vector<unsigned char> ogg = make_ogg("s.ogg", 22050, 1, 2205);
    ASSERT_FALSE(ogg.empty());
    // A datafile of five objects as the loader leaves them: every block from malloc, freed by unload_datafile.
    auto* dat = static_cast<DATAFILE*>(calloc(6, sizeof(DATAFILE)));
    auto raw = [](const void* bytes, size_t n) {
        void* p = malloc(n);
        memcpy(p, bytes, n);
        return p;
    };
    SAMPLE* own = create_sample(8, FALSE, 11025, 50);
    // Entry 0 is raw Ogg bytes typed DAT_DATA; load_bank_ogg decodes them into a new 2205-frame
    // sample.
    dat[0] = {raw(ogg.data(), ogg.size()), DAT_DATA, static_cast<long>(ogg.size()), nullptr};
    // A DAT_SAMPLE entry is handed back as is, and the loader clears its dat pointer, as checked
    // below.
    dat[1] = {own, DAT_SAMPLE, 0, nullptr};
    dat[2] = {create_bitmap_ex(8, 4, 4), DAT_BITMAP, 0, nullptr};
    dat[3] = {calloc(1, sizeof(MIDI)), DAT_MIDI, static_cast<long>(sizeof(MIDI)), nullptr};
    dat[4] = {raw("no ogg here", 11), DAT_DATA, 11, nullptr};
    dat[5].type = DAT_END;

    SAMPLE* decoded = load_bank_ogg(dat, 0);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(static_cast<int>(decoded->len), 2205);
    EXPECT_EQ(load_bank_ogg(dat, 1), own);
    // With dat cleared, unload_datafile skips this sample, so destroy_sample(own) below is its
    // only release.
    EXPECT_EQ(dat[1].dat, nullptr); // let go, so the unload below leaves it alone
    // A bitmap, a MIDI and non-Ogg raw data each give null, and each leaves a "failed to create
    // ogg" line naming its position.
    for (int position : {2, 3, 4})
        EXPECT_EQ(load_bank_ogg(dat, position), nullptr) << position;
    // Position 7 lies beyond the DAT_END marker at index 5, so it must give null.
    EXPECT_EQ(load_bank_ogg(dat, 7), nullptr); // past the end marker
    unload_datafile(dat);
    destroy_sample(own);
    // The decoded sample does not live in the datafile's blocks, so it is still valid after
    // unload_datafile and is freed on its own.
    destroy_sample(decoded);
    std::string log = read_text("log.txt");
    for (int position : {2, 3, 4})
        EXPECT_NE(log.find("   *** sound " + std::to_string(position) + ": failed to create ogg from buffer"),
                  std::string::npos);
}

} // namespace
