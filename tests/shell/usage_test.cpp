// The informational command lines: answered only for --help or --version as the first argument.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/usage.h"

namespace {

TEST(Usage, AnswersOnlyTheInformationalOptions)
{
    struct Case {
        std::vector<const char*> args;
        bool answered;
        const char* starts_with;
    };
    // Only argv[1] is examined: --help after a replay, or the longer --helpme, goes unanswered.
    const Case cases[] = {
        {{"krestal", "--help"},
         true,
         "Usage: krestal [--window | --fullscreen] [--scale N] [--board URL] [REPLAY [-check]]\n"},
        {{"krestal", "--version"}, true, "krestal 1.3.1\n"},
        {{"krestal"}, false, ""},
        {{"krestal", "game.krp"}, false, ""},
        {{"krestal", "game.krp", "--help"}, false, ""},
        {{"krestal", "--helpme"}, false, ""},
    };
    for (const Case& c : cases) {
        char* text = nullptr;
        size_t size = 0;
        // Output goes to a growing in-memory buffer that is valid only after fclose and is
        // released with free.
        FILE* out = open_memstream(&text, &size);
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        // Unlike command_line_parse's argument count, this count includes the program's name.
        EXPECT_EQ(usage_answer(static_cast<int>(argv.size()), argv.data(), out), c.answered) << c.args.back();
        std::fclose(out);
        const std::string printed(text);
        if (c.answered)
            EXPECT_EQ(printed.rfind(c.starts_with, 0), 0u) << c.args.back();
        else
            EXPECT_EQ(printed, "") << c.args.back(); // an unanswered command line prints nothing
        std::free(text);
    }
}

} // namespace
