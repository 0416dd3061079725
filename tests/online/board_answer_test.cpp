// The board's table pages read field by field: whatever the server sends, the game keeps only
// entries whose every field has its type and range, and names it can print.
#include "online/board_answer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace {

// The entries are wrapped in a whole answer page that also carries a table name and a total.
std::string page(const std::string& entries) { return R"({"table":"score","total":9,"entries":[)" + entries + "]}"; }

// GOOD has every field in range, with a rank besides.
const std::string GOOD = R"({"id":5,"player_name":"Ann","score":1200,"floor":40,"combo":9,"rank":1})";

TEST(BoardAnswer, ATablePageIsTakenOnlyWhenEveryEntryHolds)
{
    struct Case {
        std::string body;
        bool taken;
        std::size_t rows;
    };
    // The refused pages in turn have a missing combo, an id of 0, a number for a name, a negative
    // score, a score of 2^31, an id of 2^64 - 1, a fractional score, an entry that is no object,
    // entries that are no array, a bare array, an empty body, 20000 levels of nesting and a
    // cut-off page.
    const Case cases[] = {
        {page(GOOD), true, 1},
        {page(""), true, 0},
        {page(GOOD + "," + GOOD + "," + GOOD), true, 2}, // cut at the limit
        {page(R"({"id":5,"player_name":"Ann","score":1200,"floor":40})"), false, 0},
        {page(R"({"id":0,"player_name":"Ann","score":1,"floor":1,"combo":1})"), false, 0},
        {page(R"({"id":5,"player_name":7,"score":1,"floor":1,"combo":1})"), false, 0},
        {page(R"({"id":5,"player_name":"Ann","score":-1,"floor":1,"combo":1})"), false, 0},
        {page(R"({"id":5,"player_name":"Ann","score":2147483648,"floor":1,"combo":1})"), false, 0},
        {page(R"({"id":18446744073709551615,"player_name":"A","score":1,"floor":1,"combo":1})"), false, 0},
        {page(R"({"id":5,"player_name":"Ann","score":1.5,"floor":1,"combo":1})"), false, 0},
        {page(GOOD + R"(,"not an entry")"), false, 0},
        {R"({"entries":{}})", false, 0},
        {"[]", false, 0},
        {"", false, 0},
        {std::string(20000, '[') + std::string(20000, ']'), false, 0},
        {page(GOOD).substr(0, 40), false, 0},
    };
    for (const Case& c : cases) {
        // The rows start with three entries, so every size checked shows that the call leaves only
        // what it took, even when it refuses.
        std::vector<WorldEntry> rows(3);
        // 2 is the limit that the three good entries are cut to.
        EXPECT_EQ(board_answer_table(c.body, 2, &rows), c.taken) << c.body.substr(0, 80);
        EXPECT_EQ(rows.size(), c.rows) << c.body.substr(0, 80);
    }
}

TEST(BoardAnswer, NamesAreCutAndMadePrintable)
{
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"Ann Lee", "Ann Lee"},
        {"caf\u00e9 \u4e2d\u6587", "caf? ??"},
        {"tab\there\x1b[2J", "tab?here?[2J"},
        {std::string(100, 'x'), std::string(WORLD_NAME_MAX, 'x')},
    };
    for (const Case& c : cases) {
        nlohmann::json j = {{"id", 1}, {"player_name", c.name}, {"score", 1}, {"floor", 1}, {"combo", 1}};
        std::vector<WorldEntry> rows;
        ASSERT_TRUE(board_answer_table(page(j.dump()), 5, &rows)) << c.name;
        EXPECT_EQ(rows[0].name, c.shown);
    }
}

} // namespace
