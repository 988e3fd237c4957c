// The combo and the pause button's keys read over every level's scenery, from the night forest to
// snow, ice, cloud and sand: each level is flown by the pilot, and at three moments of its flight
// the texts are measured in the drawn frame against the pixels right around their glyphs. The pause
// button's keys stand clear of it on every screen, and the pause menu's card reads the same way.
//
// The glyphs' own pixels are found by drawing the same frame twice, the text in its colour and in
// another one: what changes is the text's fill, whatever the scene and the outline do. The ring of
// pixels one and two pixels beyond the fill, untouched by that change, is what the eye reads the
// strokes against. Their contrast, as the web's accessibility guidelines reckon it from relative
// luminance, must reach 4.5:1, the figure those guidelines ask of body text; the caption is small
// enough to count as such, and the count is held to the same.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "platform/anim/CameraFader.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/Localization.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "scoring/Combo.h"
#include "support/Contrast.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;

constexpr double kMinimumContrast = 4.5;

double Luminance(glm::u8vec4 p) {
    return Testing::RelativeLuminance(p.r, p.g, p.b);
}

int Difference(glm::u8vec4 a, glm::u8vec4 b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

struct Reading {
    double contrast = 0.0;
    double glyphLuminance = 0.0; // the fill's mean relative luminance
    int glyphPixels = 0;
    int ringPixels = 0;
};

// The text's rectangle on screen, in frame pixels: an overlay's as laid out, a world-space canvas's
// as the main camera sees it.
void ScreenRect(Engine& engine, const Text& text, glm::vec2& min, glm::vec2& max) {
    const auto& rect = *text.object().getComponent<RectTransform>();
    auto corners = rect.worldCorners();
    const Canvas* canvas = rect.canvas();
    if (canvas && canvas->renderMode == CanvasMode::WorldSpace)
        for (glm::vec3& corner : corners)
            corner = Camera::main(engine)->worldToScreenPoint(corner);
    min = max = glm::vec2(corners[0]);
    for (const glm::vec3& corner : corners) {
        min = glm::min(min, glm::vec2(corner));
        max = glm::max(max, glm::vec2(corner));
    }
}

// The text's fill against the ring around it, in the frame as the game draws it now.
Reading Measure(Engine& engine, Text& text) {
    auto& render = *engine.subsystem<RenderSystem>();
    engine.subsystem<UiSystem>()->layout();
    PixelImage shown, recoloured;
    render.renderNow();
    EXPECT_TRUE(render.readPixels(shown));
    const glm::vec4 colour = text.color();
    // As far from the text's own colour as a colour gets, its alpha kept.
    const glm::vec4 other{colour.r > 0.5f ? 0.0f : 1.0f, colour.g > 0.5f ? 0.0f : 1.0f,
                          colour.b > 0.5f ? 0.0f : 1.0f, colour.a};
    text.setColor(other);
    render.renderNow();
    EXPECT_TRUE(render.readPixels(recoloured));
    text.setColor(colour);
    const int full = static_cast<int>(255.0f * (std::abs(colour.r - other.r) + std::abs(colour.g - other.g) +
                                                std::abs(colour.b - other.b)));

    glm::vec2 min, max;
    ScreenRect(engine, text, min, max);
    const int margin = 12;
    const int x0 = std::max(0, static_cast<int>(min.x) - margin);
    const int y0 = std::max(0, static_cast<int>(min.y) - margin);
    const int x1 = std::min(shown.width, static_cast<int>(max.x) + margin);
    const int y1 = std::min(shown.height, static_cast<int>(max.y) + margin);
    const int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
    // 2: mostly the fill; 1: touched by it (the glyphs' soft edges); 0: the fill does not reach it.
    std::vector<int> kind(static_cast<std::size_t>(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d = Difference(shown.at(x0 + x, y0 + y), recoloured.at(x0 + x, y0 + y));
            kind[static_cast<std::size_t>(y * w + x)] = d > full * 6 / 10 ? 2 : d > full / 10 ? 1 : 0;
        }
    Reading reading;
    double glyphs = 0.0, ring = 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int k = kind[static_cast<std::size_t>(y * w + x)];
            const double l = Luminance(shown.at(x0 + x, y0 + y));
            if (k == 2) {
                glyphs += l;
                ++reading.glyphPixels;
                continue;
            }
            if (k == 1)
                continue;
            bool nearFill = false;
            for (int dy = -2; dy <= 2 && !nearFill; ++dy)
                for (int dx = -2; dx <= 2 && !nearFill; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    nearFill = nx >= 0 && ny >= 0 && nx < w && ny < h &&
                               kind[static_cast<std::size_t>(ny * w + nx)] == 2;
                }
            if (nearFill) {
                ring += l;
                ++reading.ringPixels;
            }
        }
    if (reading.glyphPixels == 0 || reading.ringPixels == 0)
        return reading;
    const double a = glyphs / reading.glyphPixels, b = ring / reading.ringPixels;
    reading.glyphLuminance = a;
    reading.contrast = Testing::ContrastRatio(a, b);
    return reading;
}

struct Case {
    int level;
    const char* language;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << "level " << c.level << " in " << c.language;
}

class FlightInterfaceLegibility : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { Localization::setLanguage("en-US"); }
};

