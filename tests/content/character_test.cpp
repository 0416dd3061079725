// Character definition files, the sheet cutter, character datafiles and the alerts of broken characters.
#include "content/character.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "content/fixture.h"

namespace {

class CharacterTest : public CharacterFolderTest {
protected:
    void TearDown() override
    {
        character_free(character);
        CharacterFolderTest::TearDown();
    }

    // Sheet-mode character "c" whose definition names sheet.pcx.
    void make_sheet_character(int w, int h, const std::vector<SheetFrame>& frames)
    {
        make_character("c", "[frames] sheet.pcx\n");
        write_sheet("characters/c/sheet.pcx", w, h, frames);
    }

    int load_frames(const char* name, int from_datafile)
    {
        character_reset(character, name, from_datafile);
        return character_load_frames(character);
    }

    void expect_single_alert(const std::string& line1, const std::string& line2)
    {
        ASSERT_EQ(captured_alerts.size(), 1u);
        EXPECT_EQ(captured_alerts[0].line1, line1);
        EXPECT_EQ(captured_alerts[0].line2, line2);
        captured_alerts.clear();
    }

    // Builds characters/d/d.dat with the dat tool (compression `dat_flags`) from the palette sheet and
    // the given objects: "BMP" (an 8-bit frame of 3x(4 + k)), "WIDE" (a frame 5000 pixels wide),
    // "DEPTH1" (a frame whose header claims a depth of 1 bit), "HUGE" (a frame whose header claims
    // 4096x4096 pixels of 32 bits), "DATA" (a few raw bytes), "END" (raw bytes whose type is the
    // end marker of Allegro's type table), "FILE" (a nested datafile), "SAMP" (a sample of 100
    // bytes) or "LIAR" (that sample with a length field one longer than its data); "SHORT_PALETTE"
    // adds no object but cuts the palette's data to 12 bytes.
    void make_datafile_character(const std::vector<std::string>& objects, const std::string& dat_flags = "")
    {
        make_character("d", "[datafile] d.dat\n");
        write_sheet("characters/d/palette.pcx", 2, 2, {});
        const std::string dat = "dat -a -n0 " + dat_flags + " ";
        std::string cmd = "(cd characters/d && " + dat + "-t PAL d.dat palette.pcx";
        for (size_t k = 0; k < objects.size(); ++k) {
            std::string file = "obj" + std::to_string(100 + k);
            const std::string& kind = objects[k];
            if (kind == "SHORT_PALETTE")
                continue;
            if (kind == "BMP" || kind == "WIDE" || kind == "DEPTH1" || kind == "HUGE") {
                BITMAP* b =
                    kind == "BMP" ? create_bitmap_ex(8, 3, 4 + static_cast<int>(k)) : create_bitmap_ex(8, 5000, 2);
                clear_to_color(b, static_cast<int>(k) + 1);
                PALETTE pal;
                test_palette(pal);
                save_bitmap(("characters/d/" + file + ".pcx").c_str(), b, pal);
                destroy_bitmap(b);
                cmd += " && " + dat + "-t BMP -bpp 8 d.dat " + file + ".pcx";
            } else if (kind == "SAMP" || kind == "LIAR") {
                write_text("characters/d/" + file + ".wav", wav_of_100_bytes());
                cmd += " && " + dat + "-t SAMP d.dat " + file + ".wav";
            } else if (kind == "FILE") {
                cmd += " && " + dat + "-t PAL " + file + ".dat palette.pcx && " + dat + "d.dat " + file + ".dat";
            } else {
                write_text("characters/d/" + file + ".bin", "raw bytes");
                cmd += " && " + dat + "-t DATA d.dat " + file + ".bin";
            }
        }
        cmd += ") > /dev/null";
        ASSERT_EQ(system(cmd.c_str()), 0);
        patch_objects(objects);
    }

