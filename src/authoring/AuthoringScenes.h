#pragma once
// The authors' work scenes, registered by name with what they show.
namespace Corvane::Velomir::Platform {
class Engine;
}

namespace Corvane::Velomir::Authoring {

// "StickBench": the stick-tuning bench, an aeroplane placed by the stick on the circle, with the
// speed and size buttons and their readouts.
inline constexpr const char* kStickBenchScene = "StickBench";
void RegisterStickBench(Platform::Engine& engine);

// "ChartPreview": song `song`'s chart over its level's scenery, from `start` seconds into the song;
// the notes appear round the route's pivot as they fall due, with their own sounds.
inline constexpr const char* kChartPreviewScene = "ChartPreview";
void RegisterChartPreview(Platform::Engine& engine, int song, float start);

// "PathDrawing": level `level`'s route drawn as lines from straight above while a marker flies it;
// with `trail` only the lines of the last ten seconds or so stay.
inline constexpr const char* kPathDrawingScene = "PathDrawing";
void RegisterPathDrawing(Platform::Engine& engine, int level, bool trail);
// The seconds the route takes to fly.
float RouteSeconds(int level);

} // namespace Corvane::Velomir::Authoring
