// The page's query string as the game's command line.
#include <gtest/gtest.h>

#include "platform/host/PageOptions.h"

namespace Corvane::Velomir::Platform::Host {
namespace {

using Words = std::vector<std::string>;

struct QueryCase {
    const char* query;
    Words options;
};

void PrintTo(const QueryCase& c, std::ostream* out) {
    *out << '"' << c.query << '"';
}

class PageOptionsTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(PageOptionsTest, ReadsAsTheCommandLine) {
    const QueryCase& c = GetParam();
    EXPECT_EQ(OptionsFromQuery(c.query, {"simulate"}), c.options) << c.query;
}

INSTANTIATE_TEST_SUITE_P(
    Queries, PageOptionsTest,
    ::testing::Values(QueryCase{"", {}}, QueryCase{"?", {}},
                      QueryCase{"?level=0&autoplay&seed=3", {"--level", "0", "--autoplay", "--seed", "3"}},
                      // A subcommand leads wherever it stands; options keep their order.
                      QueryCase{"?simulate&level=4&autoplay", {"simulate", "--level", "4", "--autoplay"}},
                      QueryCase{"?level=4&seed=9&simulate", {"simulate", "--level", "4", "--seed", "9"}},
                      // Only the named words are subcommands; the same word with a value is an option.
                      QueryCase{"?demo", {"--demo"}}, QueryCase{"?simulate=1", {"--simulate", "1"}},
                      QueryCase{"language=en-US&seconds=20", {"--language", "en-US", "--seconds", "20"}},
                      // Percent-encoding and '+' as a browser writes them; a broken escape stays as written.
                      QueryCase{"?data-dir=%2Fa%20b+c&x=%zz%4", {"--data-dir", "/a b c", "--x", "%zz%4"}},
                      QueryCase{"?force%2Dintro", {"--force-intro"}},
                      // An empty value stays, for the command line to refuse as it refuses --seed "".
                      QueryCase{"?seed=&&autoplay&", {"--seed", "", "--autoplay"}},
                      // Only the first '=' splits.
                      QueryCase{"?miss-between=1=2", {"--miss-between", "1=2"}}));

} // namespace
} // namespace Corvane::Velomir::Platform::Host
