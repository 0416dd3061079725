#pragma once
// Spoken calls: espeak-ng speech given one consistent voice treatment by sox and brought to one
// loudness, so that every call sounds like the same speaker in the same room.
#include <string>

// One speaker: espeak-ng voice, pitch shift (cents) and the room the calls are heard in.
struct VoiceStyle {
    const char* voice;
    int shift;       // cents the speech is raised (a small creature) or lowered
    int room;        // sox reverberance 0..100 of the quietest call
    double loudness; // dBFS: RMS of the loudest 400 ms of every call
};

// One call: text, espeak-ng pitch (0..99) and speed (words per minute), and its energy 0..9, which
// brightens, drives and widens the voice; `extra` sox effects run last (null for none).
struct VoiceCall {
    const char* text;
    int pitch;
    int speed;
    int energy;
    const char* extra;
};

// Speaks the call into raw, treats it and writes 16-bit mono WAV at 22050 Hz to out; false on failure.
bool voice_render(const VoiceStyle& style, const VoiceCall& call, const std::string& raw, const std::string& out);
