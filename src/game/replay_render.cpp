// A replay drawn without a window: the game's setup, playback and play-field drawing into memory bitmaps.
#include "game/replay_render.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <strings.h>
#include <utility>

#include "content/catalogue.h"
#include "content/character.h"
#include "core/playback.h"
#include "core/player.h"
#include "core/replay_check.h"
#include "core/tick.h"
#include "core/tower.h"
#include "frontend/panels.h"
#include "game/setup.h"
#include "persist/options.h"
#include "platform/clock.h"
#include "platform/gamedata.h"
#include "render/playfield.h"

namespace {

constexpr int FRAME_W = 640;
constexpr int FRAME_H = 480;
constexpr int CYCLE_LENGTH = PLAYFIELD_CYCLE_LAST - PLAYFIELD_CYCLE_FIRST + 1;

// One render from tick to tick.
struct Render {
    const ReplayRenderSettings& settings;
    const ReplayFrameSink& sink;
    int64_t last;         // tick of the last frame
    int sparkle_seed;     // the decorative source's seed of the game drawn
    Game* game = nullptr; // the game drawn, once it is set up
    PlayView view{};
    int64_t next = -1;        // tick of the next frame; -1 until the first one is due
    int64_t drawn = -1;       // tick of the frame drawn last
    PALETTE colours{};        // the game's palette as colour cycling has turned it
    BITMAP* scaled = nullptr; // the settings' size when it is not the game's
};

// Draws the tick's frame as the game shows it and hands it over.
bool hand_over(Render& r, int64_t tick)
{
    if (draw_shown_play_field(back_buffer, *r.game, r.view)) {
        // The game turns the colours once for every frame it shows; the ticks skipped here count too.
        const int64_t turns = r.drawn < 0 ? 1 : (tick - r.drawn) % CYCLE_LENGTH;
        for (int64_t t = 0; t < turns; t++)
            cycle_palette_colours(r.colours, PLAYFIELD_CYCLE_FIRST, PLAYFIELD_CYCLE_LAST);
    }
    BITMAP* picture = back_buffer;
    if (r.scaled) {
        stretch_blit(back_buffer, r.scaled, 0, 0, FRAME_W, FRAME_H, 0, 0, r.scaled->w, r.scaled->h);
        picture = r.scaled;
    }
    r.drawn = tick;
    r.next = tick + std::max(1, r.settings.ticks_per_frame);
    const int shown = tick >= r.last ? REPLAY_RENDER_HOLD_TICKS : int(std::min(r.next, r.last) - tick);
    return r.sink(ReplayFrame{picture, r.colours, tick, shown, r.last});
}

bool frame_due(Render& r, int64_t tick)
{
    if (r.next < 0 && r.game->player.floor >= r.settings.from_floor)
        r.next = tick;
    return r.next >= 0 && (tick == r.next || tick == r.last);
}

// The greeting and the music start as the play loop starts them, once the game has begun.
void sound_begin(Render& r)
{
    if (!r.settings.sound)
        return;
    cue_play(*r.game, CUE_GREETING, false, false);
    r.settings.sound->music_start();
}

// One tick of sound, right after the tick's frame when it has one; before the first frame it is
// mixed only to keep the music in its place, and taken away.
void sound_tick(Render& r)
{
    SoundTrack* sound = r.settings.sound;
    if (!sound)
        return;
    sound->mix_tick();
    float unheard[2 * SOUND_TRACK_TICK_FRAMES];
    while (r.drawn < 0 && sound->take(unheard, SOUND_TRACK_TICK_FRAMES) > 0) {
    }
}

// The last frame is shown for the hold: its own tick's sound and the rest of the hold's.
void sound_hold(Render& r)
{
    for (int t = 1; r.settings.sound && t < REPLAY_RENDER_HOLD_TICKS; t++)
        r.settings.sound->mix_tick();
}

ReplayRenderResult play_and_draw(Render& r)
{
    Game& game = *r.game;
    if (r.settings.sound)
        game.cues = r.settings.sound->hooks();
    tick_begin_game(game, 0);
    tick_clock.ticks_this_second = 0;
    for (int c = 0; c < PAL_SIZE; c++)
        r.colours[c] = game_palette[c];
    sound_begin(r);
    if (r.settings.from_floor <= 0 && !hand_over(r, 0))
        return REPLAY_RENDER_STOPPED;
    sound_tick(r);
    for (int64_t tick = 1; tick <= r.last; tick++) {
        const TickInput in = playback_tick_input(game, options.eye_candy);
        tick_run(game, in);
        playfield_view_tick(r.view, game);
        tick_clock.ticks_this_second = in.ticks_this_second;
        if (frame_due(r, tick) && !hand_over(r, tick))
            return REPLAY_RENDER_STOPPED;
        sound_tick(r);
    }
    sound_hold(r);
    return REPLAY_RENDER_DONE;
}

// Sets the game up as watching a replay does and draws it.
ReplayRenderResult play_back(const Replay& replay, Render& r)
{
    auto pb = std::make_unique<Playback>();
    if (!playback_begin(*pb, replay, r.sparkle_seed))
        return REPLAY_RENDER_UNPLAYABLE;
    r.game = &pb->game;
    ReplayRenderResult result = REPLAY_RENDER_NO_CHARACTER;
    watch_game([&] { return setup_game_scenery(pb->game); }, [&] { result = play_and_draw(r); });
    if (r.settings.sound)
        r.settings.sound->music_stop();
    playback_end(*pb);
    r.game = nullptr;
    return result;
}

int64_t last_tick_of(const ReplayCheck& c)
{
    if (c.verdict == REPLAY_TOO_LONG || c.verdict == REPLAY_NO_MEMORY)
        return -1;
    return c.fall_tick != 0 ? c.fall_tick + PLAYBACK_PANEL_RISE_TICKS : c.ticks;
}

bool select_character(const char* name)
{
    if (!catalogue_scan())
        return false;
    if (!name)
        return true;
    return strcasecmp(catalogue.entries[catalogue.selected].name, name) == 0;
}

} // namespace

