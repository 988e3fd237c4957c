// Touches every library of the web build once, in the browser, and says OK (or FAIL) per library
// on the page's console and in its title; then keeps an SDL GLES3 window cleared to a colour.
#include <SDL2/SDL.h>
#include <btBulletDynamicsCommon.h>
#include <emscripten.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <GLES3/gl3.h>
#include <rubberband/RubberBandStretcher.h>
#include <sndfile.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <tinyxml2.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// One line of text gathers every result: check appends a word per library, and main adds the
// verdict and hands the whole string to the page title. A passing library adds just its name, a
// failing one adds for example " bullet=FAIL".
std::string g_title = "velomir web smoke:";
bool g_all = true;

// A false return is the only failure recorded here, and it doesn't stop the run, so later
// libraries are still tried.
void check(const char* name, const std::function<bool()>& test) {
    const bool ok = test();
    std::printf("%s %s\n", ok ? "OK" : "FAIL", name);
    g_title += std::string(" ") + name + (ok ? "" : "=FAIL");
    g_all = g_all && ok;
}

bool sqliteWorks() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
        return false;
    // The results of both statements below are ignored. If either fails, sum stays 0 and the
    // comparison with 20 + 22 = 42 reports it.
    int sum = 0;
    sqlite3_exec(db, "create table t(x); insert into t values (20), (22);", nullptr, nullptr, nullptr);
    sqlite3_exec(
        db, "select sum(x) from t;",
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = std::atoi(values[0]);
            // A non-zero return would make sqlite3_exec abort the query.
            return 0;
        },
        &sum, nullptr);
    sqlite3_close(db);
    return sum == 42;
}

bool bulletWorks() {
    // The world keeps pointers to these four objects, so they are declared first and, as locals,
    // destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -10, 0));
    btSphereShape shape(0.5f);
    btVector3 inertia;
    shape.calculateLocalInertia(1.0f, inertia);
    btDefaultMotionState motion(btTransform(btQuaternion::getIdentity(), btVector3(0, 10, 0)));
    btRigidBody body(btRigidBody::btRigidBodyConstructionInfo(1.0f, &motion, &shape, inertia));
    world.addRigidBody(&body);
    // Sixty fixed steps of 1/60 s make one second. Velocity is updated before position, so the
    // fall is about 5.08 rather than 5, which leaves y near 4.92.
    for (int i = 0; i < 60; ++i)
        world.stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    const float y = body.getCenterOfMassPosition().y();
    // The body is declared after the world and so dies first; it has to leave the world before
    // that happens.
    world.removeRigidBody(&body);
    return y < 5.5f && y > 4.0f; // about 10 - g t^2 / 2
}

bool freetypeWorks() {
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&ft) != 0)
        return false;
    // The chain stops at the first failure, so the glyph slot is read only once a character has
    // been loaded and rendered. The width test rejects an empty bitmap.
    bool ok = FT_New_Face(ft, "/font.ttc", 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, 32) == 0 &&
              FT_Load_Char(face, 0x98DE /* 飞 */, FT_LOAD_RENDER) == 0 && face->glyph->bitmap.width > 10;
    if (face)
        FT_Done_Face(face);
    // The library goes last, because closing it also releases the faces it still owns.
    FT_Done_FreeType(ft);
    return ok;
}

bool zlibWorks() {
    const std::string text(1000, 'v');
    // In and out value: first the buffer's capacity, then, after compress, the real packed length
    // that uncompress needs.
    uLongf packedSize = compressBound(text.size());
    std::vector<Bytef> packed(packedSize);
    if (compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size()) !=
        Z_OK)
        return false;
    std::string back(text.size(), '\0');
    uLongf backSize = back.size();
    return uncompress(reinterpret_cast<Bytef*>(back.data()), &backSize, packed.data(), packedSize) == Z_OK &&
           back == text && packedSize < 100;
}