    // 8-bit mono WAV of 100 samples.
    static std::string wav_of_100_bytes()
    {
        auto le = [](unsigned long v, int bytes) {
            std::string out;
            for (int i = 0; i < bytes; ++i)
                out += static_cast<char>(v >> (8 * i));
            return out;
        };
        std::string data(100, '\x80');
        return "RIFF" + le(36 + data.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(11025, 4) +
               le(11025, 4) + le(1, 2) + le(8, 2) + "data" + le(data.size(), 4) + data;
    }

    // Rewrites the depth and size fields of the "DEPTH1" and "HUGE" frames, the type of the "END"
    // objects and the length of the "LIAR" samples of an uncompressed d.dat.
    static void patch_objects(const std::vector<std::string>& objects)
    {
        const std::vector<std::string> patched = {"DEPTH1", "HUGE", "END", "LIAR", "SHORT_PALETTE"};
        if (std::find_first_of(objects.begin(), objects.end(), patched.begin(), patched.end()) == objects.end())
            return;
        const std::string path = "characters/d/d.dat";
        std::vector<unsigned char> bytes = raw_bytes(path);
        if (std::find(objects.begin(), objects.end(), "SHORT_PALETTE") != objects.end()) {
            const std::string tag = "PAL ";
            const size_t at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end()) - bytes.begin();
            ASSERT_LT(at + 24, bytes.size());
            const size_t stored = bytes[at + 6] << 8 | bytes[at + 7]; // uncompressed: both sizes alike
            bytes.erase(bytes.begin() + at + 24, bytes.begin() + at + 12 + stored);
            for (size_t field : {at + 4, at + 8})
                std::copy_n("\0\0\0\x0c", 4, &bytes[field]);
        }
        size_t frame_at = 0, data_at = 0, sample_at = 0;
        for (const std::string& kind : objects) {
            const bool frame = kind == "BMP" || kind == "WIDE" || kind == "DEPTH1" || kind == "HUGE";
            const bool sample = kind == "SAMP" || kind == "LIAR";
            const std::string tag = frame ? "BMP " : sample ? "SAMP" : kind == "DATA" || kind == "END" ? "DATA" : "";
            if (tag.empty())
                continue;
            size_t& at = frame ? frame_at : sample ? sample_at : data_at;
            at = std::search(bytes.begin() + at, bytes.end(), tag.begin(), tag.end()) - bytes.begin();
            ASSERT_LT(at + 18, bytes.size());
            unsigned char* header = &bytes[at + 12]; // after the type and the chunk's two sizes
            if (kind == "DEPTH1")
                header[0] = header[1] = 0xff;
            if (kind == "HUGE") {
                const unsigned char huge[] = {0, 32, 0x10, 0, 0x10, 0}; // depth, width, height
                std::copy(huge, huge + 6, header);
            }
            if (kind == "END")
                std::fill(&bytes[at], &bytes[at + 4], 0xff); // the list's end marker as a type
            if (kind == "LIAR")
                header[7] = 101; // bits, frequency, then the length
            at += tag.size();
        }
        write_text(path, std::string(bytes.begin(), bytes.end()));
    }
};

TEST(CharacterGrammar, FindKeyAndCutValue)
{
    struct Case {
        const char* key;
        const char* line;
        const char* value; // null: the key is not recognised
    };
    const Case cases[] = {
        {"[frames]", "[frames] sheet.pcx\n", "sheet.pcx"},
        {"[frames]", "[frames] \t \tsheet.pcx trailing words\n", "sheet.pcx"},
        {"[frames]", "[frames]sheet.pcx\r\n", "sheet.pcx"},
        {"[frames]", "[frames]\tsub/sheet.pcx\tmore", "sub/sheet.pcx"},
        {"[frames]", "[frames]\n", ""},
        {"[frames]", " [frames] sheet.pcx", nullptr},
        {"[frames]", "\t[frames] sheet.pcx", nullptr},
        {"[frames]", "[FRAMES] sheet.pcx", nullptr},
        {"[frames]", "[frame] sheet.pcx", nullptr},
        {"[datafile]", "; [datafile] c.dat", nullptr},
    };
    for (const Case& c : cases) {
        const char* found = find_key(c.key, c.line);
        if (!c.value) {
            EXPECT_EQ(found, nullptr) << c.line;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.line;
        std::string value = found;
        cut_value(value.data());
        EXPECT_STREQ(value.c_str(), c.value) << c.line;
    }
}

TEST_F(CharacterTest, DefinitionValueIsTheFirstLineInItsFirstColumn)
{
    const std::string long_tail(CHARACTER_LINE_MAX, 'x');
    const std::string kept(CHARACTER_LINE_MAX - 9, 'v'); // what counts of a line after "[frames] "
    struct Case {
        std::string definition;
        const char* value; // null: no value
    };
    const Case cases[] = {
        {"# comment\n\n[frames] one.pcx\n[frames] two.pcx\n", "one.pcx"},
        {"  [frames] indented.pcx\n", nullptr},
        // The rest of an over-long line is dropped, never read as a line of its own.
        {long_tail + "[frames] hidden.pcx\n[frames] real.pcx\n", "real.pcx"},
        {long_tail + "[frames] hidden.pcx\n", nullptr},
        // A line of exactly the limit still ends at its own line feed.
        {long_tail + "\n[frames] next.pcx\n", "next.pcx"},
        {long_tail.substr(1) + "\n[frames] next.pcx", "next.pcx"},
        // A line one longer than the limit, as long as the line buffer: its last character is dropped.
        {"[frames] " + kept + "Z\n", kept.c_str()},
        {std::string("junk\0x\n[frames] after.pcx\n", 26), "after.pcx"}, // a stray NUL ends nothing
    };
    for (const Case& c : cases) {
        make_character("c", c.definition);
        char value[CHARACTER_LINE_MAX + 1] = "";
        int found = character_find_value("c", "[frames]", value, sizeof value);
        if (c.value) {
            EXPECT_EQ(found, 1) << c.definition.substr(0, 40);
            EXPECT_STREQ(value, c.value);
        } else {
            EXPECT_EQ(found, 0) << c.definition.substr(0, 40);
        }
    }
    EXPECT_EQ(character_find_value("nobody", "[frames]", nullptr, 0), 0);
}

TEST_F(CharacterTest, SheetGivesFifteenFramesAndAPaletteWithBlackZero)
{
    const std::vector<SheetFrame> frames = row_of_frames(CHARACTER_FRAMES);
    make_sheet_character(row_width(CHARACTER_FRAMES), ROW_HEIGHT, frames);
    ASSERT_EQ(load_frames("c", 0), 1);
    EXPECT_TRUE(captured_alerts.empty());
    for (int k = 0; k < CHARACTER_FRAMES; ++k) {
        BITMAP* f = character.frames[k];
        ASSERT_NE(f, nullptr) << k;
        EXPECT_EQ(f->w, frames[k].w) << k;
        EXPECT_EQ(f->h, frames[k].h) << k;
        EXPECT_EQ(getpixel(f, 0, 0), k + 1) << k;
        EXPECT_EQ(getpixel(f, f->w - 1, f->h - 1), 0) << k;
    }
    EXPECT_EQ(character.palette[0].r + character.palette[0].g + character.palette[0].b, 0);
    EXPECT_EQ(character.palette[200].r, 50);

    int mode = -1;
    PALETTE pal;
    BITMAP* preview = character_load_preview("c", &mode, pal);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(preview->w, 4);
    EXPECT_EQ(preview->h, 3);
    EXPECT_EQ(pal[0].g, 0);
    destroy_bitmap(preview);

    character_free(character);
    EXPECT_STREQ(character.name, "none");
    EXPECT_EQ(character.frames[0], nullptr);
}

TEST_F(CharacterTest, SheetModeWinsOverDatafileAndNoKeyMeansNoCharacter)
{
    make_character("c", "[datafile] missing.dat\n[frames] sheet.pcx\n");
    write_sheet("characters/c/sheet.pcx", row_width(1), ROW_HEIGHT, row_of_frames(1));
    int mode = -1;
    PALETTE pal;
    BITMAP* preview = character_load_preview("c", &mode, pal);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(mode, 0);
    destroy_bitmap(preview);

    make_character("e", "nothing here\n");
    EXPECT_EQ(character_load_preview("e", &mode, pal), nullptr);
    EXPECT_EQ(character_load_preview("absent", &mode, pal), nullptr);
    mkdir("characters/p", 0755);
    ASSERT_EQ(mkfifo("characters/p/p.txt", 0644), 0);
    EXPECT_EQ(character_load_preview("p", &mode, pal), nullptr);
    EXPECT_EQ(load_frames("e", 0), 0);
    EXPECT_EQ(load_frames("e", 1), 0);
    EXPECT_TRUE(captured_alerts.empty());
}

TEST_F(CharacterTest, FrameTouchingTheEdgeIsWholeInThePreviewButLosesTheLastRowInTheGame)
{
    std::vector<SheetFrame> frames = row_of_frames(CHARACTER_FRAMES);
    frames[0] = {1, 2, 4, ROW_HEIGHT - 2}; // reaches the bottom row
    make_sheet_character(row_width(CHARACTER_FRAMES), ROW_HEIGHT, frames);
    int mode = -1;
    PALETTE pal;
    BITMAP* preview = character_load_preview("c", &mode, pal);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->h, ROW_HEIGHT - 2);
    destroy_bitmap(preview);
    ASSERT_EQ(load_frames("c", 0), 1);
    EXPECT_EQ(character.frames[0]->h, ROW_HEIGHT - 3);

    // A lone frame reaching the right edge: whole as a preview.
    make_sheet_character(5, ROW_HEIGHT, {{1, 0, 4, 3}});
    preview = character_load_preview("c", &mode, pal);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->w, 4);
    destroy_bitmap(preview);
}

