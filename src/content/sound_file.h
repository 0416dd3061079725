#pragma once
// Sound and MIDI files a character brings, checked before Allegro's loaders see them: those
// loaders allocate whatever length the file's headers declare.

constexpr long SOUND_FILE_BYTES_MAX = 128L << 20; // a sound or music file as stored

// 1 when `path` is an ordinary WAV (PCM, mono or stereo, 8 or 16 bits) or VOC (PCM sound in its
// first block) file, by its extension, whose chunks or blocks all lie inside it; 0 otherwise.
int sound_file_fits(const char* path);
// 1 when `path` is an ordinary standard MIDI file (type 0 or 1, 1 to 32 tracks) whose tracks
// come first and whose chunks all lie inside it; 0 otherwise.
int sound_file_midi_fits(const char* path);