// A second of a 440 Hz tone encoded to Ogg Vorbis in the in-memory file system, then decoded.
std::vector<float> g_decoded;
// Leaves its samples in g_decoded for rubberbandWorks, so it must run before that check.
bool oggVorbisWorks() {
    const int rate = 44100;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* out = sf_open("/tmp/tone.ogg", SFM_WRITE, &info);
    if (!out)
        return false;
    std::vector<float> tone(rate);
    for (int i = 0; i < rate; ++i)
        tone[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * i / rate);
    sf_writef_float(out, tone.data(), rate);
    // Closing flushes the encoder and completes the file, so it must come before the reopening
    // below.
    sf_close(out);
    SF_INFO in{};
    SNDFILE* file = sf_open("/tmp/tone.ogg", SFM_READ, &in);
    if (!file)
        return false;
    g_decoded.assign(in.frames, 0.0f);
    const sf_count_t got = sf_readf_float(file, g_decoded.data(), in.frames);
    sf_close(file);
    float peak = 0;
    for (float s : g_decoded)
        peak = std::max(peak, std::fabs(s));
    // Vorbis is lossy, so the peak of the 0.5 tone is only expected within 0.1, while the frame
    // count must match exactly.
    return (in.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS && got == rate && peak > 0.4f && peak < 0.6f;
}

bool flacWorks() {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open("/tmp/tone.flac", SFM_WRITE, &info);
    if (!out)
        return false;
    std::vector<short> samples(800, 1234);
    sf_writef_short(out, samples.data(), 800);
    sf_close(out);
    SF_INFO in{};
    SNDFILE* file = sf_open("/tmp/tone.flac", SFM_READ, &in);
    if (!file)
        return false;
    std::vector<short> back(800);
    const sf_count_t got = sf_readf_short(file, back.data(), 800);
    sf_close(file);
    // FLAC is lossless, so every sample must come back unchanged.
    return got == 800 && back == samples;
}

bool rubberbandWorks() {
    using RB = RubberBand::RubberBandStretcher;
    RB stretcher(44100, 1, RB::OptionProcessOffline, 2.0);
    const float* in = g_decoded.data();
    // Offline mode needs to study the whole input before processing it; true marks the final block
    // in both calls. At ratio 2.0, 44100 frames should give about 88200.
    stretcher.study(&in, g_decoded.size(), true);
    stretcher.process(&in, g_decoded.size(), true);
    const int available = stretcher.available();
    return available > 80000 && available < 96000; // twice the second of audio
}

bool tinyxml2Works() {
    tinyxml2::XMLDocument doc;
    return doc.Parse("<song name='velomir'><bpm>120</bpm></song>") == tinyxml2::XML_SUCCESS &&
           doc.RootElement()->FirstChildElement("bpm")->IntText() == 120;
}

bool spdlogWorks() {
    spdlog::info("spdlog {} with fmt {}",
                 SPDLOG_VER_MAJOR * 10000 + SPDLOG_VER_MINOR * 100 + SPDLOG_VER_PATCH, FMT_VERSION);
    // Only the formatting decides the result; the log line above is there to be seen on the
    // console.
    return fmt::format("{:>4}", 7) == "   7";
}

SDL_Window* g_window = nullptr;
float g_phase = 0;

void frame() {
    g_phase += 0.02f;
    // Green swings between 0.4 and 0.6, one cycle in about 314 frames, so a live loop is visible.
    glClearColor(0.1f, 0.5f + 0.1f * std::sin(g_phase), 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(g_window);
}

bool sdlGles3Works() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    // SDL reads these attributes when the window and context are created, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    g_window = SDL_CreateWindow("smoke", 0, 0, 320, 200, SDL_WINDOW_OPENGL);
    if (!g_window || !SDL_GL_CreateContext(g_window))
        return false;
    // Needs the current context that SDL_GL_CreateContext has just made; without one the string
    // may be null.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::printf("GL_VERSION %s\n", version ? version : "(none)");
    return version && std::string(version).find("OpenGL ES 3") != std::string::npos;
}

} // namespace

int main() {
    check("sqlite3", sqliteWorks);
    check("bullet", bulletWorks);
    check("freetype", freetypeWorks);
    check("zlib", zlibWorks);
    check("ogg/vorbis", oggVorbisWorks);
    check("flac", flacWorks);
    check("rubberband", rubberbandWorks);
    check("tinyxml2", tinyxml2Works);
    check("spdlog/fmt", spdlogWorks);
    check("sdl2/gles3", sdlGles3Works);
    g_title += g_all ? " -- ALL OK" : " -- FAILED";
    std::printf("%s\n", g_title.c_str());
    EM_ASM({ document.title = UTF8ToString($0); }, g_title.c_str());
    // Zero frames per second means the browser's own animation timing. With false the call returns
    // at once and main finishes, so frame relies on globals, not on main's locals.
    if (g_window)
        emscripten_set_main_loop(frame, 0, false);
    return 0;
}
