// The signs a player reads in the shop and in a watched replay. Every text of the shop and its level
// book as the player meets it through the shop's camera: on screen, tall enough to read, and in
// front of whatever else stands in the room, measured on the real scenes, by day and by night, in
// both languages and at a desktop's and a phone's frame size; no two of its controls' plates meet on
// screen, and the book's arrows stand either side of the book. The song browser, the crystal video
// sign of a shop opened early, and the label that marks a replay.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "flow/LoadingController.h"
#include "platform/core/PreferenceStore.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "replay/FlightJournal.h"
#include "services/AdManager.h"
#include "shop/H_Book.h"
#include "shop/H_ShopGameSetting.h"
#include "support/EngineTest.h"
#include "support/Taps.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;

// The smallest readable text: its font size on screen, in pixels.
constexpr float kMinTextPixels = 14.0f;

// Where a ray from `origin` along `direction` meets the triangle, as a multiple of `direction`.
std::optional<float> HitTriangle(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& a,
                                 const glm::vec3& b, const glm::vec3& c) {
    const glm::vec3 e1 = b - a, e2 = c - a;
    const glm::vec3 p = glm::cross(direction, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-9f)
        return std::nullopt;
    const float inv = 1.0f / det;
    const glm::vec3 s = origin - a;
    const float u = glm::dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return std::nullopt;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return std::nullopt;
    return glm::dot(e2, q) * inv;
}

// The room as triangles in world space: every drawn mesh, and the panels of the world canvases
// (a price tag's backing can hide a caption as well as a wall can).
struct Occluders {
    struct Triangle {
        glm::vec3 a, b, c;
        const Canvas* canvas = nullptr; // the canvas it belongs to, for panels
        const SceneObject* owner = nullptr;
    };
    std::vector<Triangle> triangles;

    explicit Occluders(Engine& engine) {
        for (MeshRenderer* renderer : engine.findObjectsOfType<MeshRenderer>()) {
            if (!renderer->enabled() || !renderer->mesh())
                continue;
            const Mesh& mesh = *renderer->mesh();
            const glm::mat4 world = renderer->object().transform().localToWorldMatrix();
            auto at = [&](std::uint32_t i) { return glm::vec3(world * glm::vec4(mesh.positions[i], 1.0f)); };
            for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
                triangles.push_back({at(mesh.indices[i]), at(mesh.indices[i + 1]), at(mesh.indices[i + 2]),
                                     nullptr, &renderer->object()});
        }
        for (Image* image : engine.findObjectsOfType<Image>()) {
            auto* rect = image->object().getComponent<RectTransform>();
            const Canvas* canvas = rect ? rect->canvas() : nullptr;
            if (!image->enabled() || !canvas || canvas->renderMode != CanvasMode::WorldSpace ||
                image->color().a < 0.5f)
                continue;
            const auto corners = rect->worldCorners();
            triangles.push_back({corners[0], corners[1], corners[2], canvas, &image->object()});
            triangles.push_back({corners[0], corners[2], corners[3], canvas, &image->object()});
        }
    }

    // What, other than the text's own canvas, lies between the eye and the point.
    const SceneObject* hider(const glm::vec3& eye, const glm::vec3& point, const Canvas* own) const {
        const glm::vec3 direction = point - eye;
        // A hair short of the point: the plate a caption is printed on lies just behind it.
        constexpr float kMargin = 0.995f;
        for (const Triangle& t : triangles) {
            if (t.canvas && t.canvas == own)
                continue;
            if (auto along = HitTriangle(eye, direction, t.a, t.b, t.c);
                along && *along > 1e-4f && *along < kMargin)
                return t.owner;
        }
        return nullptr;
    }
};

