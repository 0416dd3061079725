#pragma once
// A character's own sounds and music: files named in its definition, or objects 16 to 23 of its datafile.
struct Character;
struct SAMPLE;

// Fills the sound fields of `c` (name and mode set, frames loaded) that it can; 0 only when the
// definition file cannot be opened or a datafile character holds no datafile. Every failure is a log line.
int character_load_sounds(Character& c);
// One WAV, VOC or Ogg Vorbis file (by its extension) as a new sample; null (logged under `definition_key`) when it
// cannot be loaded.
SAMPLE* load_character_sound(const char* definition_key, const char* path);

// The game's music, when the Music volume is not 0: the character's music sample, else its MIDI,
// else the sound bank's game music; looped.
void character_music_play(const Character& c);
// Stops every music character_music_play may have started.
void character_music_stop(const Character& c);
