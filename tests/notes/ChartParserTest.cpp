// The chart parser: note times and kinds from the chart's rows, the rejections, the scanners'
// agreement with the regular expressions they stand for, and inputs far larger than the charts.
#include <cmath>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "ChartText.h"
#include "notes/SMParseMain.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace Corvane::Velomir::Notes {
namespace {

using Testing::Chart;
using Testing::ChartHeader;

// One note as the parser should return it; the tables in this test spell these out field by field.
struct Expected {
    // 1 for a tap (digit 1), 2 for a hold (digit 2), 0 for the digits 4 to 9. The digits 0 and 3
    // make no note of their own.
    int type;
    // Column of the digit within its row, 0 to 3 from the left.
    int pos;
    // Seconds from the start of the song with the chart's offset already subtracted, so it can be
    // negative: a first row under offset 0.25 is due at -0.25.
    double time;
    // Seconds from a hold's head to its tail; 0 for every other kind.
    double length;
};

struct ChartCase {
    const char* name;
    std::string text;
    std::vector<Expected> notes;
};

// Compares index by index, so the order of the notes is checked along with their values. The size
// assertion guards the indexing below; being an ASSERT in a helper, it leaves only this function,
// and the caller goes on with its next case.
void ExpectNotes(const std::vector<SongNote>& notes, const std::vector<Expected>& expected) {
    ASSERT_EQ(notes.size(), expected.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i));
        EXPECT_EQ(notes[i].type, expected[i].type);
        EXPECT_EQ(notes[i].pos, expected[i].pos);
        EXPECT_NEAR(notes[i].time, expected[i].time, 1e-12);
        EXPECT_NEAR(notes[i].length, expected[i].length, 1e-12);
    }
}