// The laid-out text's box (not its rectangle, which may be wider or narrower) in world space:
// bottom left, top left, top right, bottom right.
std::array<glm::vec3, 4> TextBox(const Text& text) {
    const auto& rectTransform = *text.object().getComponent<RectTransform>();
    const Rect& rect = rectTransform.rect();
    const glm::vec2 size = text.textSize();
    const int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
    glm::vec2 min = rect.min;
    min.x += (rect.size.x - size.x) * 0.5f * static_cast<float>(column);
    min.y += (rect.size.y - size.y) * 0.5f * static_cast<float>(2 - row);
    const glm::mat4& toWorld = rectTransform.toCanvasTarget();
    auto world = [&](glm::vec2 p) { return glm::vec3(toWorld * glm::vec4(p, 0.0f, 1.0f)); };
    return {world(min), world({min.x, min.y + size.y}), world(min + size), world({min.x + size.x, min.y})};
}

// A text's box on screen, as the smallest upright rectangle round its corners.
struct ScreenBox {
    glm::vec2 min, max;
    bool overlaps(const ScreenBox& other) const {
        return min.x < other.max.x && other.min.x < max.x && min.y < other.max.y && other.min.y < max.y;
    }
    bool inside(const ScreenBox& other) const {
        return min.x >= other.min.x && min.y >= other.min.y && max.x <= other.max.x && max.y <= other.max.y;
    }
};

ScreenBox Around(const std::array<glm::vec3, 4>& screen) {
    ScreenBox box{glm::vec2(screen[0]), glm::vec2(screen[0])};
    for (const glm::vec3& p : screen) {
        box.min = glm::min(box.min, glm::vec2(p));
        box.max = glm::max(box.max, glm::vec2(p));
    }
    return box;
}

// A text's letters' size on screen: its font size, upright in the text's own plane, projected.
float LetterPixels(const Camera& camera, const Text& text) {
    const auto& rect = *text.object().getComponent<RectTransform>();
    const glm::mat4& toWorld = rect.toCanvasTarget();
    const glm::vec2 centre = rect.rect().center();
    const glm::vec3 foot = camera.worldToScreenPoint(glm::vec3(toWorld * glm::vec4(centre, 0.0f, 1.0f)));
    const glm::vec3 head = camera.worldToScreenPoint(glm::vec3(
        toWorld * glm::vec4(centre + glm::vec2(0.0f, static_cast<float>(text.fontSize())), 0.0f, 1.0f)));
    return glm::length(glm::vec2(head - foot));
}

struct Finding {
    std::string text, path, problem;
};

