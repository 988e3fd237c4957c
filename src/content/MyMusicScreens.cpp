/*
 * Builds the overlay page that lists imported songs, wires its buttons and starts a flight with
 * the song picked. The builder creates the widgets and hands pointers to them to the H_MyMusic
 * component on the canvas, which keeps the state; each button only calls back into that component.
 * A tap on a row goes through FlyRow and the page's onFly callback to Fly, which loads the song,
 * makes it the custom level and only then asks the level manager to start. The button callbacks
 * hold references to the page, so it must live as long as the buttons under its canvas.
 */
#include "content/MyMusicScreens.h"

#include <string>

#include "content/CustomLevel.h"
#include "content/ScreenKit.h"
#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "music/SongLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shop/H_MyMusic.h"

namespace Corvane::Velomir::Content {

using namespace Platform;
using Screens::Child;
using Screens::Place;

namespace {
const glm::vec4 kPlate{0.08f, 0.12f, 0.22f, 0.95f};
const glm::vec4 kGold{1.0f, 0.84f, 0.35f, 1.0f};
const glm::vec4 kCream{1.0f, 0.97f, 0.9f, 1.0f};
const glm::vec4 kRow{0.20f, 0.30f, 0.50f, 1.0f};
const glm::vec4 kStep{0.26f, 0.36f, 0.58f, 1.0f};
const glm::vec4 kGo{0.20f, 0.56f, 0.30f, 1.0f};
constexpr int kRows = 6;

// Relies on LabelledButton putting an Image on the button's own object, since the pointer is used
// unchecked. Callers likewise look up a child named "Label" for the caption, so that name must
// stay in step with ScreenKit.
Button& Rounded(SceneObject& parent, const char* name, const std::string& caption, glm::vec2 anchor,
                glm::vec2 position, glm::vec2 size, const glm::vec4& color, int fontSize) {
    Button& button = Screens::LabelledButton(parent, name, caption, anchor, position, size, color, fontSize);
    Screens::MakeRounded(*button.object().getComponent<Image>(), color);
    return button;
}

// Flies an imported song from the page as the level book flies a level.
void Fly(Engine& engine, const std::filesystem::path& dataDir, const std::string& id) {
    std::string why;
    // The load and the set-up share `why`, and the set-up runs only if the load gave a song, so
    // the warning carries the reason of the step that failed. On failure no level is started.
    std::optional<Music::ImportedSong> song = Music::LoadSong(dataDir, id, why);
    if (!song || !SetCustomSong(engine, *song, dataDir, why)) {
        Log::warning("The song " + id + " cannot be flown: " + why);
        return;
    }
    // The custom song is already set here, because the level started next is the custom one. If
    // either manager is missing, nothing starts and no warning is written.
    GameManager* gm = GameManager::instance;
    if (H_LevelManager::instance && gm)
        H_LevelManager::instance->StartLevel(GameManager::kCustomLevel, gm->GetSelectFlight(), 0, nullptr);
}
} // namespace

SceneObject& BuildMyMusicPage(Engine& engine) {
    SceneObject& canvasObject = Screens::OverlayCanvas(engine, "MyMusicCanvas", 14);
    canvasObject.getComponent<Canvas>()->matchWidthOrHeight = 1.0f;
    auto& page = canvasObject.addComponent<H_MyMusic>();

    // The opener hangs on the canvas and not on the panel root below, so it does not belong to the
    // object the page receives as its panel.
    Button& opener =
        Rounded(canvasObject, "MyMusicButton", "", {0.0f, 1.0f}, {120.0f, -44.0f}, {200.0f, 56.0f}, kGo, 26);
    LocalizedText::attach(*opener.object().find("Label")->getComponent<Text>(), "myMusic");
    opener.onClick.addListener([&page] { page.Open(); });

    SceneObject& root = Child(canvasObject, "MyMusicPanel");
    root.addComponent<RectTransform>().stretch();
    page.panel = &root;
    // The backdrop dims the room and closes the page when tapped beside it.
    SceneObject& backdrop = Child(root, "Backdrop");
    backdrop.addComponent<RectTransform>().stretch(-600.0f);
    backdrop.addComponent<Image>().setColor({0.0f, 0.0f, 0.0f, 0.5f});
    Button& close = backdrop.addComponent<Button>();
    // Without this the button's state would tint the half-transparent black that does the dimming.
    close.tintByState = false;
    close.onClick.addListener([&page] { page.Close(); });

    SceneObject& panel = Child(root, "MainPanel");
    Place(panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {860.0f, 600.0f});
    Screens::MakeRounded(panel.addComponent<Image>(), kPlate);
    LocalizedText::attach(
        Screens::Label(panel, "Title", "", 40, kGold, {0.5f, 1.0f}, {0.0f, -48.0f}, {780.0f, 60.0f}),
        "myMusic");
    // Rows are 54 high and 64 apart, which leaves a gap of 10: row 0 sits at -120, row 1 at -184
    // and row 5 at -440.
    for (int r = 0; r < kRows; ++r) {
        const std::string name = "Song" + std::to_string(r);
        Button& row = Rounded(panel, name.c_str(), "", {0.5f, 1.0f},
                              {0.0f, -120.0f - 64.0f * static_cast<float>(r)}, {780.0f, 54.0f}, kRow, 24);
        Text* text = row.object().find("Label")->getComponent<Text>();
        text->setColor(kCream);
        // Button and text are added in the same pass, so entry r of both lists belongs to the row
        // whose tap calls FlyRow(r). The index is that of the row on screen, and the page turns it
        // into a song.
        page.rows.emplace_back(&row);
        page.rowTexts.emplace_back(text);
        row.onClick.addListener([&page, r] { page.FlyRow(r); });
    }
    // The page closes before the flight is started. dataDir is read from the page at the tap and
    // not copied here, so it may be set after this function returns.
    page.onFly = [&engine, &page](const std::string& id) {
        page.Close();
        Fly(engine, page.dataDir, id);
    };

    // The import behind the page: a bar and a line.
    SceneObject& bar = Child(panel, "ImportBar");
    Place(bar, {0.5f, 0.0f}, {0.0f, 96.0f}, {600.0f, 14.0f});
    Image& fill = bar.addComponent<Image>();
    fill.sprite = Texture::white();
    fill.type = ImageType::Filled;
    fill.setColor(kGold);
    // The bar starts empty; the page moves it through progressFill.
    fill.setFillAmount(0.0f);
    page.progressFill = &fill;
    page.status =
        &Screens::Label(panel, "Status", "", 22, kCream, {0.5f, 0.0f}, {0.0f, 126.0f}, {780.0f, 36.0f});

    Button& last = Rounded(panel, "LastPage", "<", {0.5f, 0.0f}, {-300.0f, 44.0f}, {90.0f, 50.0f}, kStep, 30);
    last.onClick.addListener([&page] { page.LastPage(); });
    Button& next = Rounded(panel, "NextPage", ">", {0.5f, 0.0f}, {300.0f, 44.0f}, {90.0f, 50.0f}, kStep, 30);
    next.onClick.addListener([&page] { page.NextPage(); });
    Button& done = Rounded(panel, "Close", "", {0.5f, 0.0f}, {0.0f, 44.0f}, {200.0f, 50.0f}, kStep, 26);
    LocalizedText::attach(*done.object().find("Label")->getComponent<Text>(), "cancel");
    done.onClick.addListener([&page] { page.Close(); });
    return canvasObject;
}

} // namespace Corvane::Velomir::Content