TEST(ChartParser, RowsBecomeNotesInTimeOrder) {
    // Appended behind a complete chart. Its single tap sits in column 3, while the first
    // difficulties it follows have theirs in column 0, so the result shows which block was read.
    const std::string secondDifficulty = "#NOTES:\r\n     dance-single:\r\n     :\r\n     Hard:\r\n     "
                                         "5:\r\n     0.000,0.000,0.000,0.000,0.000:\r\n"
                                         "0001\r\n;\r\n";
    // At 120 beats a minute a measure of four beats lasts 2 s, so row r of n in measure m falls at
    // 2 * (m + r / n) minus the offset. For the hold across a measure line, the head is row 3 of 4
    // in measure 0, at 1.5 s, and the tail is row 1 of 2 in measure 1, at 3.0 s, which gives a
    // length of 1.5 s.
    const std::vector<ChartCase> cases = {
        {"taps over two measures",
         Chart("120", "0", {"1000", "0000", "0000", "0000", ",", "0100", "0010", "0000", "0001"}),
         {{1, 0, 0.0, 0}, {1, 1, 2.0, 0}, {1, 2, 2.5, 0}, {1, 3, 3.5, 0}}},
        {"a positive offset moves every note earlier",
         Chart("120", "0.25", {"1000", "0000", "0000", "0000", ",", "0100", "0010", "0000", "0001"}),
         {{1, 0, -0.25, 0}, {1, 1, 1.75, 0}, {1, 2, 2.25, 0}, {1, 3, 3.25, 0}}},
        {"a negative offset moves them later",
         Chart("120", "-0.5", {"1000", "0000", "0000", "0000", ",", "0100"}),
         {{1, 0, 0.5, 0}, {1, 1, 2.5, 0}}},
        {"three rows divide the measure in thirds",
         Chart("120", "0", {"1000", "0100", "0010"}),
         {{1, 0, 0.0, 0}, {1, 1, 2.0 / 3.0, 0}, {1, 2, 4.0 / 3.0, 0}}},
        {"a hold runs from its head to the tail in its column",
         Chart("120", "0", {"2000", "0000", "3000", "0000"}),
         {{2, 0, 0.0, 1.0}}},
        {"two holds in one row end at their own tails",
         Chart("120", "0", {"2200", "3000", "0000", "0300"}),
         {{2, 0, 0.0, 0.5}, {2, 1, 0.0, 1.5}}},
        {"two heads in a column share the next tail",
         Chart("120", "0", {"2000", "2000", "3000", "0000"}),
         {{2, 0, 0.0, 1.0}, {2, 0, 0.5, 0.5}}},
        {"a hold across a measure line",
         Chart("120", "0", {"0000", "0000", "0000", "0020", ",", "0000", "0030"}),
         {{2, 2, 1.5, 1.5}}},
        {"digits 4 to 9 are plain notes; a roll's tail is ignored",
         Chart("120", "0", {"4000", "0000", "3000", "0000", ",", "5679"}),
         {{0, 0, 0.0, 0}, {0, 0, 2.0, 0}, {0, 1, 2.0, 0}, {0, 2, 2.0, 0}, {0, 3, 2.0, 0}}},
        {"a chord keeps its column order",
         Chart("120", "0", {"0000", "1111"}),
         {{1, 0, 1.0, 0}, {1, 1, 1.0, 0}, {1, 2, 1.0, 0}, {1, 3, 1.0, 0}}},
        {"a leading empty measure shifts everything one measure later",
         Chart("120", "0", {",", "1000", "0000", "0000", "0000"}),
         {{1, 0, 2.0, 0}}},
        {"a trailing empty measure changes nothing",
         Chart("120", "0", {"1000", "0000", "0000", "0000", ","}),
         {{1, 0, 0.0, 0}}},
        {"rows are digit runs: any white space parts them, extra digits are ignored",
         Chart("120", "0", {"10000 0100", "0010\t00019"}),
         {{1, 0, 0.0, 0}, {1, 1, 0.5, 0}, {1, 2, 1.0, 0}, {1, 3, 1.5, 0}}},
        {"tempo sets the measure length", Chart("90", "0", {"0000", "1000"}), {{1, 0, 4.0 / 3.0, 0}}},
        {"no note block gives no notes", "#OFFSET:0;\r\n#BPMS:0=120;\r\n", {}},
        {"a comment in the first block makes the next difficulty's block the one read",
         Chart("120", "0", {"1000 // first beat", "0000"}) + secondDifficulty,
         {{1, 3, 0.0, 0}}},
        {"only the first difficulty is read",
         Chart("120", "0", {"1000"}) + secondDifficulty,
         {{1, 0, 0.0, 0}}},
    };
    for (const ChartCase& c : cases) {
        SCOPED_TRACE(c.name);
        SMParseResult result = SMParseMain::ParseSMChart(c.text);
        // Must stay an ASSERT: the next line dereferences the chart, which a rejected text does
        // not have.
        ASSERT_TRUE(result) << result.error;
        ExpectNotes(result.chart->notes, c.notes);
    }
}

TEST(ChartParser, ReadsAShippedChartFile) {
    auto text =
        Platform::ReadFile(Testing::NotesData() / "charts/two_difficulties.sm", Platform::FileKind::Chart);
    ASSERT_TRUE(text);
    SMParseResult result = SMParseMain::ParseSMChart(*text);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.chart->bpm, 120.0f);
    EXPECT_EQ(result.chart->offset, -0.1f);
    // The offset is a float widened to double, so the shift is -0.1f, not -0.1.
    const double shift = -static_cast<double>(-0.1f);
    // The tolerance of 1e-12 is tight enough to tell the two shifts apart, as -0.1f and -0.1
    // differ by about 1.5e-9. The hold's length carries no shift because head and tail move
    // together.
    ExpectNotes(result.chart->notes, {{1, 0, 0.0 + shift, 0},
                                      {1, 1, 0.5 + shift, 0},
                                      {2, 0, 1.0 + shift, 1.5},
                                      {1, 2, 2.0 + shift, 0},
                                      {1, 3, 3.0 + shift, 0}});
}