TEST_P(FlightInterfaceLegibility, TheComboReadsAgainstTheSceneryBehindIt) {
    const Case& c = GetParam();
    Testing::TempDir data;
    App::SessionOptions options;
    options.presentation = App::Presentation::Offscreen;
    options.dataDir = data.path().string();
    options.autoplay = true;
    options.seed = 11;
    options.language = c.language;
    App::GameSession game(options);
    game.Boot();
    ASSERT_TRUE(game.StartLevel(c.level));
    Engine& engine = game.engine();
    ScoreSystem::Combo& combo = *GameManager::instance->m_combo;
    Text& caption = *combo.object().getComponent<Text>();
    Text& count = *combo.object().children().front()->getComponent<Text>();
    // The pause button's keys, beside it in the top right corner.
    Text& keys = *GameManager::instance->m_pauseBtn->find("Keys")->getComponent<Text>();
    EXPECT_NE(caption.text(), "") << "the caption has a word in " << c.language;

    const double start = engine.time().time;
    for (double moment : {20.0, 40.0, 60.0}) {
        // The moment, then the first frame after it with a combo on show (the pilot hits nearly
        // every note; the deadline is generous).
        int frames = 0;
        while ((engine.time().time - start < moment || combo.ComboCount() == 0) && frames < 60 * 90) {
            game.Frame();
            ++frames;
        }
        ASSERT_GT(combo.ComboCount(), 0) << "no combo showing near " << moment << " s";
        for (Text* text : {&caption, &count, &keys}) {
            const Reading r = Measure(engine, *text);
            const std::string where = "level " + std::to_string(c.level) + " at " + std::to_string(moment) +
                                      " s, \"" + text->text() + "\"";
            EXPECT_GT(r.glyphPixels, 40) << where << ": the text is drawn";
            EXPECT_GT(r.ringPixels, 40) << where;
            EXPECT_GE(r.contrast, kMinimumContrast) << where;
        }
    }
}