// What is wrong with each shown text under the root as the main camera sees it; `belongs` picks
// the texts this view is meant to show.
template <class Belongs>
std::vector<Finding> Inspect(Engine& engine, const SceneObject& root, Belongs belongs) {
    if (auto* render = engine.subsystem<RenderSystem>())
        render->renderNow(); // lays every canvas out as the frame shows it
    const Camera& camera = *Camera::main(engine);
    const glm::vec3 eye = camera.transform().position();
    const Occluders occluders(engine);
    std::vector<Text*> texts;
    root.getComponentsInChildren<Text>(texts);
    std::vector<Finding> findings;
    struct Shown {
        const Text* text;
        const Canvas* canvas;
        ScreenBox box;
    };
    std::vector<Shown> shown;
    for (const Text* text : texts) {
        const std::string path = text->object().path();
        if (!text->enabled() || text->text().empty() || text->color().a <= 0.0f || !belongs(path))
            continue;
        auto problem = [&](const std::string& what) { findings.push_back({text->text(), path, what}); };
        const auto corners = TextBox(*text);
        // A tag sunk into its board (an owned aeroplane's price) is scaled to nothing: not shown.
        if (glm::length(corners[2] - corners[0]) < 1e-4f)
            continue;
        std::array<glm::vec3, 4> screen;
        bool behind = false;
        for (int i = 0; i < 4; ++i) {
            screen[i] = camera.worldToScreenPoint(corners[i]);
            behind = behind || screen[i].z <= camera.nearClip;
        }
        if (behind) {
            problem("behind the camera");
            continue;
        }
        const auto width = static_cast<float>(camera.pixelWidth()),
                   height = static_cast<float>(camera.pixelHeight());
        for (const glm::vec3& p : screen)
            if (p.x < 0.0f || p.y < 0.0f || p.x > width || p.y > height) {
                problem("off screen at (" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) + ")");
                break;
            }
        const float letterPixels = LetterPixels(camera, *text);
        if (letterPixels < kMinTextPixels)
            problem("only " + std::to_string(letterPixels) + " px high");
        // A grid over the box (a thin strut can cover one digit), each point seen past the room.
        const Canvas* own = text->object().getComponent<RectTransform>()->canvas();
        const SceneObject* hider = nullptr;
        constexpr int kAcross = 9, kUp = 3;
        for (int i = 0; i < kAcross && !hider; ++i)
            for (int j = 0; j < kUp && !hider; ++j) {
                const float u = 0.05f + 0.9f * static_cast<float>(i) / (kAcross - 1);
                const float v = 0.2f + 0.6f * static_cast<float>(j) / (kUp - 1);
                const glm::vec3 point =
                    corners[0] + (corners[3] - corners[0]) * u + (corners[1] - corners[0]) * v;
                hider = occluders.hider(eye, point, own);
            }
        if (hider)
            problem("hidden behind " + hider->path());
        shown.push_back({text, own, Around(screen)});
    }
    // Texts of different signs must not run into each other (those of one tag are laid out together).
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i].canvas != shown[j].canvas && shown[i].box.overlaps(shown[j].box))
                findings.push_back(
                    {shown[i].text->text(), shown[i].text->object().path(),
                     "runs into \"" + shown[j].text->text() + "\" (" + shown[j].text->object().path() + ")"});
    return findings;
}

// The plate of each control shown in front of the camera (and of the song browser's title sign), as
// the smallest upright rectangle on screen round its corners, by the control's name.
std::vector<std::pair<std::string, ScreenBox>> ControlPlates(Engine& engine, SceneObject& root) {
    if (auto* render = engine.subsystem<RenderSystem>())
        render->renderNow();
    const Camera& camera = *Camera::main(engine);
    const glm::vec2 frame(static_cast<float>(camera.pixelWidth()), static_cast<float>(camera.pixelHeight()));
    std::vector<SceneObject*> controls(root.find("WorldButtons")->children());
    controls.push_back(root.find("MusicChoice"));
    std::vector<std::pair<std::string, ScreenBox>> plates;
    for (SceneObject* control : controls) {
        SceneObject* plate = control->find("Plate");
        if (!control->activeInHierarchy() || !plate || !plate->getComponent<MeshRenderer>())
            continue;
        const Bounds bounds = plate->getComponent<MeshRenderer>()->mesh()->bounds();
        const glm::mat4 toWorld = plate->transform().localToWorldMatrix();
        ScreenBox box{glm::vec2(std::numeric_limits<float>::max()),
                      glm::vec2(std::numeric_limits<float>::lowest())};
        bool behind = false;
        // The face turned to the player (its -z, where the caption is printed).
        for (int corner = 0; corner < 4; ++corner) {
            const glm::vec3 local{(corner & 1) ? bounds.max.x : bounds.min.x,
                                  (corner & 2) ? bounds.max.y : bounds.min.y, bounds.min.z};
            const glm::vec3 p = camera.worldToScreenPoint(glm::vec3(toWorld * glm::vec4(local, 1.0f)));
            behind = behind || p.z <= camera.nearClip;
            box.min = glm::min(box.min, glm::vec2(p));
            box.max = glm::max(box.max, glm::vec2(p));
        }
        const bool inView =
            box.max.x > 0.0f && box.max.y > 0.0f && box.min.x < frame.x && box.min.y < frame.y;
        if (!behind && inView)
            plates.emplace_back(control->name(), box);
    }
    return plates;
}