int replay_render_open(const char* character_name, const char** problem)
{
    set_color_depth(8);
    options_set_defaults(&options);
    if (character_name)
        std::snprintf(options.character, sizeof options.character, "%s", character_name);
    prepare_marker_file_name();
    build_secrets();
    *problem = "data/data.dat cannot be loaded";
    if (!game_data && !(game_data = load_game_datafile(nullptr)))
        return 0;
    *problem = "out of memory";
    if (!back_buffer && !create_draw_buffers())
        return 0;
    *problem =
        character_name ? "no usable character of that name in characters/" : "no usable character in characters/";
    if (!select_character(character_name))
        return 0;
    *problem = nullptr;
    return 1;
}

void replay_render_close()
{
    catalogue_free();
    destroy_bitmap(back_buffer);
    destroy_bitmap(strip_buffer);
    back_buffer = strip_buffer = nullptr;
    if (game_data)
        unload_datafile(game_data);
    game_data = nullptr;
}

int64_t replay_render_last_tick(const Replay& replay) { return last_tick_of(replay_check(replay)); }

ReplayRenderResult replay_render(const Replay& replay, const ReplayRenderSettings& settings,
                                 const ReplayFrameSink& sink)
{
    auto checked = std::make_unique<Game>();
    const ReplayCheck check = replay_check(replay, checked.get());
    const int64_t last = last_tick_of(check);
    // The sparks take the seed the tower's source gives next where the check left it: a replay draws
    // the same pictures in every render.
    const int sparkle_seed = random_tower_next(checked->tower_random) % TICK_SPARKLE_SEEDS;
    ReplayRenderSettings fitted = settings;
    if (settings.max_frames > 0) {
        const int64_t ticks = std::max<int64_t>(last, 1);
        fitted.ticks_per_frame =
            int(std::max<int64_t>(settings.ticks_per_frame, (ticks + settings.max_frames - 1) / settings.max_frames));
    }
    Render r{fitted, sink, last, sparkle_seed};
    if (r.last < 0)
        return REPLAY_RENDER_UNPLAYABLE;
    if (check.floor < settings.from_floor)
        return REPLAY_RENDER_FLOOR_NOT_REACHED;
    if (settings.width != FRAME_W || settings.height != FRAME_H) {
        r.scaled = create_bitmap_ex(8, settings.width, settings.height);
        if (!r.scaled)
            return REPLAY_RENDER_UNPLAYABLE;
    }
    const ReplayRenderResult result = play_back(replay, r);
    if (r.scaled)
        destroy_bitmap(r.scaled);
    return result;
}

ReplayRenderResult replay_render_gif(const Replay& replay, const ReplayRenderSettings& settings, GifSink sink,
                                     int* frames, const ReplayProgress& progress)
{
    constexpr int CENTISECONDS_PER_TICK = 100 / PLAYBACK_TICKS_PER_SECOND;
    GifAnim* gif = gif_anim_begin(std::move(sink), settings.width, settings.height);
    if (!gif)
        return REPLAY_RENDER_STOPPED;
    const ReplayRenderResult result = replay_render(replay, settings, [&](const ReplayFrame& f) {
        if (progress)
            progress(f.tick + f.ticks_shown, f.last_tick + REPLAY_RENDER_HOLD_TICKS);
        return gif_anim_add(gif, f.picture, f.palette, f.ticks_shown * CENTISECONDS_PER_TICK);
    });
    if (frames)
        *frames = gif_anim_frames(gif);
    const bool written = gif_anim_end(gif);
    return result == REPLAY_RENDER_DONE && !written ? REPLAY_RENDER_STOPPED : result;
}
