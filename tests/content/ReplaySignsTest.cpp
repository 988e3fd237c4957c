// The watch plates beside the level book: each shows while the open level has that journal, and
// a journal written while the shop is already open (the flight just flown) brings its plate.
#include <fstream>
#include <gtest/gtest.h>

#include "content/ReplayButtons.h"
#include "platform/core/PreferenceStore.h"
#include "replay/JournalFolder.h"
#include "replay/WatchRequest.h"
#include "shop/H_ShopGameSetting.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Content {
namespace {

using Platform::SceneObject;

class ReplaySignsTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        engine.setPreferences(Platform::PreferenceStore::open(data / "prefs.db"));
        Replay::SetJournaling(true);
        Platform::Engine::ConstructionScope scope(engine);
        SceneObject& room = engine.createObject("ShopRoom");
        setting = &room.addComponent<H_ShopGameSetting>();
        best = &engine.createObject("WatchBest", &room.transform());
        last = &engine.createObject("WatchLast", &room.transform());
        auto& signs = room.addComponent<BookReplaySigns>();
        signs.setting = setting;
        signs.best = best;
        signs.last = last;
    }
    void TearDown() override {
        Replay::SetJournaling(false);
        EngineTest::TearDown();
    }

    // A journal file as the game names it; the plates only look at the names.
    void writeJournal(const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "journal";
    }

    Testing::TempDir data;
    H_ShopGameSetting* setting = nullptr;
    SceneObject* best = nullptr;
    SceneObject* last = nullptr;
};

TEST_F(ReplaySignsTest, AJournalWrittenAfterTheShopOpenedShowsItsPlateOnTheOpenPage) {
    setting->choosenLevel = 0;
    engine.frame();
    EXPECT_FALSE(last->activeSelf()) << "no flight yet";
    EXPECT_FALSE(best->activeSelf());

    // The first flight's journal, a new best too, is written once the shop is up, on the same page.
    writeJournal(Replay::NextFlightFile(data.path(), 0));
    writeJournal(Replay::BestFile(data.path(), 0));
    engine.frame();
    EXPECT_TRUE(last->activeSelf()) << "the flight just flown can be watched at once";
    EXPECT_TRUE(best->activeSelf());

    // Another level's page has neither.
    setting->choosenLevel = 1;
    engine.frame();
    EXPECT_FALSE(last->activeSelf());
    EXPECT_FALSE(best->activeSelf());
}

} // namespace
} // namespace Corvane::Velomir::Content