// What is wrong with the room's controls as the player sees them: two plates running into each
// other, and the book's arrows anywhere but either side of the book.
std::vector<Finding> InspectControls(Engine& engine, SceneObject& root) {
    const auto plates = ControlPlates(engine, root);
    std::vector<Finding> findings;
    for (std::size_t i = 0; i < plates.size(); ++i)
        for (std::size_t j = i + 1; j < plates.size(); ++j)
            if (plates[i].second.overlaps(plates[j].second))
                findings.push_back({plates[i].first, "WorldButtons", "overlaps " + plates[j].first});
    const Camera& camera = *Camera::main(engine);
    const auto* book = root.find("Desk/LevelBookPlace/Book");
    const float centre = camera.worldToScreenPoint(book->transform().position()).x;
    for (const auto& [name, box] : plates) {
        if (name == "LastPage" && box.max.x >= centre)
            findings.push_back({name, "WorldButtons", "not left of the book's centre"});
        if (name == "NextPage" && box.min.x <= centre)
            findings.push_back({name, "WorldButtons", "not right of the book's centre"});
    }
    return findings;
}

std::string Describe(const std::vector<Finding>& findings) {
    std::string out;
    for (const Finding& f : findings)
        out += "  \"" + f.text + "\" (" + f.path + "): " + f.problem + "\n";
    return out;
}

struct Case {
    const char* language;
    int width, height;
};

class ShopTexts : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        App::SessionOptions options;
        options.presentation = App::Presentation::Offscreen;
        options.dataDir = data.path().string();
        options.language = GetParam().language;
        options.frameWidth = GetParam().width;
        options.frameHeight = GetParam().height;
        game = std::make_unique<App::GameSession>(options);
        game->Boot();
        // The video service caches its first videos, so the crystal video is on offer too.
        game->engine().runFor(2.0);
        gm = GameManager::instance;
        // A player with a best on the first level and a balance of four figures.
        PreferenceStore& prefs = game->engine().preferences();
        prefs.setInt("best0_score", 123456);
        prefs.setInt("best0_completion", 9512);
        prefs.setString("best0_grade", "SS");
        gm->totalScore = 2153;
    }

    void enterShop() {
        gm->loadingController->LoadShopScene([] {});
        for (int i = 0; i < 120 && gm->state != GameManager::GameState::InShop; ++i)
            game->Frame();
        ASSERT_EQ(gm->state, GameManager::GameState::InShop);
        game->engine().runFor(1.0);
    }

    SceneObject& find(const std::string& path) {
        SceneObject* o = game->engine().find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }

    // Runs frames until the book rests on `page`.
    void turnTo(int page) {
        H_Book& book = *find("ShopRoom/Desk/LevelBookPlace/Book").getComponent<H_Book>();
        for (int i = 0; i < 600 && (book.choosenPage != page || book.IsChangingPage()); ++i) {
            if (!book.IsChangingPage())
                book.object().sendMessage(book.choosenPage < page ? "NextPage" : "LastPage");
            game->Frame();
        }
        ASSERT_EQ(book.choosenPage, page);
        ASSERT_FALSE(book.IsChangingPage());
        game->engine().runFor(0.3);
    }

    void keepPicture(const std::string& name) {
        if (const char* folder = std::getenv("VELOMIR_TEST_PICTURES"))
            game->SaveScreenshot(std::string(folder) + "/" + name + "-" + GetParam().language + "-" +
                                 std::to_string(GetParam().width) + ".png");
    }

    Testing::TempDir data;
    std::unique_ptr<App::GameSession> game;
    GameManager* gm = nullptr;
};

// The texts seen facing the shelf; the crystal counter and its video offer are seen both ways.
bool OnShelf(const std::string& path) {
    return path.find("/PlaneShelf/") != std::string::npos || path.find("/BackToRoom/") != std::string::npos;
}
bool BothWays(const std::string& path) {
    return path.find("/CrystalCounter/") != std::string::npos ||
           path.find("/CrystalVideo/") != std::string::npos;
}