TEST(ChartParser, RejectsChartsItCannotTime) {
    struct Rejected {
        const char* name;
        std::string text;
        // A piece of the expected error text, so a chart rejected for some other reason still
        // fails the case.
        const char* why;
    };
    // Tempo and offset are taken up to the ";" that ends the line, so "120,4=140" and "0;1" are
    // found whole and then fail as numbers. The slow tempos follow from 240 / bpm seconds a
    // measure: 0.001 puts measure 1 at 240000 s, and 1e-45 puts it near 1.7e47 s, above the
    // largest float of about 3.4e38.
    const std::vector<Rejected> cases = {
        {"first beat written with decimals", "#OFFSET:0;\r\n#BPMS:0.000=120;\r\n:\r\n1000\r\n;\r\n",
         "no tempo line"},
        {"no tempo line", "#OFFSET:0;\r\n:\r\n1000\r\n;\r\n", "no tempo line"},
        {"tempo line ends in a bare line feed", "#OFFSET:0;\r\n#BPMS:0=120;\n:\r\n1000\r\n;\r\n",
         "no tempo line"},
        {"a second tempo change", Chart("120,4=140", "0", {"1000"}), "tempo is not a number"},
        {"tempo is text", Chart("fast", "0", {"1000"}), "tempo is not a number"},
        {"tempo with a thousands separator", Chart("1,200", "0", {"1000"}), "tempo is not a number"},
        {"tempo of zero", Chart("0", "0", {"1000"}), "tempo must be a positive"},
        {"negative tempo", Chart("-120", "0", {"1000"}), "tempo must be a positive"},
        {"tempo beyond a float", Chart("1e39", "0", {"1000"}), "tempo must be a positive"},
        {"no offset line", "#BPMS:0=120;\r\n:\r\n1000\r\n;\r\n", "no offset line"},
        {"offset is text", Chart("120", "soon", {"1000"}), "offset is not a number"},
        {"offset with a second semicolon", Chart("120", "0;1", {"1000"}), "offset is not a number"},
        {"a row shorter than four digits", Chart("120", "0", {"1000", "100", "0000"}), "row 1 has 3 digits"},
        {"a hold head without a tail", Chart("120", "0", {"0000", "2000", "0000"}), "no tail"},
        {"a tail in another column does not end a hold", Chart("120", "0", {"2000", "0300"}),
         "hold in column 0"},
        // The header puts the offset on line 2 and the tempo on line 3.
        {"a tempo so slow the second measure is beyond any float", Chart("1e-45", "0", {"1000", ",", "1000"}),
         "check the tempo on line 3"},
        {"a tempo that puts notes past a day", Chart("0.001", "0", {"1000", ",", "1000"}),
         "measure 1 (counting from 0), row 0 would fall at 240000 s"},
        {"an offset beyond a day", Chart("120", "1e30", {"1000"}), "check the offset on line 2"},
        {"a chart larger than a song's",
         [] {
             // Adds valid empty rows until the text is just over the limit, so its size is the
             // only ground for rejecting it.
             std::string text = ChartHeader("120", "0");
             while (text.size() <= SMParseMain::k_maxChartBytes)
                 text += "0000\r\n";
             return text + ";\r\n";
         }(),
         "more than the 4194304 bytes a song's chart may have"},
    };
    for (const Rejected& c : cases) {
        SCOPED_TRACE(c.name);
        SMParseResult result = SMParseMain::ParseSMChart(c.text);
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(c.why), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << "one line";
    }

    // ParseSMChart hands its error back in the result, while ParseSM returns something false and
    // logs the reason. The capture has to exist before the call to see that message.
    Platform::LogCapture capture;
    EXPECT_FALSE(SMParseMain::ParseSM(Chart("0", "0", {"1000"})));
    EXPECT_TRUE(capture.contains(Platform::LogLevel::Error, "tempo must be a positive"));
}

