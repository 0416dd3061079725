/*
 * Composes the game's two looping pieces from text scores: melody strings and one-chord-per-bar
 * progressions are parsed into pitches and chords. Bar-by-bar helpers turn those into notes and
 * drum hits on a Piece's five tracks. Per-section tables (MENU, GAME) choose which texture, groove
 * and bass pattern each helper plays. finish then ducks the pads under the kick times recorded by
 * drum(), adds echo and reverb, scales to a target RMS and soft-clips. Each piece first seeds the
 * synth's noise, so humanise gives the same result on every run.
 */
#include "music.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- Score notation -------------------------------------------------------------------------------
// A melody is written as "e5:1 a5:.5 r:1": note name, octave and length in beats, "r" a rest.
// A chord progression is one chord name per bar: "Am F C G7 Csus4".

struct Note {
    // Times are in beats from the first bar the melody is placed at; pitch 69 is the A in octave
    // 4.
    double beat, len;
    int pitch; // MIDI note number
};

struct Chord {
    int root;               // pitch class, 0 = C
    std::vector<int> tones; // intervals above the root
};

// Takes a lowercase letter a..g only; for example 'c' gives 0 and 'a' gives 9.
int pitch_class(char letter)
{
    const int classes[7] = {9, 11, 0, 2, 4, 5, 7}; // a..g
    return classes[letter - 'a'];
}

std::vector<Note> parse_melody(const char* text)
{
    std::vector<Note> notes;
    std::istringstream in(text);
    double beat = 0;
    for (std::string tok; in >> tok;) {
        size_t colon = tok.find(':');
        double len = std::stod(tok.substr(colon + 1));
        // Rests add nothing, but their length still moves `beat` on below, so later notes shift.
        if (tok[0] != 'r') {
            size_t at = 1;
            int pc = pitch_class(tok[0]);
            // A 'b' after the letter is a flat only when octave digits follow it: in "b5" the
            // colon is at 2, so `at + 1 < colon` fails and it is the note B; "bb5" is B flat.
            if (tok[at] == '#')
                pc++, at++;
            else if (tok[at] == 'b' && at + 1 < colon)
                pc--, at++;
            // Octave n starts at 12 * (n + 1): "a4" gives 60 + 9 = 69, and "c#5" gives 72 + 1 =
            // 73.
            notes.push_back({beat, len, 12 * (std::stoi(tok.substr(at, colon - at)) + 1) + pc});
        }
        beat += len;
    }
    return notes;
}

std::vector<Chord> parse_chords(const char* text)
{
    struct Kind {
        const char* suffix;
        std::vector<int> tones;
    };
    const Kind kinds[] = {
        {"sus4", {0, 5, 7}}, {"m7", {0, 3, 7, 10}}, {"7", {0, 4, 7, 10}}, {"m", {0, 3, 7}}, {"", {0, 4, 7}}};
    std::vector<Chord> chords;
    std::istringstream in(text);
    for (std::string tok; in >> tok;) {
        // Chord names start with an uppercase letter, which is lowered for pitch_class; "Bb" gives
        // root 11 - 1 = 10.
        int root = pitch_class(static_cast<char>(tok[0] - 'A' + 'a'));
        size_t at = 1;
        if (tok.size() > 1 && tok[1] == '#')
            root++, at++;
        else if (tok.size() > 1 && tok[1] == 'b')
            root--, at++;
        std::string suffix = tok.substr(at);
        // The suffix must equal a table entry exactly, so the table's order does not matter; a
        // token matching no entry adds no chord.
        for (const Kind& k : kinds)
            if (suffix == k.suffix) {
                // Adding 12 before the modulo folds a flattened C (-1) to 11.
                chords.push_back({(root + 12) % 12, k.tones});
                break;
            }
    }
    return chords;
}