TEST_P(ShopTexts, EveryTextOfTheRoomAndTheBookIsOnScreenReadableAndInFront) {
    for (const char* scene : {"Shop", "Shop_rian"}) {
        enterShop();
        ASSERT_EQ(game->engine().activeSceneName(), scene);
        const SceneObject& root = find("ShopRoom");
        // The first page (with a best), a locked page (its lock and price) and the last page.
        for (int page : {0, 3, 9}) {
            turnTo(page);
            keepPicture(std::string(scene) + "-page" + std::to_string(page));
            auto findings = Inspect(game->engine(), root,
                                    [](const std::string& path) { return !OnShelf(path) || BothWays(path); });
            EXPECT_TRUE(findings.empty()) << scene << ", page " << page << ":\n" << Describe(findings);
            auto controls = InspectControls(game->engine(), find("ShopRoom"));
            EXPECT_TRUE(controls.empty()) << scene << ", page " << page << ":\n" << Describe(controls);
        }
        Testing::Tap(game->engine(), find("ShopRoom/WorldButtons/ToShelf"));
        for (int i = 0; i < 240 && !gm->cameraTowardShelf; ++i)
            game->Frame();
        ASSERT_TRUE(gm->cameraTowardShelf);
        game->engine().runFor(1.2);
        keepPicture(std::string(scene) + "-shelf");
        auto findings = Inspect(game->engine(), root,
                                [](const std::string& path) { return OnShelf(path) || BothWays(path); });
        EXPECT_TRUE(findings.empty()) << scene << ", shelf:\n" << Describe(findings);
    }
}