TEST(ChartParser, ReadsDecimalsAsTheChartsWriteThem) {
    struct Number {
        const char* text;
        // The exact float expected, or nullopt where the text must be refused.
        std::optional<float> value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Out of range is not the same as malformed: "1e39" reads as infinity and "1e-50" as zero, and
    // neither is refused here. That is why a tempo of 1e39 is rejected as not a positive tempo
    // rather than as not a number.
    const std::vector<Number> cases = {
        {"120", 120.0f},
        {"120.000", 120.0f},
        {" \t120 ", 120.0f},
        {"+1.5", 1.5f},
        {"-0.25", -0.25f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"1e2", 100.0f},
        {"1E+2", 100.0f},
        {"2.5e-1", 0.25f},
        {"0.1", 0.1f},
        {"1e39", inf},
        {"-1e39", -inf},
        {"1e-50", 0.0f},
        {"00000000000000000000000000000000000000000000000001", 1.0f},
        {"", std::nullopt},
        {" ", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"Infinity", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const Number& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        std::optional<float> value = SMParseMain::ParseInvariantFloat(c.text);
        EXPECT_EQ(value, c.value);
    }
    // The equality above cannot see a lost sign, since -0.0f == 0.0f, so the sign bit is checked
    // by itself.
    EXPECT_TRUE(std::signbit(*SMParseMain::ParseInvariantFloat("-1e-50")));
}

// The scanners must find exactly what the regular expressions find, on every input.
TEST(ChartParser, ScannersMatchTheRegularExpressions) {
    // In this grammar "." matches neither CR nor LF, so the capture stays within one line and runs
    // to the semicolon directly before its CR LF, past any earlier semicolon.
    const std::regex tempo("#BPMS:0=(.+);\r\n");
    const std::regex offset("#OFFSET:(.+);\r\n");
    // The class holds neither ":" nor ";", so a block cannot run over either. At least one
    // character must stand between the opening and closing line ends: ":\r\n\r\n;" does not match,
    // because one CR LF cannot serve as both.
    const std::regex block(":\r\n([\\d,\\s]+)\r\n;");
    // Whole fragments such as "#BPMS:0=" are listed beside single characters because random
    // characters alone would hardly ever spell them; an entry listed twice is drawn twice as
    // often. "\xa0" is a byte outside ASCII, negative where char is signed.
    const std::vector<std::string> tokens = {
        "0",     "1",     "3",     "7",     ",",        " ",        "\t",       "\v",
        "\f",    "\r",    "\n",    "\r\n",  "\r\n",     ";",        ";",        ":",
        ":",     "a",     "Z",     ".",     "-",        "=",        "#",        "\xa0",
        ":\r\n", "\r\n;", ";\r\n", ";\r\n", "#BPMS:0=", "#BPMS:0=", "#OFFSET:", "#OFFSET:"};
    // Half of the inputs keep to the note block's own characters, so that blocks match often.
    const std::vector<std::string> blockTokens = {"0",  "1",    "9", ",",     " ",     "\t",        "\r",
                                                  "\n", "\r\n", ":", ":\r\n", "\r\n;", "\r\n;\r\n", "x"};
    // The seed is fixed and the draws use "%" rather than a library distribution, whose results
    // differ between implementations, so a failing input comes back on every run.
    std::mt19937 rng(20240611u);
    // Matches per pattern, indexed like checks below: tempo, offset, note block. Each must end
    // above 60, one percent of the cases.
    int matched[3] = {0, 0, 0};
    constexpr int k_cases = 6000;
    for (int n = 0; n < k_cases; ++n) {
        const std::vector<std::string>& alphabet = n % 2 ? blockTokens : tokens;
        std::string text;
        // From 0 to 27 tokens, so the empty text is tried too, and the inputs stay short enough
        // for the regular-expression engine.
        const int count = static_cast<int>(rng() % 28);
        for (int i = 0; i < count; ++i)
            text += alphabet[rng() % alphabet.size()];

        // Pairs each expression with the scanner that stands for it; a new pair also needs a
        // larger matched array and higher loop bounds.
        const std::pair<const std::regex*, std::optional<std::string_view> (*)(std::string_view)> checks[] = {
            {&tempo, &SMParseMain::FindTempo},
            {&offset, &SMParseMain::FindOffset},
            {&block, &SMParseMain::FindNoteBlock}};
        for (int k = 0; k < 3; ++k) {
            std::smatch m;
            const bool found = std::regex_search(text, m, *checks[k].first);
            const std::optional<std::string_view> scanned = checks[k].second(text);
            ASSERT_EQ(found, scanned.has_value())
                << "pattern " << k << " on " << testing::PrintToString(text);
            // Both sides agree that there is no match, so there is no capture to compare.
            if (!found)
                continue;
            ++matched[k];
            ASSERT_EQ(std::string(*scanned), m[1].str())
                << "pattern " << k << " on " << testing::PrintToString(text);
            // The same characters can occur twice in a text, so equal content is not enough: the
            // view must point into text itself, at the place the expression found.
            ASSERT_EQ(scanned->data() - text.data(), m.position(1)) << "pattern " << k;
        }
    }
    // Enough of the inputs match for the comparison to mean something.
    for (int k = 0; k < 3; ++k)
        EXPECT_GT(matched[k], k_cases / 100) << "pattern " << k;
}

// Processor seconds used by the calling thread alone. Only the difference between two calls on the
// same thread means anything, and work handed to another thread would not be counted.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A backtracking regular-expression engine overflows the stack on blocks this size.
TEST(ChartParser, ParsesAMegabyteNoteBlock) {
    std::string text = ChartHeader("120", "0");
    // Gives three notes: a tap in column 0, a hold in column 1 from row 1 to row 3 (1.0 s), and a
    // tap in column 3. The 3 in column 2 closes nothing and is ignored.
    const std::string measure = "1000\r\n0200\r\n0030\r\n0301\r\n,\r\n";
    // Rounded up past a megabyte: 1048576 / 27 + 1 = 38837 measures. At 2 s each they end at 77674
    // s, still within a day; a much longer block would run into the time limit that the rejection
    // tests cover.
    const std::size_t measures = (1 << 20) / measure.size() + 1;
    text.reserve(text.size() + measures * measure.size() + 8);
    for (std::size_t m = 0; m < measures; ++m)
        text += measure;
    // One last measure with a single empty row, which adds no note, so the count stays at three
    // for each repeated measure.
    text += "0000\r\n;\r\n";

    // The parse's own processor time, which other processes on a busy machine do not stretch.
    const double begin = threadSeconds();
    SMParseResult result = SMParseMain::ParseSMChart(text);
    const double elapsed = threadSeconds() - begin;
    ASSERT_TRUE(result) << result.error;
    ASSERT_EQ(result.chart->notes.size(), measures * 3);
    // Each measure's notes come out as tap, hold, tap, so the last hold is the second note from
    // the end.
    const SongNote& lastHold = result.chart->notes[result.chart->notes.size() - 2];
    EXPECT_EQ(lastHold.type, 2);
    // Looser than the 1e-12 used elsewhere: near 77674 s neighbouring doubles are already about
    // 1.5e-11 apart.
    EXPECT_NEAR(lastHold.length, 1.0, 1e-9);
    // A wide bound, meant for growth rather than speed: a scan quadratic in a megabyte would take
    // about 10^12 steps.
    EXPECT_LT(elapsed, 2.0);
}

// Inputs the fuzzer once crashed or hung on stay here as files; each must parse or be rejected.
TEST(ChartParser, SurvivesTheFuzzerFindings) {
    // Climbs from tests/notes/data to tests/fuzz.
    const std::filesystem::path root = Testing::NotesData() / "../../fuzz";
    int replayed = 0;
    for (const char* folder : {"regressions/chart", "corpus/chart"}) {
        // Either folder may be absent; the count at the end fails the test if nothing at all was
        // replayed.
        if (!std::filesystem::is_directory(root / folder))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (!entry.is_regular_file())
                continue;
            SCOPED_TRACE(entry.path().string());
            auto text = Platform::ReadFile(entry.path(), Platform::FileKind::Chart);
            ASSERT_TRUE(text);
            SMParseResult result = SMParseMain::ParseSMChart(*text);
            // Exactly one of the two must hold: a chart with no error, or an error with no chart.
            EXPECT_NE(result.chart.has_value(), !result.error.empty());
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

} // namespace
} // namespace Corvane::Velomir::Notes