// The chord's tones placed in the octave from `low` upward.
std::vector<int> voicing(const Chord& c, int low)
{
    std::vector<int> notes;
    for (int iv : c.tones) {
        // The double modulo keeps negative differences in range. Am (root 9, tones 0, 3, 7) from
        // 55 gives 57, 60 and 64.
        int p = low + ((c.root + iv - low) % 12 + 12) % 12;
        notes.push_back(p);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// The lowest pitch at or above `low` with the chord's root class: F from 33 gives 41, and A from
// 33 gives 33.
int bass_root(const Chord& c, int low) { return low + ((c.root - low) % 12 + 12) % 12; }

// ---- A piece in the making --------------------------------------------------------------------------

// One loop under construction: its length, tempo and the tracks mixed at the end.
struct Piece {
    // At 80 bpm, one beat lasts 0.75 s.
    double beat; // seconds per beat
    Wave drums, bass, harmony, lead, arp;
    std::vector<double> kicks; // seconds of every kick, for the pumping of the pads
    Piece(double bpm, int bars) : beat(60.0 / bpm)
    {
        // Every track gets the same length: 24 bars at 80 bpm make 72 s, and 56 bars at 138 bpm
        // make about 97.4 s. finish sizes its buffers from the drums on that basis.
        Wave silent = synth_seconds(bars * 4 * beat);
        drums = bass = harmony = lead = arp = silent;
    }
    // For example, bar 2, beat 1.5 at 80 bpm starts at (8 + 1.5) * 0.75 = 7.125 s.
    double at(int bar, double b) const { return (bar * 4 + b) * beat; }
};

// A small random change of loudness so that repeated hits do not sound stamped out.
float humanise(float vol) { return vol * (0.9f + 0.1f * synth_noise()); }

// Each note sounds for 92% of its written length, leaving a short gap before the next; `shift`
// transposes every note by that many semitones.
void melody(Piece& p, Wave& track, int bar, const char* text, const Instrument& ins, float vol, int shift = 0)
{
    for (const Note& n : parse_melody(text))
        synth_note(track, p.at(bar, n.beat), n.len * p.beat * 0.92, synth_hz(n.pitch + shift), humanise(vol), ins,
                   true);
}

// All voices start on the bar's first beat and are held for `beats` beats.
void chord_hold(Piece& p, int bar, const Chord& c, int low, double beats, const Instrument& ins, float vol)
{
    for (int note : voicing(c, low))
        synth_note(p.harmony, p.at(bar, 0), beats * p.beat, synth_hz(note), vol, ins, true);
}

void drum(Piece& p, int bar, double b, Drum d, float vol)
{
    synth_drum(p.drums, p.at(bar, b), d, humanise(vol), true);
    // Kick times are collected here for ducking in finish, so any kick that should pump the pads
    // must go through this function rather than straight to synth_drum.
    if (d == Drum::KICK)
        p.kicks.push_back(p.at(bar, b));
}

// Pumps the pads under the kick, echoes the melodic tracks, sends them and a little of the drums
// through the room, and mixes everything to `loudness` (RMS in dBFS) with its peaks rounded off.
Wave finish(Piece& p, const float gains[5], double room_size, float room_level, float duck, double loudness)
{
    // The arpeggio ducks at 60% of the pads' depth and over a shorter span; the echo delay is
    // three eighths of a beat times two, a dotted eighth.
    synth_duck(p.harmony, p.kicks, duck, p.beat * 0.4, true);
    synth_duck(p.arp, p.kicks, duck * 0.6f, p.beat * 0.3, true);
    synth_echo(p.lead, p.beat * 0.75, 0.3f, 0.25f, true);
    synth_echo(p.arp, p.beat * 0.75, 0.35f, 0.3f, true);
    Wave mix(p.drums.size(), 0.0f), send(p.drums.size(), 0.0f);
    const Wave* tracks[5] = {&p.drums, &p.bass, &p.harmony, &p.lead, &p.arp};
    for (int i = 0; i < 5; i++)
        synth_mix(mix, *tracks[i], gains[i]);
    // The send carries harmony, lead and arpeggio at their mix gains, and the drums at a fifth of
    // theirs; the bass is not sent.
    for (int i = 2; i < 5; i++)
        synth_mix(send, *tracks[i], gains[i]);
    synth_mix(send, p.drums, gains[0] * 0.2f);
    Wave room = send;
    synth_reverb(room, room_size, 1.0f, true);
    // Only the difference the reverb made to the send is added, scaled by room_level, so the dry
    // signal already in the mix is not counted twice.
    for (size_t i = 0; i < mix.size(); i++)
        mix[i] += (room[i] - send[i]) * room_level;
    double power = 0;
    for (float v : mix)
        power += static_cast<double>(v) * v;
    // The gain is the target amplitude over the mix's RMS: at -17 dB the target is about 0.141, so
    // an RMS of 0.05 is raised by about 2.83.
    float gain = static_cast<float>(std::pow(10.0, loudness / 20) / std::sqrt(power / static_cast<double>(mix.size())));
    for (float& v : mix)
        v *= gain;
    synth_soft_clip(mix, 0.6f);
    for (float& v : mix)
        v *= 0.92f; // room for the encoder's overshoot
    return mix;
}

// ---- The front end's piece ------------------------------------------------------------------------

const Instrument SOFT_PAD{Osc::SAW, 0.9, 1.5, 0.8, 1.2, 600, 0.8, 0.1, 9, 0, 0, 0};
const Instrument MUSIC_BOX{Osc::FM, 0.002, 0.7, 0, 0.5, 0, 0, 0, 0, 0, 3.5, 1.2};
const Instrument FLUTE{Osc::TRIANGLE, 0.09, 0.5, 0.8, 0.25, 2200, 0.3, 0, 0, 0.15, 0, 0};
const Instrument HARP{Osc::PLUCK, 0.001, 3, 1, 0.4, 3000, 0, 0, 0, 0, 0, 0};
const Instrument E_PIANO{Osc::FM, 0.003, 0.8, 0.25, 0.3, 0, 0, 0, 0, 0, 1.0, 1.6};
const Instrument SUB_BASS{Osc::SINE, 0.02, 0.6, 0.7, 0.25, 0, 0, 0, 0, 0, 0, 0};
const Instrument ROUND_BASS{Osc::TRIANGLE, 0.006, 0.35, 0.5, 0.1, 700, 1, 0.1, 0, 0, 0, 0};

enum class Texture { PAD, HARP_ARPEGGIO, PIANO };
enum class Groove { SHAKER, BRUSH, HEARTBEAT };
enum class BassLine { HELD, PULSE, WALK };

// `chords` must name at least eight chords, because the bar loop indexes chords[0..7].
struct MenuSection {
    const char* chords;
    const char* melody;
    const Instrument* lead;
    float lead_vol;
    // The flute section is written an octave low and played 12 semitones up.
    int shift; // semitones the melody is played away from where it is written
    Texture harmony;
    Groove rhythm;
    BassLine bass;
};

// Music box over pads, then a flute over a harp, then a bell answering an electric piano.
const MenuSection MENU[3] = {
    {"F Am Bb C Dm Am Bb C",
     "c5:1.5 f5:.5 a5:1 g5:1 e5:1.5 c5:.5 e5:1 a5:1 f5:1.5 d5:.5 f5:1 bb5:1 g5:3 r:1 "
     "a5:1.5 f5:.5 d5:1 a5:1 c6:1.5 a5:.5 e5:1 c5:1 d5:1 f5:1 bb5:1 a5:1 g5:2 e5:1 c5:1",
     &MUSIC_BOX, 0.5f, 0, Texture::PAD, Groove::SHAKER, BassLine::HELD},
    {"Dm Bb F C Dm Gm Bb A7",
     "d5:2 e5:1 f5:1 d5:3 bb4:1 c5:2 a4:1 c5:1 e5:2 g5:2 f5:2 e5:1 d5:1 bb4:2 d5:1 g5:1 "
     "f5:2 d5:1 bb4:1 c#5:3 e5:1",
     &FLUTE, 0.5f, 12, Texture::HARP_ARPEGGIO, Groove::BRUSH, BassLine::PULSE},
    {"Bb C Am Dm Gm Am Bb C",
     "d6:1 c6:1 bb5:2 g5:1 a5:1 c6:2 e6:1.5 d6:.5 c6:2 a5:4 bb5:1 a5:1 g5:1 d6:1 "
     "c6:1 a5:1 e5:1 a5:1 f5:1 g5:1 a5:1 bb5:1 c6:1 e6:1 d6:1 g5:1",
     &MUSIC_BOX, 0.45f, 0, Texture::PIANO, Groove::HEARTBEAT, BassLine::WALK},
};

// PAD plays only a louder pad from 55. The other two textures play a quieter pad from 53 and add
// either a harp arpeggio or piano stabs on the arp track.
void menu_harmony(Piece& p, int bar, const Chord& c, Texture t)
{
    if (t == Texture::PAD)
        return chord_hold(p, bar, c, 55, 4, SOFT_PAD, 0.3f);
    chord_hold(p, bar, c, 53, 4, SOFT_PAD, t == Texture::PIANO ? 0.22f : 0.14f);
    if (t == Texture::HARP_ARPEGGIO) {
        std::vector<int> v = voicing(c, 55);
        const int order[8] = {0, 1, 2, 3, 4, 2, 3, 1}; // up through two octaves and back
        for (int e = 0; e < 8; e++) {
            int k = order[e];
            // Indices past the voicing repeat it an octave up: for a triad, 3 gives v[0] + 12 and
            // 4 gives v[1] + 12; the eight steps fill the bar in eighths.
            int note = v[static_cast<size_t>(k) % v.size()] + 12 * (k / static_cast<int>(v.size()));
            synth_note(p.arp, p.at(bar, e * 0.5), p.beat * 0.5, synth_hz(note), humanise(0.35f), HARP, true);
        }
        return;
    }
    // Each stab voices the chord from 60 and lasts 0.9 beat.
    for (double b : {0.0, 1.5, 3.0}) // dotted stabs
        for (int note : voicing(c, 60))
            synth_note(p.arp, p.at(bar, b), p.beat * 0.9, synth_hz(note), humanise(0.16f), E_PIANO, true);
}

// Shaker accents the off-beat eighths. Brush puts kicks on beats 1 and 3, a rim on 4 and hats
// between beats. Heartbeat doubles the kick at 0 and 0.75.
void menu_rhythm(Piece& p, int bar, Groove g)
{
    if (g == Groove::SHAKER) {
        drum(p, bar, 0, Drum::KICK, 0.35f);
        for (int e = 0; e < 8; e++)
            drum(p, bar, e * 0.5, Drum::SHAKER, e % 2 ? 0.35f : 0.2f);
    } else if (g == Groove::BRUSH) {
        drum(p, bar, 0, Drum::KICK, 0.45f);
        drum(p, bar, 2, Drum::KICK, 0.35f);
        drum(p, bar, 3, Drum::RIM, 0.3f);
        for (int e = 0; e < 4; e++)
            drum(p, bar, e + 0.5, Drum::HAT, 0.18f);
    } else {
        drum(p, bar, 0, Drum::KICK, 0.5f);
        drum(p, bar, 0.75, Drum::KICK, 0.3f);
        drum(p, bar, 2.5, Drum::OPEN_HAT, 0.15f);
        drum(p, bar, 3, Drum::RIM, 0.25f);
    }
}

void menu_bass(Piece& p, int bar, const Chord& c, const Chord& next, BassLine b)
{
    int r = bass_root(c, 36);
    if (b == BassLine::HELD)
        return synth_note(p.bass, p.at(bar, 0), 3.8 * p.beat, synth_hz(r), 0.6f, SUB_BASS, true);
    if (b == BassLine::PULSE) {
        synth_note(p.bass, p.at(bar, 0), 1.4 * p.beat, synth_hz(r), 0.6f, SUB_BASS, true);
        synth_note(p.bass, p.at(bar, 1.5), 1.4 * p.beat, synth_hz(r), 0.45f, SUB_BASS, true);
        synth_note(p.bass, p.at(bar, 3), 0.9 * p.beat, synth_hz(r + 7), 0.45f, SUB_BASS, true);
        return;
    }
    int target = bass_root(next, 36);
    // Walk plays root, the chord's second tone, the fifth, then a semitone approach to the next
    // root. Bb to C gives 46, 50, 53 and 47, approaching 48 from below because 48 > 46. Every
    // chord kind has at least two tones, so tones[1] exists.
    const int walk[4] = {r, r + c.tones[1], r + 7, target + (target > r ? -1 : 1)};
    for (int q = 0; q < 4; q++)
        synth_note(p.bass, p.at(bar, q), 0.9 * p.beat, synth_hz(walk[q]), humanise(0.7f), ROUND_BASS, true);
}

// ---- The in-game piece ----------------------------------------------------------------------------

const Instrument ACID_BASS{Osc::SAW, 0.003, 0.12, 0.3, 0.04, 220, 5, 0.55, 0, 0, 0, 0};
const Instrument ARP{Osc::SQUARE, 0.002, 0.09, 0.2, 0.05, 1400, 1.5, 0.2, 0, 0, 0, 0};
const Instrument LEAD{Osc::PULSE, 0.01, 0.3, 0.7, 0.1, 2600, 1.0, 0.15, 12, 0.12, 0.3, 0};
const Instrument WIDE_PAD{Osc::SAW, 0.4, 1.0, 0.8, 0.6, 1100, 0.5, 0.1, 14, 0, 0, 0};
const Instrument GLASS{Osc::TRIANGLE, 0.12, 0.5, 0.8, 0.4, 0, 0, 0, 6, 0.2, 0, 0};

enum class Kick { NONE, FOUR, DROP };
enum class Backbeat { NONE, CLAP, CLAP_SNARE, BUILD };
enum class Hats { NONE, EIGHTHS, OPEN, SIXTEENTHS };
enum class Bass { HELD, OCTAVES, GALLOP };

struct GameSection {
    const char* chords;
    const char* lead; // null: no melody
    const Instrument* lead_ins;
    Kick kick;
    Backbeat backbeat;
    Hats hats;
    Bass bass;
    double bass_cutoff; // Hz: the bass opens up as the piece builds
    float arp, pad;     // levels, 0 for none
    bool crash;         // a cymbal marks the section's first beat
};

const char* const LEAD_A =
    "e5:1 a5:1 c6:.5 b5:.5 a5:1 c6:1.5 a5:.5 f5:1 a5:1 g5:1 e5:1 g5:.5 a5:.5 c6:1 b5:1.5 g5:.5 d5:2 "
    "e5:1 a5:1 c6:.5 b5:.5 a5:1 c6:1.5 d6:.5 c6:1 a5:1 b5:1 d6:1 b5:1 g5:1 g#5:2 b5:1 e5:1";
const char* const LEAD_B =
    "a5:.5 c6:.5 e6:.5 c6:.5 a5:.5 c6:.5 e6:1 f6:.5 e6:.5 c6:.5 a5:.5 c6:1 a5:1 "
    "g5:.5 c6:.5 e6:.5 g6:.5 e6:1 c6:1 d6:1.5 b5:.5 g5:1 b5:1 "
    "a5:.5 c6:.5 e6:.5 a6:.5 g6:1 e6:1 f6:1 e6:.5 d6:.5 c6:1 a5:1 e6:.5 d6:.5 c6:.5 g5:.5 c6:1 e6:1 d6:3 r:1";
const char* const LEAD_C = "f6:1 e6:1 d6:1 a5:1 c6:1.5 b5:.5 a5:2 a5:1 c6:1 f6:1 e6:1 d6:2 b5:1 g5:1 "
                           "f6:1 g6:1 a6:1 f6:1 e6:1.5 d6:.5 c6:2 b5:1 c6:1 d6:1 e6:1 g#6:2 e6:2";
const char* const BREAK_LINE = "a4:4 b4:4 g4:2 b4:2 c5:4 a4:2 c5:2 d5:4 e5:4 g#5:4";

// Drums and bass alone, then the arpeggio, the first tune, a break that swells, the high tune, its
// answer over new chords, and the way back down to the opening.
const GameSection GAME[7] = {
    {"Am F C G Am F C G", nullptr, nullptr, Kick::FOUR, Backbeat::NONE, Hats::EIGHTHS, Bass::OCTAVES, 300, 0, 0, false},
    {"Am F C G Am F C G", nullptr, nullptr, Kick::FOUR, Backbeat::CLAP, Hats::EIGHTHS, Bass::OCTAVES, 450, 0.6f, 0,
     false},
    {"Am F C G Am F G E", LEAD_A, &LEAD, Kick::FOUR, Backbeat::CLAP, Hats::OPEN, Bass::GALLOP, 550, 0.5f, 0.4f, true},
    {"F G Em Am F G E E", BREAK_LINE, &GLASS, Kick::DROP, Backbeat::BUILD, Hats::NONE, Bass::HELD, 400, 0.35f, 0.8f,
     false},
    {"Am F C G Am F C G", LEAD_B, &LEAD, Kick::FOUR, Backbeat::CLAP_SNARE, Hats::SIXTEENTHS, Bass::GALLOP, 800, 0.6f,
     0.5f, true},
    {"Dm Am F G Dm Am E E", LEAD_C, &LEAD, Kick::FOUR, Backbeat::CLAP_SNARE, Hats::SIXTEENTHS, Bass::GALLOP, 800, 0.5f,
     0.6f, true},
    {"Am F C G Am F C G", nullptr, nullptr, Kick::FOUR, Backbeat::CLAP, Hats::EIGHTHS, Bass::OCTAVES, 350, 0.3f, 0,
     false},
};

// `in_section` is the bar's index within its eight-bar section; DROP plays a kick only on the
// first beat of the section.
void game_drums(Piece& p, int bar, int in_section, const GameSection& s)
{
    for (int q = 0; q < 4; q++) {
        if (s.kick == Kick::FOUR || (s.kick == Kick::DROP && in_section == 0 && q == 0))
            drum(p, bar, q, Drum::KICK, 0.9f);
        bool back = q % 2 == 1;
        // q = 1 and 3 are the second and fourth beats.
        if (back && s.backbeat != Backbeat::NONE && s.backbeat != Backbeat::BUILD)
            drum(p, bar, q, Drum::CLAP, 0.6f);
        if (back && s.backbeat == Backbeat::CLAP_SNARE)
            drum(p, bar, q, Drum::SNARE, 0.4f);
    }
    if (s.backbeat == Backbeat::CLAP_SNARE && bar % 2 == 1)
        drum(p, bar, 3.75, Drum::SNARE, 0.25f);
    if (s.backbeat == Backbeat::BUILD && in_section >= 6) { // a roll that quickens and swells
        // Bar 6 rolls in eighths (8 hits) at 0.2 to about 0.31, and bar 7 in sixteenths (16 hits)
        // at about 0.45 to 0.68, so the roll also jumps in level between the bars.
        int per_beat = in_section == 6 ? 2 : 4;
        for (int k = 0; k < 4 * per_beat; k++)
            drum(p, bar, static_cast<double>(k) / per_beat, Drum::SNARE,
                 0.2f + 0.5f * static_cast<float>(k + (in_section - 6) * 16) / 32.0f);
    }
    // OPEN keeps the closed eighths and adds an open hat between each pair of beats.
    if (s.hats == Hats::EIGHTHS || s.hats == Hats::OPEN)
        for (int e = 0; e < 8; e++)
            drum(p, bar, e * 0.5, Drum::HAT, e % 2 ? 0.6f : 0.35f);
    if (s.hats == Hats::OPEN)
        for (int q = 0; q < 4; q++)
            drum(p, bar, q + 0.5, Drum::OPEN_HAT, 0.4f);
    if (s.hats == Hats::SIXTEENTHS)
        for (int x = 0; x < 16; x++)
            drum(p, bar, x * 0.25, Drum::HAT, x % 4 == 2 ? 0.6f : 0.35f);
    if (s.crash && in_section == 0)
        drum(p, bar, 0, Drum::CRASH, 0.6f);
}

void game_bass(Piece& p, int bar, const Chord& c, const GameSection& s)
{
    // A copy is made so each section can set its own cutoff without changing the shared ACID_BASS.
    Instrument ins = ACID_BASS;
    ins.cutoff = s.bass_cutoff;
    int r = bass_root(c, 33);
    // HELD softens the attack and raises the sustain for one long note per bar.
    if (s.bass == Bass::HELD) {
        ins.attack = 0.05, ins.sustain = 0.8, ins.cutoff_env = 1;
        synth_note(p.bass, p.at(bar, 0), 3.9 * p.beat, synth_hz(r), 0.7f, ins, true);
        return;
    }
    // The steps are semitones above the root: 12 is the octave and 7 the fifth.
    const int gallop[8] = {0, 0, 12, 0, 0, 12, 0, 7};
    for (int e = 0; e < 8; e++) {
        int step = s.bass == Bass::OCTAVES ? (e % 2 ? 12 : 0) : gallop[e];
        synth_note(p.bass, p.at(bar, e * 0.5), 0.42 * p.beat, synth_hz(r + step), humanise(0.75f), ins, true);
    }
}

void game_harmony(Piece& p, int bar, const Chord& c, const GameSection& s)
{
    if (s.pad > 0)
        chord_hold(p, bar, c, 57, 4, WIDE_PAD, 0.22f * s.pad);
    if (s.arp <= 0)
        return;
    std::vector<int> v = voicing(c, 64);
    // Every game chord is a triad, so adding the octave gives four entries, covering the pattern's
    // indices 0..3.
    v.push_back(v[0] + 12);
    const int order[8] = {0, 1, 2, 3, 2, 1, 3, 2};
    Instrument ins = ARP;
    // The filter opens with the arpeggio level: 0.6 gives 1.2 times the ARP cutoff.
    ins.cutoff *= 0.6 + s.arp;
    // Offsetting the pattern by the bar number starts each bar on a different step.
    for (int x = 0; x < 16; x++)
        synth_note(p.arp, p.at(bar, x * 0.25), 0.22 * p.beat, synth_hz(v[static_cast<size_t>(order[(x + bar) % 8])]),
                   humanise(0.25f * s.arp), ins, true);
}

// A rising swell at the end of the break, and toms tumbling into the last section.
void game_transitions(Piece& p)
{
    // Bar 30 is the sixth bar of the break (bars 24 to 31); eight beats carry the swell to the
    // break's end.
    synth_riser(p.harmony, p.at(24 + 6, 0), 8 * p.beat, 0.25f, true);
    // Bar 47 ends the section before the last one; eight sixteenths from beat 2, with the last
    // argument falling from 1.6 by 0.1 per hit.
    for (int x = 0; x < 8; x++)
        synth_drum(p.drums, p.at(47, 2 + x * 0.25), Drum::TOM, 0.55f, true, 1.6 - 0.1 * x);
}

} // namespace

Wave music_menu()
{
    // A fixed seed makes every humanise value, and so the rendered wave, the same on every run.
    synth_seed(9);
    Piece p(80, 24);
    for (int s = 0; s < 3; s++) {
        const MenuSection& sec = MENU[s];
        std::vector<Chord> chords = parse_chords(sec.chords);
        const MenuSection& following = MENU[(s + 1) % 3];
        for (int b = 0; b < 8; b++) {
            int bar = s * 8 + b;
            // The last bar of a section takes its next chord from the following section, wrapping
            // from the third section to the first, so the walking bass leads back into the loop's
            // start.
            Chord next = b < 7 ? chords[static_cast<size_t>(b + 1)] : parse_chords(following.chords)[0];
            menu_harmony(p, bar, chords[static_cast<size_t>(b)], sec.harmony);
            menu_rhythm(p, bar, sec.rhythm);
            menu_bass(p, bar, chords[static_cast<size_t>(b)], next, sec.bass);
        }
        // Each section's melody starts at its first bar, s * 8.
        melody(p, p.lead, s * 8, sec.melody, *sec.lead, sec.lead_vol, sec.shift);
    }
    // The gains are in finish's track order: drums, bass, harmony, lead, arpeggio.
    const float gains[5] = {0.6f, 0.5f, 0.8f, 0.75f, 1.2f};
    // A duck depth of 0 passes the recorded kicks to synth_duck at zero depth.
    return finish(p, gains, 0.85, 0.5f, 0.0f, -17);
}

Wave music_game()
{
    synth_seed(7);
    Piece p(138, 56);
    for (int s = 0; s < 7; s++) {
        const GameSection& sec = GAME[s];
        std::vector<Chord> chords = parse_chords(sec.chords);
        for (int b = 0; b < 8; b++) {
            int bar = s * 8 + b;
            game_drums(p, bar, b, sec);
            game_bass(p, bar, chords[static_cast<size_t>(b)], sec);
            game_harmony(p, bar, chords[static_cast<size_t>(b)], sec);
        }
        if (sec.lead)
            melody(p, p.lead, s * 8, sec.lead, *sec.lead_ins, 0.3f);
        // The third tune is doubled an octave lower at half its level.
        if (sec.lead == LEAD_C)
            melody(p, p.lead, s * 8, sec.lead, *sec.lead_ins, 0.15f, -12);
    }
    game_transitions(p);
    const float gains[5] = {0.8f, 0.6f, 1.2f, 0.95f, 1.2f};
    // Here the pads pump under the four-on-the-floor kicks at a depth of 0.45.
    return finish(p, gains, 0.5, 0.25f, 0.45f, -15);
}
