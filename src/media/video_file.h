#pragma once
// Video files of 8-bit frames and their sound, written by FFmpeg's libraries: H.264 and AAC in MP4 (its
// index first, so a browser plays it while loading) or VP9 and Opus in WebM. One frame a game tick, 50
// a second; each palette picture enlarged by a whole factor with sharp pixels and turned into yuv420p
// (BT.601, limited range) through a table of its 256 colours.
#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int VIDEO_FILE_FPS = 50;           // frames a second: one a game tick
constexpr int VIDEO_FILE_SOUND_RATE = 48000; // stereo frames a second of the sound handed over
constexpr int VIDEO_FILE_MAX_SCALE = 4;      // largest enlargement
constexpr int VIDEO_FILE_SPEEDS = 9;         // speed settings 0 (smallest file) .. 8 (fastest)

enum VideoKind { VIDEO_MP4, VIDEO_WEBM };

struct VideoSettings {
    VideoKind kind = VIDEO_MP4;
    int width = 640; // of the frames handed over
    int height = 480;
    int scale = 1;     // 1..VIDEO_FILE_MAX_SCALE: each pixel becomes scale x scale pixels
    int quality = -1;  // the encoder's constant-quality factor (lower is better); -1 the kind's default
    int speed = -1;    // 0..VIDEO_FILE_SPEEDS - 1; -1 the kind's default
    bool sound = true; // a stereo sound stream at VIDEO_FILE_SOUND_RATE
    int threads = 0;   // encoder threads; 0 lets the encoder choose
};

struct VideoFile;

// Largest quality factor the kind takes (the best is 0).
int video_file_worst_quality(VideoKind kind);
// The settings' defaults filled in: quality and speed of the kind.
VideoSettings video_file_defaults(VideoSettings settings);
// Creates the file at `path` and starts its streams; null with *problem set when it cannot.
VideoFile* video_file_open(const char* path, const VideoSettings& settings, std::string* problem);
// Adds a frame of the settings' size in `palette`'s colours (Allegro's 0..63 levels), shown for `ticks`
// frames (1 or more). False when it could not be encoded or written.
bool video_file_add_frame(VideoFile* video, BITMAP* frame, const RGB* palette, int ticks);
// Adds `frames` stereo frames of interleaved L,R samples in [-1, 1]. False when encoding or writing failed.
bool video_file_add_sound(VideoFile* video, const float* samples, std::size_t frames);
// Frames of picture added so far (a frame shown for k ticks counts k).
int64_t video_file_picture_frames(const VideoFile* video);
// Ends the file and frees everything; false with *problem set when anything failed. Null is accepted.
bool video_file_close(VideoFile* video, std::string* problem);