// Every song's title, long ones too, stays on the browser's plate and reads.
TEST_P(ShopTexts, EverySongTitleFitsTheBrowsersPlate) {
    enterShop();
    SceneObject& browser = find("ShopRoom/MusicChoice");
    const Text& title = *browser.find("Label")->getComponent<Text>();
    const Camera& camera = *Camera::main(game->engine());
    std::vector<std::string> seen;
    for (int song = 0; song < 10; ++song) {
        if (song > 0)
            browser.sendMessage("NextPage");
        game->engine().runFor(0.3);
        if (song == 6)
            keepPicture("song6");
        const auto plates = ControlPlates(game->engine(), find("ShopRoom"));
        const auto plate = std::find_if(plates.begin(), plates.end(),
                                        [](const auto& named) { return named.first == "MusicChoice"; });
        ASSERT_NE(plate, plates.end()) << "the browser is out of view";
        std::array<glm::vec3, 4> screen;
        const auto corners = TextBox(title);
        for (int i = 0; i < 4; ++i)
            screen[i] = camera.worldToScreenPoint(corners[i]);
        const ScreenBox box = Around(screen);
        SCOPED_TRACE(title.text());
        seen.push_back(title.text());
        EXPECT_TRUE(box.inside(plate->second))
            << "the title spans x " << box.min.x << ".." << box.max.x << ", y " << box.min.y << ".."
            << box.max.y << "; its plate x " << plate->second.min.x << ".." << plate->second.max.x << ", y "
            << plate->second.min.y << ".." << plate->second.max.y;
        EXPECT_GE(LetterPixels(camera, title), kMinTextPixels);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "ten songs, ten titles";
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndSizes, ShopTexts,
                         ::testing::Values(Case{"en-US", 1280, 720}, Case{"zh", 1280, 720},
                                           Case{"en-US", 2340, 1080}, Case{"zh", 2340, 1080}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.language;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name + "_" + std::to_string(info.param.width);
                         });

// The game that opens after watching a replay goes straight to the shop, before the video service
// has a video: the crystal video sign comes as soon as one is ready.
TEST(ShopAfterReplay, TheCrystalVideoSignComesWhenTheFirstVideoIsReady) {
    Testing::TempDir data;
    App::SessionOptions options;
    options.presentation = App::Presentation::Offscreen;
    options.dataDir = data.path().string();
    App::GameSession game(options);
    game.Boot();
    game.OpenShop();
    GameManager& gm = *GameManager::instance;
    for (int i = 0; i < 600 && gm.state != GameManager::GameState::InShop; ++i)
        game.Frame();
    ASSERT_EQ(gm.state, GameManager::GameState::InShop);
    SceneObject* sign = game.engine().find("ShopRoom/WorldButtons")->find("CrystalVideo");
    ASSERT_NE(sign, nullptr);
    // The service caches its first video on its own thread: a generous deadline in real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && !AdManager::Instance().RewardedLoaded())
        game.Frame();
    ASSERT_TRUE(AdManager::Instance().RewardedLoaded());
    game.engine().runFor(0.2);
    EXPECT_TRUE(sign->activeSelf());
}

// The song browser on the desk answers real taps on its arrows and shows each song's title.
TEST(ShopSongBrowser, ItsArrowsStepThroughTheSongsByTitle) {
    Testing::TempDir data;
    App::SessionOptions options;
    options.presentation = App::Presentation::Offscreen;
    options.dataDir = data.path().string();
    options.language = "en-US";
    App::GameSession game(options);
    game.Boot();
    game.OpenShop();
    GameManager& gm = *GameManager::instance;
    for (int i = 0; i < 600 && gm.state != GameManager::GameState::InShop; ++i)
        game.Frame();
    ASSERT_EQ(gm.state, GameManager::GameState::InShop);
    game.engine().runFor(0.5);
    SceneObject& browser = *game.engine().find("ShopRoom/MusicChoice");
    const Text& title = *browser.find("Label")->getComponent<Text>();
    const H_ShopGameSetting& setting = *game.engine().find("ShopRoom")->getComponent<H_ShopGameSetting>();
    EXPECT_EQ(title.text(), "Ode to Joy");
    auto tap = [&](const char* name) {
        Testing::Tap(game.engine(), *game.engine().find(std::string("ShopRoom/WorldButtons/") + name));
        game.engine().runFor(0.3);
    };
    tap("NextSong");
    tap("NextSong");
    EXPECT_EQ(setting.choosenEffect, 2);
    EXPECT_EQ(title.text(), "Canon in D");
    tap("LastSong");
    EXPECT_EQ(setting.choosenEffect, 1);
    EXPECT_EQ(title.text(), "Greensleeves");
    tap("SongConfirm");
    EXPECT_EQ(setting.choosenEffect, 1) << "confirming keeps the choice";
}

// A watched flight is marked "Replay" from its start through its result; a flight flown is not.
TEST(ReplayBadge, AWatchedFlightSaysItIsAReplayAndAFlownOneDoesNot) {
    auto badge = [](App::GameSession& game) -> std::string {
        SceneObject* label = game.engine().find("ReplayBadge/Plate/Label");
        return label ? label->getComponent<Text>()->text() : std::string();
    };
    Testing::TempDir data;
    App::SessionOptions options;
    options.presentation = App::Presentation::None;
    options.language = "en-US";
    {
        options.dataDir = data.path().string();
        App::GameSession flown(options);
        flown.Boot();
        ASSERT_TRUE(flown.StartLevel(0));
        flown.engine().runFor(1.0);
        EXPECT_EQ(badge(flown), "");
    }
    Replay::FlightJournal journal;
    journal.level = 0;
    options.dataDir.clear(); // a replay keeps its progress in memory
    options.replay = &journal;
    App::GameSession watched(options);
    watched.Boot();
    ASSERT_TRUE(watched.BeginReplay());
    // Through the level's load: the label is kept across it.
    for (int i = 0; i < 600 && GameManager::instance->state != GameManager::GameState::Playing; ++i)
        watched.Frame();
    ASSERT_EQ(GameManager::instance->state, GameManager::GameState::Playing);
    EXPECT_EQ(badge(watched), "Replay");
}

} // namespace
} // namespace Corvane::Velomir