std::vector<Case> AllLevels() {
    std::vector<Case> cases;
    for (int level = 0; level < 10; ++level)
        cases.push_back({level, level % 2 == 0 ? "zh" : "en-US"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Levels, FlightInterfaceLegibility, ::testing::ValuesIn(AllLevels()),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

struct Screen {
    const char* language;
    int width, height;
};

// A flight under way in the given language and frame size, past its fade-in, or `seconds` into
// it when given.
std::unique_ptr<App::GameSession> Flying(const Testing::TempDir& data, const Screen& screen,
                                         std::optional<double> seconds = std::nullopt) {
    App::SessionOptions options;
    options.presentation = App::Presentation::Offscreen;
    options.dataDir = data.path().string();
    options.language = screen.language;
    options.frameWidth = screen.width;
    options.frameHeight = screen.height;
    auto game = std::make_unique<App::GameSession>(options);
    game->Boot();
    EXPECT_TRUE(game->StartLevel(0));
    GameManager& gm = *GameManager::instance;
    for (int i = 0; i < 600 && gm.state != GameManager::GameState::Playing; ++i)
        game->Frame();
    EXPECT_EQ(gm.state, GameManager::GameState::Playing);
    if (seconds) {
        // Nobody steers: the misses must not end the flight first.
        gm.SetInvincible(true, 1000.0f);
        game->engine().runFor(*seconds);
        return game;
    }
    // Past the flight's fade-in: the view at its own brightness.
    auto* fader = Camera::main(game->engine())->object().getComponent<CameraFader>();
    for (int i = 0; i < 60 * 20 && fader && fader->overlayColor().a > 0.0f; ++i)
        game->Frame();
    EXPECT_FALSE(fader && fader->overlayColor().a > 0.0f) << "the view is still fading in";
    return game;
}

// The laid-out letters of an overlay text, in frame pixels (its rectangle may be wider).
void LetterBox(const Text& text, glm::vec2& min, glm::vec2& max) {
    const auto& rect = *text.object().getComponent<RectTransform>();
    const glm::vec2 size = text.textSize();
    const int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
    glm::vec2 low = rect.rect().min;
    low.x += (rect.rect().size.x - size.x) * 0.5f * static_cast<float>(column);
    low.y += (rect.rect().size.y - size.y) * 0.5f * static_cast<float>(2 - row);
    min = glm::vec2(rect.toCanvasTarget() * glm::vec4(low, 0.0f, 1.0f));
    max = glm::vec2(rect.toCanvasTarget() * glm::vec4(low + size, 0.0f, 1.0f));
}

class PauseButtonKeys : public ::testing::TestWithParam<Screen> {
protected:
    void TearDown() override { Localization::setLanguage("en-US"); }
};

TEST_P(PauseButtonKeys, TheKeysStandLeftOfTheButtonInsideTheView) {
    Testing::TempDir data;
    auto game = Flying(data, GetParam());
    Engine& engine = game->engine();
    engine.subsystem<RenderSystem>()->renderNow();
    SceneObject& pause = *GameManager::instance->m_pauseBtn;
    const Text& keys = *pause.find("Keys")->getComponent<Text>();
    ASSERT_NE(keys.text(), "");
    glm::vec2 letters[2];
    LetterBox(keys, letters[0], letters[1]);
    const auto button = pause.getComponent<RectTransform>()->worldCorners();
    const glm::vec2 frame(engine.subsystem<UiSystem>()->frameSize());
    const std::string where = std::string(GetParam().language) + " " + std::to_string(GetParam().width) +
                              ", \"" + keys.text() + "\"";
    EXPECT_LT(letters[1].x, button[0].x) << where << ": its letters end before the button begins";
    EXPECT_GT(letters[1].y, button[0].y) << where << ": level with the button";
    EXPECT_LT(letters[0].y, button[2].y) << where << ": level with the button";
    EXPECT_GE(letters[0].x, 0.0f) << where;
    EXPECT_LE(letters[1].y, frame.y) << where;
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndSizes, PauseButtonKeys,
                         ::testing::Values(Screen{"en-US", 1280, 720}, Screen{"zh", 1280, 720},
                                           Screen{"en-US", 2340, 1080}, Screen{"zh", 2340, 1080}),
                         [](const auto& info) {
                             std::string name = info.param.language;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name + "_" + std::to_string(info.param.width);
                         });

// Paused: the card hides the flight behind it, and every control's caption reads on its plate, the
// way home included (it is offered whenever the game has a home screen). It reads the same opened
// in the flight's first second, while the view is still fading in, as twenty seconds on.
TEST(PauseMenuCard, ItIsOpaqueAndEveryCaptionOnItReadsTheSameWheneverItOpens) {
    std::vector<double> captions[2];
    const double moments[] = {1.0, 20.0};
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE("opened " + std::to_string(moments[m]) + " s into the flight");
        Testing::TempDir data;
        auto game = Flying(data, {"en-US", 1280, 720}, moments[m]);
        Engine& engine = game->engine();
        GameManager& gm = *GameManager::instance;
        gm.HandleClick();
        ASSERT_TRUE(gm.isPaused);
        engine.frame();
        SceneObject& menu = *gm.m_ReturnUI;
        EXPECT_GE(menu.find("Panel")->getComponent<Image>()->color().a, 0.99f)
            << "nothing shows through the card";
        for (const char* control : {"Continue", "Image", "Settings"}) {
            SceneObject& plate = *menu.find(control);
            ASSERT_TRUE(plate.activeInHierarchy()) << control;
            Text& caption = *plate.find("Label")->getComponent<Text>();
            const Reading r = Measure(engine, caption);
            EXPECT_GT(r.glyphPixels, 40) << control << ": the caption is drawn";
            EXPECT_GE(r.contrast, kMinimumContrast) << control << " \"" << caption.text() << "\"";
            captions[m].push_back(r.glyphLuminance);
        }
        // Continued, the flight goes on in its clear view.
        gm.HandleClick();
        engine.frame();
        auto* fader = Camera::main(engine)->object().getComponent<CameraFader>();
        EXPECT_LE(fader->overlayColor().a, 0.0f) << "the view is left dimmed";
    }
    ASSERT_EQ(captions[0].size(), captions[1].size());
    for (std::size_t i = 0; i < captions[0].size(); ++i)
        EXPECT_NEAR(captions[0][i], captions[1][i], 0.1 * captions[1][i]) << "caption " << i << " is dimmer";
}

} // namespace
} // namespace Corvane::Velomir
