// The journal file: everything a flight needs comes back as it went in, and a file whose checksum
// is right but whose counts lie is refused before anything is allocated for them.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <zlib.h>

#include "replay/FlightJournal.h"
#include "replay/JournalFolder.h"
#include "support/EngineTest.h"
#include "support/SaveWriteCount.h"

namespace Corvane::Velomir::Replay {
namespace {

using Platform::InputEvent;

FlightJournal Sample() {
    FlightJournal j;
    j.level = 4;
    j.plane = 2;
    j.seed = 0xfedcba9876543210ull;
    j.random = {9, 0x1234567890abcdefull, 77};
    j.autoplay = true;
    j.ads = "close-early";
    j.noAds = true;
    j.contentDir = "/home/author/try";
    j.settings = {1, true, false, 3, 9, -40};
    j.screenWidth = 1920;
    j.screenHeight = 1080;
    j.clockStart = 1.0 / 60.0;
    j.reviveVideoOwed = true;
    j.preferences = {{"coins", 321}, {"select_flight", 2}, {"best4_grade", std::string("SS")}};
    // Three frames: a steady step twice, then a long one with a clock that jumped.
    j.frames = {{1.0 / 60.0, 2.0 / 60.0, 0, 2}, {1.0 / 60.0, 3.0 / 60.0, 2, 0}, {0.25, 0.5, 2, 1}};
    j.frames[1].loadEnded = true;
    InputEvent gyro{InputEvent::Kind::GyroRate, false, 0, 0, {}, {0.1f, -0.2f, 0.0f}};
    InputEvent finger{
        InputEvent::Kind::FingerDown, true, 0, (std::int64_t{1} << 48) + 3, {12.5f, 700.0f}, {}};
    InputEvent key{InputEvent::Kind::Key, true, 41, 0, {}, {}};
    j.events = {gyro, finger, key};
    j.presses = {{0, Press::Revive}, {2, Press::RewardOffer}, {2, Press::ConfirmPrompt}};
    return j;
}

TEST(FlightJournal, EverythingComesBackAsItWentIn) {
    const FlightJournal in = Sample();
    std::string error;
    auto out = DecodeJournal(EncodeJournal(in), error);
    ASSERT_TRUE(out) << error;
    EXPECT_EQ(out->level, 4);
    EXPECT_EQ(out->plane, 2);
    EXPECT_EQ(out->seed, in.seed);
    EXPECT_EQ(out->random.state, in.random.state);
    EXPECT_EQ(out->random.inc, in.random.inc);
    EXPECT_TRUE(out->autoplay);
    EXPECT_EQ(out->ads, "close-early");
    EXPECT_TRUE(out->noAds);
    EXPECT_EQ(out->contentDir, in.contentDir);
    EXPECT_EQ(out->settings.controlMode, 1);
    EXPECT_TRUE(out->settings.reverseX);
    EXPECT_EQ(out->settings.sensitivityY, 9);
    EXPECT_EQ(out->settings.audioOffset, -40);
    EXPECT_EQ(out->screenWidth, 1920);
    EXPECT_TRUE(out->reviveVideoOwed);
    EXPECT_EQ(out->preferences, in.preferences);
    ASSERT_EQ(out->frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out->frames[i].step, in.frames[i].step) << i;
        EXPECT_EQ(out->frames[i].now, in.frames[i].now) << i;
        EXPECT_EQ(out->eventsOf(i).size(), in.eventsOf(i).size()) << i;
        EXPECT_EQ(out->frames[i].loadEnded, in.frames[i].loadEnded) << i;
    }
    EXPECT_TRUE(out->hasLoadEnds);
    ASSERT_EQ(out->events.size(), 3u);
    EXPECT_EQ(out->events[1].kind, InputEvent::Kind::FingerDown);
    EXPECT_EQ(out->events[1].id, in.events[1].id);
    EXPECT_EQ(out->events[1].position, in.events[1].position);
    EXPECT_EQ(out->events[0].value, in.events[0].value);
    EXPECT_EQ(out->eventsOf(2)[0].code, 41);
    ASSERT_EQ(out->presses.size(), 3u);
    EXPECT_EQ(out->presses[2].frame, 2u);
    EXPECT_EQ(out->presses[2].press, Press::ConfirmPrompt);
}

// A file around `body`, with a right checksum: what a forger (or a bug) would write.
std::vector<std::uint8_t> Wrapped(const std::vector<std::uint8_t>& body,
                                  std::uint32_t version = FlightJournal::kVersion) {
    uLongf stored = compressBound(static_cast<uLong>(body.size()));
    std::vector<std::uint8_t> file(20 + stored + 4);
    compress2(file.data() + 20, &stored, body.data(), static_cast<uLong>(body.size()), 6);
    file.resize(20 + stored + 4);
    const char magic[] = "VLMRJRNL";
    std::copy(magic, magic + 8, file.begin());
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(8, version);
    put(12, static_cast<std::uint32_t>(stored));
    put(16, static_cast<std::uint32_t>(body.size()));
    put(file.size() - 4,
        static_cast<std::uint32_t>(crc32(0L, file.data(), static_cast<uInt>(file.size() - 4))));
    return file;
}

// A journal's body (the sample's), unpacked, with `edit` applied, in a file of `version`.
template <class Edit>
std::vector<std::uint8_t> EditedBody(Edit edit, const FlightJournal& journal = Sample(),
                                     std::uint32_t version = FlightJournal::kVersion) {
    std::vector<std::uint8_t> file = EncodeJournal(journal);
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= static_cast<std::uint32_t>(file[16 + static_cast<std::size_t>(i)]) << (8 * i);
    std::vector<std::uint8_t> body(size);
    uLongf got = size;
    uncompress(body.data(), &got, file.data() + 20, static_cast<uLong>(file.size() - 24));
    edit(body);
    return Wrapped(body, version);
}

FlightJournal WithoutLoadEnds() {
    FlightJournal j = Sample();
    for (JournalFrame& frame : j.frames)
        frame.loadEnded = false;
    return j;
}

// The browser's host copies the data folder out when told a journal is in place: a journal put in
// place and a best kept are each noted, a journal that could not be written is not.
TEST(FlightJournal, AJournalIsNotedOnceItIsInPlace) {
    Testing::TempDir dir;
    Testing::SaveWriteCount noted;
    std::string error;
    const std::filesystem::path flight = NextFlightFile(dir.path(), 4);
    ASSERT_TRUE(WriteJournal(flight, Sample(), error)) << error;
    EXPECT_EQ(noted.notices(), 1);
    ASSERT_TRUE(KeepAsBest(dir.path(), flight, 4, error)) << error;
    EXPECT_EQ(noted.notices(), 2);

    std::ofstream(dir / "taken") << "a file where the folder goes";
    EXPECT_FALSE(WriteJournal(dir / "taken" / "flight.vjr", Sample(), error));
    EXPECT_FALSE(KeepAsBest(dir / "taken", flight, 4, error));
    EXPECT_EQ(noted.notices(), 2) << "nothing was written";
}

TEST(FlightJournal, CountsAndValuesThatLieAreRefusedThoughTheChecksumIsRight) {
    // The body's layout: the fixed header (level ... clock start), the owed video (version 6 on),
    // then the progress count.
    const std::size_t owedAt =
        4 + 4 + 8 + 24 + 1 + (4 + 11) + 1 + (4 + 16) + 4 + 1 + 1 + 4 + 4 + 4 + 4 + 4 + 8;
    const std::size_t countAt = owedAt + 1;
    auto setU32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // The body as versions before 6 laid it out.
    auto owingNothing = [&](std::vector<std::uint8_t>& b) {
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(owedAt));
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* reason;
        // Read: whether the flight began owing a revive's video.
        bool owed = false;
    };
    const Case cases[] = {
        {"sound", EditedBody([](auto&) {}), nullptr, true},
        {"owed video flag 2", EditedBody([&](auto& b) { b[owedAt] = 2; }), "settings are damaged"},
        {"version 5", EditedBody(owingNothing, Sample(), 5), nullptr, false},
        {"level 12", EditedBody([&](auto& b) { setU32(b, 0, 12); }), "level 12"},
        {"progress count far beyond the bytes",
         EditedBody([&](auto& b) { setU32(b, countAt, FlightJournal::kMaxPreferences); }), "cut short"},
        {"progress count beyond the bound", EditedBody([&](auto& b) { setU32(b, countAt, 0xffffffffu); }),
         "too many"},
        {"trailing bytes", EditedBody([](auto& b) { b.push_back(0); }), "after its last press"},
        {"cut inside the events", EditedBody([](auto& b) { b.resize(b.size() - 20); }), "cut short"},
        // Version 3 marked no loads: a frame that says so is damaged, and one without reads.
        {"version 3 with a load's end", EditedBody(owingNothing, Sample(), 3), "frame 1 is damaged"},
        {"version 3", EditedBody(owingNothing, WithoutLoadEnds(), 3), nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto journal = DecodeJournal(c.file, error);
        if (!c.reason) {
            ASSERT_TRUE(journal) << error;
            EXPECT_EQ(journal->reviveVideoOwed, c.owed);
            EXPECT_EQ(journal->preferences, Sample().preferences);
            EXPECT_EQ(journal->presses.size(), Sample().presses.size());
            continue;
        }
        EXPECT_FALSE(journal);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(FlightJournal, ABodyClaimingMoreThanItsPackingCanHoldIsNotUnpacked) {
    std::vector<std::uint8_t> file = EncodeJournal(Sample());
    // Claim a 60 MB body for a few hundred packed bytes, and put the checksum right.
    const std::uint32_t claim = 60u << 20;
    for (int i = 0; i < 4; ++i)
        file[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(claim >> (8 * i));
    const auto crc = static_cast<std::uint32_t>(crc32(0L, file.data(), static_cast<uInt>(file.size() - 4)));
    for (int i = 0; i < 4; ++i)
        file[file.size() - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    std::string error;
    EXPECT_FALSE(DecodeJournal(file, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

// The fuzz target's inputs, read as it reads them (a first byte 0: a file; else: a body packed into a
// sound file): its seed journals are real flights and read, the hostile inputs it keeps are refused.
TEST(FlightJournal, ReadsTheFuzzCorpusAndRefusesItsRegressions) {
    // VELOMIR_TEST_DATA is tests/replay/data, which need not exist: go up by name.
    const std::filesystem::path root =
        std::filesystem::path(VELOMIR_TEST_DATA).parent_path().parent_path() / "fuzz";
    int read = 0;
    for (const auto& [folder, sound] :
         {std::pair{"corpus/journal", true}, std::pair{"regressions/journal", false}}) {
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<std::uint8_t> input{std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>()};
            ASSERT_FALSE(input.empty());
            std::vector<std::uint8_t> rest(input.begin() + 1, input.end());
            std::string error;
            auto journal = DecodeJournal(input[0] == 0 ? rest : Wrapped(rest), error);
            EXPECT_EQ(journal.has_value(), sound) << error;
            EXPECT_EQ(error.empty(), sound);
            ++read;
        }
    }
    EXPECT_GE(read, 5);
}

} // namespace
} // namespace Corvane::Velomir::Replay
