// A character's sounds and music: named files in sheet mode, objects 16 to 23 in datafile mode.
#include "content/character_sound.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/character.h"
#include "content/fixture.h"
#include "content/sound_fixture.h"
#include "platform/log.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A MIDI file small enough to write inline, used below as the [bgmusic] file with a capitalised
// extension.
const Bytes SMALL_MIDI = {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0, 0,    1,    0,
                          96,  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};

class CharacterSoundTest : public CharacterFolderTest {
protected:
    void SetUp() override
    {
        CharacterFolderTest::SetUp();
        // The loader writes its lines to the log, which the tests read back from log.txt.
        log_create();
    }
    // The sample length, or -1 for no sample, so a missing sound and a loaded one are checked by
    // one comparison.
    static int frames(const SAMPLE* s) { return s ? static_cast<int>(s->len) : -1; }
};

TEST_F(CharacterSoundTest, DefinitionFilesNameTheSoundsAndTheMusic)
{
    // Each line covers one case: a WAV, an Ogg in capitals, a missing file, a path leaving the
    // folder, a repeated key, a lying header, a VOC and two music files.
    make_character("c", "[frames] c.pcx\n"
                        "[greeting] hi.wav\n"
                        "[edge] edge.OGG\n"
                        "[pause] missing.wav\n"
                        "[death] ../outside.wav\n"
                        "[jumplo] first.wav\n"
                        "[jumplo] second.wav\n"
                        "[jumpmed] lying.wav\n"
                        "[jumphi] hop.voc\n"
                        "[bgmusic] tune.MID\n"
                        "[bgmusic] loop.ogg\n");
    write_bytes("characters/c/hi.wav", wav_bytes(11025, 1, 300));
    make_ogg("characters/c/edge.OGG", 22050, 1, 700);
    write_bytes("characters/outside.wav", wav_bytes(11025, 1, 10));
    write_bytes("characters/c/first.wav", wav_bytes(11025, 1, 111));
    write_bytes("characters/c/second.wav", wav_bytes(11025, 2, 222, 8));
    Bytes lying = wav_bytes(11025, 1, 50);
    // Bytes 40 to 42 lie in the data chunk's size field, so it claims far more data than the file
    // holds and the sound is refused.
    lying[40] = lying[41] = lying[42] = 0xFF; // data chunk claims 16 MB
    write_bytes("characters/c/lying.wav", lying);
    // 0.05 seconds at 8000 Hz gives the 400 frames expected of snd_jump_hi.
    ASSERT_EQ(system("sox -n -r 8000 -c 1 -b 8 characters/c/hop.voc synth 0.05 sine 300 2>/dev/null"), 0);
    write_bytes("characters/c/tune.MID", SMALL_MIDI);
    make_ogg("characters/c/loop.ogg", 22050, 2, 4000);

    Character c;
    character_reset(c, "c", 0);
    // The load still succeeds though four sounds failed.
    EXPECT_EQ(character_load_sounds(c), 1);
    EXPECT_EQ(frames(c.snd_greeting), 300);
    EXPECT_EQ(frames(c.snd_edge), 700);
    EXPECT_EQ(c.snd_pause, nullptr);
    EXPECT_EQ(c.snd_death, nullptr);
    EXPECT_EQ(frames(c.snd_jump_lo), 222); // the later line wins
    // second.wav has two channels, so the later line's sound is the stereo one.
    EXPECT_EQ(c.snd_jump_lo->stereo, TRUE);
    EXPECT_EQ(c.snd_jump_med, nullptr);
    EXPECT_EQ(frames(c.snd_jump_hi), 400);
    EXPECT_NE(c.music_midi, nullptr); // MID in capitals is a MIDI file
    EXPECT_EQ(frames(c.music_sample), 4000);

    std::string log = read_text("log.txt");
    for (const char* line : {"  loading from txtfile\n   [greeting]   loading sound characters/c/hi.wav\n",
                             "   [pause]      could not open characters/c/missing.wav\n",
                             "   [death]      could not open characters/c/../outside.wav\n",
                             "   [jumpmed]    could not open characters/c/lying.wav\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    // Freeing logs each music object it destroys and resets the name to "none".
    character_free(c);
    log = read_text("log.txt");
    EXPECT_NE(log.find("    destroying bg music\n    destroying bg midi\n"), std::string::npos) << log;
    EXPECT_STREQ(c.name, "none");
}

TEST_F(CharacterSoundTest, DatafileObjectsAfterTheFramesAreTheSounds)
{
    make_character("d", "[datafile] d.dat\n");
    // The Ogg written here decodes to 900 frames; its bytes are copied into the datafile's odd
    // objects.
    Bytes ogg = make_ogg("s.ogg", 22050, 1, 900);
    ASSERT_FALSE(ogg.empty());
    // A loaded character datafile of `count` objects: palette, frames, then sounds at 16..23
    // alternating between ready samples (16 + k frames) and Ogg data; every block from malloc.
    auto datafile = [&](int count) {
        // One slot more than count holds the DAT_END marker.
        auto* dat = static_cast<DATAFILE*>(calloc(count + 1, sizeof(DATAFILE)));
        dat[0] = {calloc(1, sizeof(PALETTE)), DAT_PALETTE, static_cast<long>(sizeof(PALETTE)), nullptr};
        for (int i = 1; i < count; ++i) {
            // Objects 1 to 15 are the frames, so the sounds begin at 16.
            if (i < 16) {
                dat[i] = {create_bitmap_ex(8, 2, 2), DAT_BITMAP, 0, nullptr};
            } else if (i % 2 == 0) {
                dat[i] = {create_sample(8, FALSE, 11025, i), DAT_SAMPLE, 0, nullptr};
            } else {
                void* p = malloc(ogg.size());
                memcpy(p, ogg.data(), ogg.size());
                dat[i] = {p, DAT_DATA, static_cast<long>(ogg.size()), nullptr};
            }
        }
        dat[count].type = DAT_END;
        return dat;
    };
    struct Case {
        int count;
        int sounds; // fields filled, jumps first
        bool music;
    };
    // Field i comes from object 16 + i but is filled only when object 17 + i exists too; count 18
    // holds objects 16 and 17 yet fills only jump_lo, and the music from object 23 needs count 25.
    const Case cases[] = {{16, 0, false}, {17, 0, false}, {18, 1, false}, {24, 7, false}, {25, 7, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.count);
        Character c;
        character_reset(c, "d", 1);
        c.datafile = datafile(k.count);
        EXPECT_EQ(character_load_sounds(c), 1);
        SAMPLE* in_order[] = {c.snd_jump_lo, c.snd_jump_med, c.snd_jump_hi, c.snd_greeting,
                              c.snd_pause,   c.snd_death,    c.snd_edge};
        for (int i = 0; i < 7; ++i) {
            // An even object is a ready sample of that many frames, an odd one Ogg data of 900
            // frames; for example i = 0 gives 16 and i = 1 gives 900.
            int expected = i >= k.sounds ? -1 : (16 + i) % 2 == 0 ? 16 + i : 900;
            EXPECT_EQ(frames(in_order[i]), expected) << i;
        }
        EXPECT_EQ(frames(c.music_sample), k.music ? 900 : -1);
        character_free(c); // unloads the datafile; the taken samples are freed once
    }
    Character none;
    // Datafile mode is chosen, but no datafile is attached to the character.
    character_reset(none, "d", 1);
    EXPECT_EQ(character_load_sounds(none), 0); // no datafile loaded
    character_reset(none, "nobody", 0);
    EXPECT_EQ(character_load_sounds(none), 0); // no definition file
}

} // namespace
