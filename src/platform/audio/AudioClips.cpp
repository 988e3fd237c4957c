/*
 * Keeps one shared clip per path and speed in a process-wide table. load() looks the key up, opens
 * the file on a miss and, for Decode::Now, queues the decode; unloadUnused() and clear() let clips
 * go. The mutex is held for lookups and changes, not while a file is opened.
 */
#include "platform/audio/AudioClips.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/audio/ClipDecoder.h"
#include "platform/core/Resources.h"

namespace Corvane::Velomir::Platform::AudioClips {

namespace {
struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips;
};

Cache& cache() {
    static Cache instance;
    return instance;
}
} // namespace

std::shared_ptr<const AudioClip> load(std::string_view path, Decode decode, double speed) {
    Cache& c = cache();
    std::string key(path);
    // At speed 0.5 the key starts with the path and "@0.5", apart from the plain clip.
    if (speed != 1.0)
        key += "@" + std::to_string(speed);
    std::shared_ptr<const AudioClip> clip;
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.clips.find(key); it != c.clips.end())
            clip = it->second;
    }
    if (!clip) {
        std::optional<std::filesystem::path> file = Resources::resolve(path, {".wav", ".flac", ".ogg"});
        if (!file)
            return nullptr;
        clip = AudioClip::openFile(*file, speed);
        if (!clip)
            return nullptr;
        std::lock_guard lock(c.mutex);
        // emplace() keeps an entry that appeared since the lookup, so both callers share one clip.
        clip = c.clips.emplace(std::move(key), std::move(clip)).first->second;
    }
    if (decode == Decode::Now)
        ClipDecoder::request(clip);
    return clip;
}

std::size_t unloadUnused() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    // A count of one means the table holds the last reference.
    return std::erase_if(c.clips, [](const auto& entry) { return entry.second.use_count() == 1; });
}

std::size_t cachedCount() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.clips.size();
}

void clear() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.clips.clear();
}

} // namespace Corvane::Velomir::Platform::AudioClips
