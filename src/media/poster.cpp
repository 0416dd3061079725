// PNG pictures through libavcodec's PNG encoder, in 8-bit palette form: exact colours, small files.
#include "media/poster.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>

namespace {

// Owns the encoder, frame and packet. The destructor frees whichever were allocated, so every
// early return in poster_encode releases them without further code.
struct Encoding {
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Encoding()
    {
        avcodec_free_context(&codec);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

// Sets *problem to "what: " plus FFmpeg's text for the error code, and returns false so a caller
// can write `ok || fail(...)`.
bool fail(std::string* problem, const char* what, int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    *problem = std::string(what) + ": " + text;
    return false;
}

// The frame's pixels enlarged into the encoder's picture, and its palette as 0xAARRGGBB words.
void fill(AVFrame* f, BITMAP* frame, const RGB* palette, int scale)
{
    // Nearest-neighbour enlargement: output row y reads source row y / scale and column x / scale,
    // so at scale 3 output columns 0..2 all repeat source column 0.
    for (int y = 0; y < f->height; y++) {
        uint8_t* row = f->data[0] + std::ptrdiff_t(y) * f->linesize[0];
        const unsigned char* source = frame->line[y / scale];
        for (int x = 0; x < f->width; x++)
            row[x] = source[x / scale];
    }
    // A PAL8 frame keeps its 256-entry palette in data[1]. Alpha 0xff makes every colour opaque.
    uint32_t* colours = reinterpret_cast<uint32_t*>(f->data[1]);
    for (int i = 0; i < PAL_SIZE; i++) {
        const RGB& c = palette[i];
        const uint32_t r = _rgb_scale_6[c.r], g = _rgb_scale_6[c.g], b = _rgb_scale_6[c.b];
        colours[i] = 0xff000000u | r << 16 | g << 8 | b;
    }
}

bool start(Encoding& e, int w, int h, std::string* problem)
{
    const AVCodec* png = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!png) {
        *problem = "this FFmpeg has no PNG encoder";
        return false;
    }
    e.codec = avcodec_alloc_context3(png);
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.codec || !e.frame || !e.packet)
        return fail(problem, "out of memory", AVERROR(ENOMEM));
    e.codec->width = e.frame->width = w;
    e.codec->height = e.frame->height = h;
    e.codec->pix_fmt = AV_PIX_FMT_PAL8;
    e.frame->format = AV_PIX_FMT_PAL8;
    // The encoder is opened only with a time base set; one picture needs no finer one.
    e.codec->time_base = AVRational{1, 1};
    const int opened = avcodec_open2(e.codec, png, nullptr);
    if (opened < 0)
        return fail(problem, "starting the PNG encoder", opened);
    // Allocates the picture and palette planes for the size and format set above.
    const int made = av_frame_get_buffer(e.frame, 0);
    return made >= 0 || fail(problem, "out of memory", made);
}

} // namespace

std::vector<unsigned char> poster_encode(BITMAP* frame, const RGB* palette, int scale, std::string* problem)
{
    Encoding e;
    if (scale < 1 || scale > POSTER_MAX_SCALE || bitmap_color_depth(frame) != 8) {
        *problem = "a poster of another depth or scale";
        return {};
    }
    if (!start(e, frame->w * scale, frame->h * scale, problem))
        return {};
    fill(e.frame, frame, palette, scale);
    // One frame in, one packet out. Any negative result, including EAGAIN from the receive, ends
    // as a problem.
    int done = avcodec_send_frame(e.codec, e.frame);
    if (done >= 0)
        done = avcodec_receive_packet(e.codec, e.packet);
    if (done < 0) {
        fail(problem, "encoding the PNG picture", done);
        return {};
    }
    // The bytes are copied because the packet is freed with `e` on return.
    return std::vector<unsigned char>(e.packet->data, e.packet->data + e.packet->size);
}