TEST_F(CharacterTest, BrokenSheetsAreRefusedWithTheirAlert)
{
    const std::string path = "characters/c/sheet.pcx";
    const std::string messed_up = "palette might be messed up or frames are too few or unaligned";
    struct Case {
        const char* what;
        int w, h;
        std::vector<SheetFrame> frames;
        std::string line1, line2;
    };
    std::vector<SheetFrame> corner_in_last_column = row_of_frames(CHARACTER_FRAMES - 1);
    corner_in_last_column.push_back({row_width(CHARACTER_FRAMES - 1) - 1, 0, 1, 3});
    std::vector<SheetFrame> corner_in_last_row = row_of_frames(CHARACTER_FRAMES);
    corner_in_last_row[3] = {corner_in_last_row[3].x, ROW_HEIGHT - 1, 4, 1};
    const Case cases[] = {
        {"14 frames", row_width(14), ROW_HEIGHT, row_of_frames(14), "not enough frames in " + path,
         "or unaligned frames (ERR: 14)"},
        {"empty sheet", 10, ROW_HEIGHT, {}, "not enough frames in " + path, "or unaligned frames (ERR: 0)"},
        {"corner in the last column", row_width(CHARACTER_FRAMES - 1), ROW_HEIGHT, corner_in_last_column,
         "failed to load " + path, messed_up},
        {"corner in the last row", row_width(CHARACTER_FRAMES), ROW_HEIGHT, corner_in_last_row,
         "failed to load " + path, messed_up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_sheet_character(c.w, c.h, c.frames);
        EXPECT_EQ(load_frames("c", 0), 0);
        expect_single_alert(c.line1, c.line2);
        for (BITMAP* f : character.frames)
            EXPECT_EQ(f, nullptr);
    }

    make_sheet_character(6, 6, {});
    int mode;
    PALETTE pal;
    EXPECT_EQ(character_load_preview("c", &mode, pal), nullptr);
    expect_single_alert("failed loading: " + path, "transparent color must be index 255 (no such pixel found)");
}

TEST_F(CharacterTest, ValuesThatLeaveTheFolderOrCannotLoadAreRefused)
{
    mkdir("characters/c", 0755);
    write_sheet("characters/outside.pcx", row_width(CHARACTER_FRAMES), ROW_HEIGHT, row_of_frames(CHARACTER_FRAMES));
    const char* values[] = {"../outside.pcx",
                            "/etc/passwd",
                            "sub/../../outside.pcx",
                            "..\\outside.pcx",
                            "C:sheet.pcx",
                            "missing.pcx",
                            "notes.txt",
                            "pipe.pcx",
                            "zero.pcx",
                            "."};
    write_text("characters/c/notes.txt", "not an image");
    ASSERT_EQ(mkfifo("characters/c/pipe.pcx", 0644), 0); // opening it would wait for a writer forever
    ASSERT_EQ(symlink("/dev/zero", "characters/c/zero.pcx"), 0);
    for (const char* value : values) {
        SCOPED_TRACE(value);
        const std::string line1 = std::string("failed loading: characters/c/") + value;
        make_character("c", std::string("[frames] ") + value + "\n");
        int mode;
        PALETTE pal;
        EXPECT_EQ(character_load_preview("c", &mode, pal), nullptr);
        expect_single_alert(line1, "character will be skipped");
        EXPECT_EQ(load_frames("c", 0), 0);
        expect_single_alert(line1, "character will be skipped");
    }
}

// An 8-bit sheet as an ILBM file whose plane rows are stored as they are, or as literal runs of the
// compressed form.
std::string lbm_file(BITMAP* sheet, const RGB* pal, bool compressed = true)
{
    auto be = [](std::string& out, unsigned long v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out += static_cast<char>(v >> (8 * i));
    };
    auto chunk = [&](const char* id, const std::string& data) {
        std::string c = id;
        be(c, data.size(), 4);
        return c + data + (data.size() % 2 ? std::string(1, '\0') : "");
    };
    std::string bmhd;
    be(bmhd, sheet->w, 2), be(bmhd, sheet->h, 2), be(bmhd, 0, 4);
    bmhd += std::string("\x08\x00", 2) + (compressed ? '\x01' : '\x00') + '\x00'; // 8 planes, no mask
    be(bmhd, 0, 2), be(bmhd, 0x0a0b, 2), be(bmhd, sheet->w, 2), be(bmhd, sheet->h, 2);
    std::string cmap, body;
    for (int i = 0; i < 256; ++i)
        cmap += {char(pal[i].r * 4), char(pal[i].g * 4), char(pal[i].b * 4)};
    const int plane_bytes = (sheet->w + 15) / 16 * 2;
    for (int y = 0; y < sheet->h; ++y) {
        for (int plane = 0; plane < 8; ++plane) {
            std::string row(plane_bytes, '\0');
            for (int x = 0; x < sheet->w; ++x) {
                if (getpixel(sheet, x, y) >> plane & 1)
                    row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
            }
            body += compressed ? static_cast<char>(plane_bytes - 1) + row : row;
        }
    }
    std::string form = "ILBM" + chunk("BMHD", bmhd) + chunk("CMAP", cmap) + chunk("BODY", body);
    std::string file = "FORM";
    be(file, form.size(), 4);
    return file + form;
}

long le_at(const std::vector<unsigned char>& b, size_t at, int bytes)
{
    long v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}

TEST_F(CharacterTest, SheetFormatsLoadUnlessTheirHeadersOrRunsLie)
{
    // The loaders trust these fields: each lie below once overran a buffer, asked for an absurd
    // allocation, never finished or left pixels unset.
    make_sheet_character(row_width(CHARACTER_FRAMES), ROW_HEIGHT, row_of_frames(CHARACTER_FRAMES));
    BITMAP* sheet = load_bitmap("characters/c/sheet.pcx", nullptr);
    ASSERT_NE(sheet, nullptr);
    PALETTE pal;
    test_palette(pal);
    save_bitmap("characters/c/sheet.bmp", sheet, pal);
    save_bitmap("characters/c/sheet.tga", sheet, pal);
    write_text("characters/c/sheet.lbm", lbm_file(sheet, pal));
    write_text("characters/c/raw.lbm", lbm_file(sheet, pal, false));
    destroy_bitmap(sheet);
    ASSERT_EQ(system("cd characters/c && convert sheet.bmp -compress RLE BMP3:rle.bmp && "
                     "convert sheet.tga -compress RLE rle.tga"),
              0);
    BITMAP* truecolour = create_bitmap_ex(24, row_width(CHARACTER_FRAMES), ROW_HEIGHT);
    clear_to_color(truecolour, makecol24(10, 20, 30));
    save_bitmap("characters/c/deep.pcx", truecolour, pal);
    destroy_bitmap(truecolour);
    for (const char* file : {"sheet.bmp", "rle.bmp", "sheet.tga", "rle.tga", "sheet.lbm", "raw.lbm"}) {
        SCOPED_TRACE(file);
        make_character("c", std::string("[frames] ") + file + "\n");
        EXPECT_EQ(load_frames("c", 0), 1);
        EXPECT_TRUE(captured_alerts.empty());
        character_free(character);
    }

    // Allegro's planar decoder runs past its row buffer when a plane row holds an odd number of bytes.
    BITMAP* odd = create_bitmap_ex(8, 100, ROW_HEIGHT);
    clear_to_color(odd, 1);
    write_text("characters/c/odd.lbm", lbm_file(odd, pal));
    destroy_bitmap(odd);
    make_character("c", "[frames] odd.lbm\n");
    EXPECT_EQ(load_frames("c", 0), 0);
    expect_single_alert("failed loading: characters/c/odd.lbm", "character will be skipped");

    using Bytes = std::vector<unsigned char>;
    auto put_le = [](Bytes& b, size_t at, long v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    auto put_be = [](Bytes& b, size_t at, long v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * (3 - i)));
    };
    auto be_at = [](const Bytes& b, size_t at) {
        return long(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
    };
    auto tga_data = [](const Bytes& b) { return 18 + b[0] + le_at(b, 5, 2) * ((b[7] + 7) / 8); };
    const size_t lbm_cmap = 40, lbm_body = 48 + 768;
    struct Case {
        const char* what;
        const char* source;
        std::function<void(Bytes&)> lie;
    };
    const Case cases[] = {
        {"pcx of another depth", "deep.pcx", [&](Bytes&) {}},
        {"pcx claiming 60000 x 60000 pixels with no picture data worth the name", "sheet.pcx",
         [&](Bytes& b) {
             b.assign(128, 0);
             b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8, b[65] = 1;
             b[8] = b[10] = 59999 & 0xff, b[9] = b[11] = 59999 >> 8;
             b.insert(b.end(), 64, 1);
         }},
        {"pcx rows cut short", "sheet.pcx", [&](Bytes& b) { b.resize(128 + 40); }},
        {"bmp rows cut short", "sheet.bmp", [&](Bytes& b) { b.resize(le_at(b, 10, 4) + 100); }},
        {"bmp stored top-down", "sheet.bmp", [&](Bytes& b) { put_le(b, 22, -ROW_HEIGHT, 4); }},
        {"bmp palette of 300 entries", "sheet.bmp", [&](Bytes& b) { put_le(b, 10, 54 + 4 * 300, 4); }},
        {"bmp data offset past 2 GB", "sheet.bmp", [&](Bytes& b) { put_le(b, 10, 0x80000000, 4); }},
        {"bmp run past the row", "rle.bmp", [&](Bytes& b) { b[le_at(b, 10, 4)] = 200; }},
        {"bmp runs cut short", "rle.bmp", [&](Bytes& b) { b.resize(le_at(b, 10, 4) + 10); }},
        {"tga palette of 300 entries", "sheet.tga", [&](Bytes& b) { put_le(b, 5, 300, 2); }},
        {"tga rows cut short", "sheet.tga", [&](Bytes& b) { b.resize(tga_data(b) + 100); }},
        {"tga packet past the row", "rle.tga", [&](Bytes& b) { b[tga_data(b)] = 0xff; }},
        {"tga packets cut short", "rle.tga", [&](Bytes& b) { b.resize(tga_data(b) + 10); }},
        // Allegro reads no 15-bit palette entries, so its pixels start where they were not checked.
        {"tga palette of 15-bit entries", "sheet.tga", [&](Bytes& b) { b[7] = 15; }},
        // Allegro skips the rest of a partial palette entry and reads the pixels from the data offset.
        {"bmp data offset inside a palette entry", "sheet.bmp",
         [&](Bytes& b) { put_le(b, 10, le_at(b, 10, 4) + 2, 4); }},
        {"lbm chunk past the end", "sheet.lbm", [&](Bytes& b) { put_le(b, lbm_cmap + 4, 0xffffff7f, 4); }},
        {"lbm palette of 300 entries", "sheet.lbm", [&](Bytes& b) { b[lbm_cmap + 6] = 0x03, b[lbm_cmap + 7] = 0x84; }},
        {"lbm run past the row", "sheet.lbm", [&](Bytes& b) { b[lbm_body + 8] = 100; }},
        {"lbm body cut short", "raw.lbm", [&](Bytes& b) { b.resize(b.size() - 100); }}, // nothing else reads it
        // The last two rows lie beyond a BODY made shorter, in a chunk of its own whose header reads
        // as two whole plane rows of runs (10 + 2 and 1 + 11 bytes), so the rows stay aligned.
        {"lbm rows past the body", "sheet.lbm",
         [&](Bytes& b) {
             const long cut = 2 * 8 * 13; // two rows of eight planes: a run header and 12 bytes each
             const long length = be_at(b, lbm_body + 4);
             put_be(b, lbm_body + 4, length - cut);
             const Bytes header = {0xf7, 'J', 0xff, 'K', 0x00, 0x00, 0xf6, 0x00};
             b.insert(b.begin() + lbm_body + 8 + length - cut, header.begin(), header.end());
             b.resize(b.size() - cut + be_at(header, 4), 0);
         }},
        // With the BODY ahead of the CMAP, Allegro reads on where the rows end, so it decodes a second
        // BODY hidden in the first one's tail: its first row's runs (1 + 128 bytes) pass the row's end,
        // the others fill their rows with one run each.
        {"lbm body hiding another one in its tail", "sheet.lbm",
         [&](Bytes& b) {
             const Bytes cmap(b.begin() + lbm_cmap, b.begin() + lbm_body);
             const long plane_bytes = ((b[20] << 8 | b[21]) + 15) / 16 * 2, rows = (b[22] << 8 | b[23]) * 8;
             Bytes hidden = {'B', 'O', 'D', 'Y', 0, 0, 0, 0, 0x00, 0, 0x81, 0};
             for (long row = 1; row < rows; ++row)
                 hidden.insert(hidden.end(), {static_cast<unsigned char>(257 - plane_bytes), 0});
             put_be(hidden, 4, hidden.size() - 8);
             b.erase(b.begin() + lbm_cmap, b.begin() + lbm_body);
             put_be(b, lbm_cmap + 4, be_at(b, lbm_cmap + 4) + hidden.size());
             b.insert(b.end(), hidden.begin(), hidden.end());
             b.insert(b.end(), cmap.begin(), cmap.end());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = raw_bytes(std::string("characters/c/") + c.source);
        c.lie(bytes);
        const std::string name = std::string("lie.") + get_extension(c.source);
        write_text("characters/c/" + name, std::string(bytes.begin(), bytes.end()));
        make_character("c", "[frames] " + name + "\n");
        int mode;
        EXPECT_EQ(character_load_preview("c", &mode, pal), nullptr);
        expect_single_alert("failed loading: characters/c/" + name, "character will be skipped");
        EXPECT_EQ(load_frames("c", 0), 0);
        expect_single_alert("failed loading: characters/c/" + name, "character will be skipped");
    }
}

// With "-s1" the datafile holds no info object: the palette and the frames are all it has.
TEST_F(CharacterTest, DatafileGivesPaletteAndFramesWithoutCopies)
{
    for (const char* flags : {"", "-s1"}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(system("rm -rf characters/d"), 0);
        make_datafile_character(std::vector<std::string>(CHARACTER_FRAMES, "BMP"), flags);
        int mode = -1;
        PALETTE pal;
        BITMAP* preview = character_load_preview("d", &mode, pal);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(preview->w, 3);
        EXPECT_EQ(preview->h, 4);
        EXPECT_EQ(pal[0].g, 0);
        destroy_bitmap(preview);

        ASSERT_EQ(load_frames("d", 1), 1);
        ASSERT_NE(character.datafile, nullptr);
        for (int k = 0; k < CHARACTER_FRAMES; ++k) {
            EXPECT_EQ(character.frames[k], character.datafile[k + 1].dat) << k;
            EXPECT_EQ(character.frames[k]->h, 4 + k) << k;
        }
        EXPECT_EQ(character.palette[0].g, 0);
        EXPECT_EQ(character.palette[100].r, 25);
        EXPECT_TRUE(captured_alerts.empty());
        character_free(character);
    }
}

TEST_F(CharacterTest, DatafileTooShortOrWithOtherObjectsIsRefused)
{
    const std::vector<std::string> frames(CHARACTER_FRAMES, "BMP");
    std::vector<std::string> wrong_type = frames, too_wide = frames, nested = frames, odd_depth = frames,
                             claims_too_much = frames;
    wrong_type[7] = "DATA";
    too_wide[3] = "WIDE";
    nested.push_back("FILE"); // where a sound could stand: a datafile inside a character is never loaded
    odd_depth[14] = "DEPTH1";
    std::vector<std::string> end_marker_type = frames;
    end_marker_type.push_back("END"); // Allegro would call an empty slot of its type table
    claims_too_much[1] = claims_too_much[2] = claims_too_much[3] = "HUGE"; // each alone would pass
    std::vector<std::string> lying_sample = frames;
    lying_sample.push_back("LIAR"); // Allegro would read the sample's data on into whatever follows
    std::vector<std::string> short_palette = frames;
    short_palette.push_back("SHORT_PALETTE"); // copying a whole palette would read past its data
    const std::vector<std::vector<std::string>> cases = {
        std::vector<std::string>(CHARACTER_FRAMES - 1, "BMP"),
        wrong_type,
        too_wide,
        nested,
        odd_depth,
        claims_too_much,
        end_marker_type,
        lying_sample,
        short_palette,
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(system("rm -rf characters/d"), 0);
        make_datafile_character(cases[i]);
        int mode;
        PALETTE pal;
        EXPECT_EQ(character_load_preview("d", &mode, pal), nullptr);
        expect_single_alert("failed loading: characters/d/d.dat", "character will be skipped");
        EXPECT_EQ(load_frames("d", 1), 0);
        expect_single_alert("failed loading: characters/d/d.dat", "character will be skipped");
        EXPECT_EQ(character.datafile, nullptr);
    }
}

TEST_F(CharacterTest, DatafileCompressedOrCutShort)
{
    std::vector<std::string> with_sounds(CHARACTER_FRAMES, "BMP");
    with_sounds.insert(with_sounds.end(), 2, "DATA");
    with_sounds.push_back("SAMP");
    for (const char* flags : {"-c0", "-c1", "-c2"}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(system("rm -rf characters/d"), 0);
        make_datafile_character(with_sounds, flags);
        EXPECT_EQ(load_frames("d", 1), 1);
        character_free(character);
        EXPECT_TRUE(captured_alerts.empty());

        // The same file cut in half is refused, never half used.
        FILE* f = fopen("characters/d/d.dat", "rb");
        ASSERT_NE(f, nullptr);
        std::string bytes(1 << 16, '\0');
        bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
        fclose(f);
        write_text("characters/d/d.dat", bytes.substr(0, bytes.size() / 2));
        EXPECT_EQ(load_frames("d", 1), 0);
        expect_single_alert("failed loading: characters/d/d.dat", "character will be skipped");
    }
}

} // namespace
