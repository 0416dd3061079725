// Video files through libavformat and libavcodec: two encoders, one muxer, frames converted by table.
#include "media/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// What a kind of file is made of and its defaults.
struct Kind {
    VideoKind kind;
    const char* muxer;
    const char* video_encoder;
    const char* audio_encoder;
    int worst_quality; // the encoder's constant-quality factor runs 0..this
    // The brick walls are hard to compress: at these an MP4 of a minute of play stays under 6 MB and
    // its frames near the game's (PSNR 28 dB or more), encoded in less time than it plays.
    int default_quality;
    int default_speed;
    int64_t audio_bit_rate; // bits a second
};
constexpr Kind KINDS[] = {
    {VIDEO_MP4, "mp4", "libx264", "aac", 51, 26, 6, 96000},
    {VIDEO_WEBM, "webm", "libvpx-vp9", "libopus", 63, 40, 5, 96000},
};

// x264's presets from the slowest (smallest file) to the fastest, one a speed setting, with changes of
// our own. At the default speed the sub-pixel search is the quickest and the look-ahead short: a fifth
// less time for a file a few percent larger, as the tower scrolls at a steady pace.
struct X264Speed {
    const char* preset;
    const char* params;
};
const X264Speed X264_SPEEDS[VIDEO_FILE_SPEEDS] = {
    {"veryslow", ""},
    {"slower", ""},
    {"slow", ""},
    {"medium", ""},
    {"fast", ""},
    {"faster", ""},
    {"veryfast", "subme=1:rc-lookahead=5"},
    {"superfast", ""},
    {"ultrafast", ""},
};
// VP9 is tuned for speeds from this one on by its real-time deadline.
constexpr int VP9_REALTIME_FROM_SPEED = 5;

const Kind& kind_of(VideoKind kind) { return kind == VIDEO_WEBM ? KINDS[1] : KINDS[0]; }

struct Encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    int64_t next_pts = 0; // in the codec's time base: ticks for the picture, samples for the sound
};

// Puts `n` interleaved stereo frames into `frame` from position `at`, in the frame's sample format.
using PackSound = void (*)(AVFrame* frame, int at, const float* lr, int n);

void pack_planar_float(AVFrame* f, int at, const float* lr, int n)
{
    float* left = reinterpret_cast<float*>(f->data[0]) + at;
    float* right = reinterpret_cast<float*>(f->data[1]) + at;
    for (int i = 0; i < n; i++) {
        left[i] = lr[2 * i];
        right[i] = lr[2 * i + 1];
    }
}

void pack_float(AVFrame* f, int at, const float* lr, int n)
{
    std::memcpy(reinterpret_cast<float*>(f->data[0]) + 2 * at, lr, sizeof(float) * 2 * std::size_t(n));
}

struct SoundFormat {
    AVSampleFormat format;
    PackSound pack;
};
// The sample formats packed here: AAC's planar and Opus's interleaved floats.
constexpr SoundFormat SOUND_FORMATS[] = {
    {AV_SAMPLE_FMT_FLTP, pack_planar_float},
    {AV_SAMPLE_FMT_FLT, pack_float},
};

} // namespace

struct VideoFile {
    VideoSettings settings;
    AVFormatContext* format = nullptr;
    AVPacket* packet = nullptr;
    Encoder picture, sound;
    PackSound pack = nullptr;
    int sound_filled = 0; // stereo frames in sound.frame waiting for the rest of it
    bool header_written = false;
    std::string problem; // the first failure
    // The palette's colours in Y, and in Cb (low half) and Cr (high half) together: four of them add up
    // without one half spilling into the other.
    uint8_t y_of[PAL_SIZE] = {};
    uint32_t uv_of[PAL_SIZE] = {};
    // For each chroma column, the source columns under its two picture columns.
    std::vector<int> chroma_x0, chroma_x1;
};

