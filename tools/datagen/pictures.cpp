#include "pictures.h"

#include "paint.h"

#include <cstdlib>

void pictures_text(BITMAP* b, Face face, int size, const std::string& text, int cx, int y,
                   const TextStyle& style)
{
  BITMAP* t = glyphs_picture(face, size, text, style);
  draw_sprite(b, t, cx - t->w / 2, y);
  destroy_bitmap(t);
}

BITMAP* pictures_make(int index)
{
  paint_seed(0x5eed0000u + static_cast<uint32_t>(index)); // every picture draws its own noise
  BITMAP* b = pictures_play_field(index);
  return b ? b : pictures_front_end(index);
}

const char* pictures_name(int index)
{
  static const char* const FIXED[][2] = {
    {"0", "palette"}, {"1", "brick"}, {"2", "browser_reel"}, {"3", "icon_no"}, {"4", "icon_yes"},
    {"5", "clock_face"}, {"6", "clock_hand"}, {"7", "combo_badge"}, {"8", "combo_fill"},
    {"9", "combo_frame"}, {"43", "font_menu"}, {"44", "font_title"}, {"45", "font_small"},
    {"46", "game_over"}, {"50", "initials_panel"}, {"51", "fun_mode"}, {"52", "highscore_panel"},
    {"53", "hurry_up"}, {"54", "instructions"}, {"55", "menu_cursor"}, {"56", "panel"},
    {"57", "browser_keys"}, {"68", "wall"}, {"80", "sort_box"}, {"93", "menu_top"},
    {"94", "background"}, {"95", "replay_panel"}, {"96", "replay_left"}, {"97", "replay_right"},
    {"98", "replay_jump"},
  };
  for (const auto& f : FIXED)
    if (std::atoi(f[0]) == index) return f[1];
  if (index >= 10 && index <= 42) return (index - 10) % 3 == 0 ? "platform_left" : (index - 10) % 3 == 1 ? "platform_middle" : "platform_right";
  if (index >= 47 && index <= 49) return "logo";
  if (index >= 58 && index <= 67) return "praise";
  if (index >= 69 && index <= 79) return "sign";
  if (index >= 81 && index <= 84) return "sort_marker";
  if (index >= 85 && index <= 92) return "particle";
  return "unused";
}