namespace {

bool fail(VideoFile& v, const std::string& what, int error = 0)
{
    if (!v.problem.empty())
        return false;
    v.problem = what;
    if (error < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(error, text, sizeof text);
        v.problem += std::string(": ") + text;
    }
    return false;
}

void free_encoder(Encoder& e)
{
    avcodec_free_context(&e.codec);
    av_frame_free(&e.frame);
}

void free_video(VideoFile* v)
{
    free_encoder(v->picture);
    free_encoder(v->sound);
    av_packet_free(&v->packet);
    if (v->format && !(v->format->oformat->flags & AVFMT_NOFILE))
        avio_closep(&v->format->pb);
    avformat_free_context(v->format);
    delete v;
}

// Takes every packet the encoder has ready and hands it to the muxer.
bool drain(VideoFile& v, Encoder& e)
{
    for (;;) {
        const int got = avcodec_receive_packet(e.codec, v.packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return true;
        if (got < 0)
            return fail(v, std::string("encoding with ") + e.codec->codec->name, got);
        if (&e == &v.picture)
            v.packet->duration = 1; // a tick: the last frame's too, so the file lasts to its end
        av_packet_rescale_ts(v.packet, e.codec->time_base, e.stream->time_base);
        v.packet->stream_index = e.stream->index;
        const int written = av_interleaved_write_frame(v.format, v.packet);
        if (written < 0)
            return fail(v, "writing the file", written);
    }
}

// Hands `frame` (null: the end) to the encoder and its packets to the file.
bool encode(VideoFile& v, Encoder& e, const AVFrame* frame)
{
    const int sent = avcodec_send_frame(e.codec, frame);
    if (sent < 0)
        return fail(v, std::string("encoding with ") + e.codec->codec->name, sent);
    return drain(v, e);
}

// A stream with its encoder opened by `options`; the caller has filled in the codec's own fields.
bool open_stream(VideoFile& v, Encoder& e, AVDictionary** options)
{
    if (v.format->oformat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(e.codec, e.codec->codec, options);
    av_dict_free(options);
    if (opened < 0)
        return fail(v, std::string("starting the encoder ") + e.codec->codec->name, opened);
    e.stream = avformat_new_stream(v.format, nullptr);
    e.frame = av_frame_alloc();
    if (!e.stream || !e.frame)
        return fail(v, "out of memory");
    e.stream->time_base = e.codec->time_base;
    const int copied = avcodec_parameters_from_context(e.stream->codecpar, e.codec);
    return copied >= 0 || fail(v, "describing a stream", copied);
}

bool find_encoder(VideoFile& v, Encoder& e, const char* name)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        return fail(v, std::string("this FFmpeg has no encoder ") + name);
    e.codec = avcodec_alloc_context3(codec);
    return e.codec || fail(v, "out of memory");
}

// The encoder's options for the settings' quality and speed.
AVDictionary* picture_options(const VideoSettings& s)
{
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "crf", s.quality, 0);
    if (s.kind == VIDEO_MP4) {
        av_dict_set(&options, "preset", X264_SPEEDS[s.speed].preset, 0);
        av_dict_set(&options, "x264-params", X264_SPEEDS[s.speed].params, 0);
        // Flat colours and hard edges gain nothing from x264's psycho-visual tuning: without it the
        // pictures stay nearer the game's at the same size, and it encodes faster.
        av_dict_set(&options, "tune", "psnr", 0);
    } else {
        av_dict_set(&options, "deadline", s.speed >= VP9_REALTIME_FROM_SPEED ? "realtime" : "good", 0);
        av_dict_set_int(&options, "cpu-used", s.speed, 0);
        av_dict_set_int(&options, "row-mt", 1, 0);
        // Tuned for screen content: the game's flat colours and hard edges make smaller files.
        av_dict_set(&options, "tune-content", "screen", 0);
    }
    return options;
}

bool open_picture(VideoFile& v)
{
    const VideoSettings& s = v.settings;
    Encoder& e = v.picture;
    if (!find_encoder(v, e, kind_of(s.kind).video_encoder))
        return false;
    AVCodecContext* c = e.codec;
    c->width = s.width * s.scale;
    c->height = s.height * s.scale;
    c->time_base = AVRational{1, VIDEO_FILE_FPS};
    c->framerate = AVRational{VIDEO_FILE_FPS, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = 5 * VIDEO_FILE_FPS; // a point to seek to every five seconds
    c->bit_rate = 0;                  // constant quality alone
    c->thread_count = s.threads;
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    AVDictionary* options = picture_options(s);
    if (!open_stream(v, e, &options))
        return false;
    e.frame->format = c->pix_fmt;
    e.frame->width = c->width;
    e.frame->height = c->height;
    const int made = av_frame_get_buffer(e.frame, 0);
    return made >= 0 || fail(v, "out of memory", made);
}

bool choose_sound_format(VideoFile& v, Encoder& e)
{
    for (const SoundFormat& known : SOUND_FORMATS)
        for (const AVSampleFormat* f = e.codec->codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; f++)
            if (known.format == *f) {
                e.codec->sample_fmt = *f;
                v.pack = known.pack;
                return true;
            }
    return fail(v, std::string("the encoder ") + e.codec->codec->name + " takes no sample format known here");
}

bool open_sound(VideoFile& v)
{
    Encoder& e = v.sound;
    if (!find_encoder(v, e, kind_of(v.settings.kind).audio_encoder) || !choose_sound_format(v, e))
        return false;
    AVCodecContext* c = e.codec;
    c->sample_rate = VIDEO_FILE_SOUND_RATE;
    av_channel_layout_default(&c->ch_layout, 2);
    c->time_base = AVRational{1, VIDEO_FILE_SOUND_RATE};
    c->bit_rate = kind_of(v.settings.kind).audio_bit_rate;
    AVDictionary* options = nullptr;
    // FFmpeg's AAC encoder searches long for its best coding by default; its fast coder is much quicker.
    if (v.settings.kind == VIDEO_MP4)
        av_dict_set(&options, "aac_coder", "fast", 0);
    if (!open_stream(v, e, &options))
        return false;
    e.frame->format = c->sample_fmt;
    e.frame->sample_rate = c->sample_rate;
    e.frame->nb_samples = c->frame_size > 0 ? c->frame_size : VIDEO_FILE_SOUND_RATE / VIDEO_FILE_FPS;
    const int copied = av_channel_layout_copy(&e.frame->ch_layout, &c->ch_layout);
    const int made = copied < 0 ? copied : av_frame_get_buffer(e.frame, 0);
    return made >= 0 || fail(v, "out of memory", made);
}

bool open_file(VideoFile& v, const char* path)
{
    // A file's name and nothing else: a name with a colon is no network address to FFmpeg.
    const std::string url = std::string("file:") + path;
    const int allocated =
        avformat_alloc_output_context2(&v.format, nullptr, kind_of(v.settings.kind).muxer, url.c_str());
    v.packet = av_packet_alloc();
    if (allocated < 0 || !v.packet || !(v.format->protocol_whitelist = av_strdup("file")))
        return fail(v, "out of memory", allocated);
    if (!open_picture(v) || (v.settings.sound && !open_sound(v)))
        return false;
    if (!(v.format->oformat->flags & AVFMT_NOFILE)) {
        const int opened = avio_open2(&v.format->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr);
        if (opened < 0)
            return fail(v, "opening the file", opened);
    }
    AVDictionary* options = nullptr;
    if (v.settings.kind == VIDEO_MP4)
        av_dict_set(&options, "movflags", "+faststart", 0);
    const int written = avformat_write_header(v.format, &options);
    av_dict_free(&options);
    if (written < 0)
        return fail(v, "writing the file", written);
    v.header_written = true;
    return true;
}

// For each chroma column, the source columns under its two picture columns.
void map_chroma_columns(VideoFile& v)
{
    const int columns = v.settings.width * v.settings.scale / 2;
    for (int cx = 0; cx < columns; cx++) {
        v.chroma_x0.push_back(2 * cx / v.settings.scale);
        v.chroma_x1.push_back((2 * cx + 1) / v.settings.scale);
    }
}

// BT.601 in limited range, from Allegro's 0..63 levels stretched to 0..255.
void set_colours(VideoFile& v, const RGB* palette)
{
    for (int i = 0; i < PAL_SIZE; i++) {
        const double r = _rgb_scale_6[palette[i].r], g = _rgb_scale_6[palette[i].g], b = _rgb_scale_6[palette[i].b];
        v.y_of[i] = uint8_t(std::lround(16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0));
        const long u = std::lround(128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0);
        const long w = std::lround(128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0);
        v.uv_of[i] = uint32_t(u) | uint32_t(w) << 16;
    }
}

// The luma plane: every source pixel repeated `scale` times across and down.
void fill_luma(VideoFile& v, BITMAP* picture, AVFrame* f)
{
    const int scale = v.settings.scale;
    for (int y = 0; y < v.settings.height; y++) {
        uint8_t* row = f->data[0] + std::ptrdiff_t(y) * scale * f->linesize[0];
        const unsigned char* source = picture->line[y];
        for (int x = 0; x < v.settings.width; x++)
            for (int k = 0; k < scale; k++)
                row[x * scale + k] = v.y_of[source[x]];
        for (int copy = 1; copy < scale; copy++)
            std::memcpy(row + copy * f->linesize[0], row, std::size_t(v.settings.width * scale));
    }
}

// The chroma planes: each sample the mean of the four picture pixels it covers.
void fill_chroma(VideoFile& v, BITMAP* picture, AVFrame* f)
{
    const int scale = v.settings.scale;
    const int rows = v.settings.height * scale / 2;
    const int columns = int(v.chroma_x0.size());
    for (int cy = 0; cy < rows; cy++) {
        const unsigned char* top = picture->line[2 * cy / scale];
        const unsigned char* bottom = picture->line[(2 * cy + 1) / scale];
        uint8_t* u = f->data[1] + std::ptrdiff_t(cy) * f->linesize[1];
        uint8_t* w = f->data[2] + std::ptrdiff_t(cy) * f->linesize[2];
        for (int cx = 0; cx < columns; cx++) {
            const int x0 = v.chroma_x0[cx], x1 = v.chroma_x1[cx];
            const uint32_t sum =
                v.uv_of[top[x0]] + v.uv_of[top[x1]] + v.uv_of[bottom[x0]] + v.uv_of[bottom[x1]] + (2u | 2u << 16);
            u[cx] = uint8_t((sum & 0xffff) >> 2);
            w[cx] = uint8_t(sum >> 18);
        }
    }
}

// Encodes the sound frame's `sound_filled` frames.
bool encode_sound(VideoFile& v)
{
    Encoder& e = v.sound;
    e.frame->nb_samples = v.sound_filled;
    e.frame->pts = e.next_pts;
    e.next_pts += v.sound_filled;
    v.sound_filled = 0;
    return encode(v, e, e.frame);
}

// Ends both streams: the sound's last short frame, then every encoder emptied, then the file's index.
bool finish(VideoFile& v)
{
    if (!v.problem.empty() || !v.header_written)
        return false;
    if (v.sound.codec && v.sound_filled > 0 && !encode_sound(v))
        return false;
    for (Encoder* e : {&v.picture, &v.sound})
        if (e->codec && !encode(v, *e, nullptr))
            return false;
    const int ended = av_write_trailer(v.format);
    return ended >= 0 || fail(v, "ending the file", ended);
}

} // namespace

int video_file_worst_quality(VideoKind kind) { return kind_of(kind).worst_quality; }

VideoSettings video_file_defaults(VideoSettings settings)
{
    const Kind& k = kind_of(settings.kind);
    if (settings.quality < 0)
        settings.quality = k.default_quality;
    if (settings.speed < 0)
        settings.speed = k.default_speed;
    return settings;
}

VideoFile* video_file_open(const char* path, const VideoSettings& settings, std::string* problem)
{
    av_log_set_level(AV_LOG_QUIET); // every failure comes back as a message: the libraries' own lines would only mix in
    auto* v = new VideoFile;
    v->settings = video_file_defaults(settings);
    const VideoSettings& s = v->settings;
    if (s.scale < 1 || s.scale > VIDEO_FILE_MAX_SCALE || s.width <= 0 || s.height <= 0 || (s.width * s.scale) % 2 ||
        (s.height * s.scale) % 2 || s.quality > video_file_worst_quality(s.kind) || s.speed >= VIDEO_FILE_SPEEDS)
        fail(*v, "the video's size, scale, quality or speed is out of range");
    else if (open_file(*v, path))
        map_chroma_columns(*v);
    if (!v->problem.empty()) {
        *problem = v->problem;
        free_video(v);
        return nullptr;
    }
    return v;
}

bool video_file_add_frame(VideoFile* v, BITMAP* frame, const RGB* palette, int ticks)
{
    Encoder& e = v->picture;
    if (!v->problem.empty() || frame->w != v->settings.width || frame->h != v->settings.height ||
        bitmap_color_depth(frame) != 8)
        return fail(*v, "a frame of another size or depth");
    const int writable = av_frame_make_writable(e.frame);
    if (writable < 0)
        return fail(*v, "out of memory", writable);
    set_colours(*v, palette);
    fill_luma(*v, frame, e.frame);
    fill_chroma(*v, frame, e.frame);
    // A frame shown longer is the same picture again: every player shows it its whole time.
    for (int t = 0; t < std::max(ticks, 1); t++) {
        e.frame->pts = e.next_pts++;
        if (!encode(*v, e, e.frame))
            return false;
    }
    return true;
}

bool video_file_add_sound(VideoFile* v, const float* samples, std::size_t frames)
{
    Encoder& e = v->sound;
    if (!e.codec || !v->problem.empty())
        return v->problem.empty();
    while (frames > 0) {
        if (v->sound_filled == 0) {
            e.frame->nb_samples =
                e.codec->frame_size > 0 ? e.codec->frame_size : VIDEO_FILE_SOUND_RATE / VIDEO_FILE_FPS;
            const int writable = av_frame_make_writable(e.frame);
            if (writable < 0)
                return fail(*v, "out of memory", writable);
        }
        const int room = e.frame->nb_samples - v->sound_filled;
        const int n = int(std::min<std::size_t>(frames, std::size_t(room)));
        v->pack(e.frame, v->sound_filled, samples, n);
        v->sound_filled += n;
        samples += 2 * n;
        frames -= std::size_t(n);
        if (v->sound_filled == e.frame->nb_samples && !encode_sound(*v))
            return false;
    }
    return true;
}

int64_t video_file_picture_frames(const VideoFile* video) { return video->picture.next_pts; }

bool video_file_close(VideoFile* video, std::string* problem)
{
    if (!video)
        return true;
    const bool done = finish(*video);
    if (!done && problem)
        *problem = video->problem.empty() ? "the file was not begun" : video->problem;
    free_video(video);
    return done;
}
