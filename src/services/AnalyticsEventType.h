#pragma once
// The two kinds of analytics events the game posts.

namespace Corvane::Velomir {

enum class ProgressEventType { Start = 0, Fail = 1, Complete = 2 };

// Source: crystals gained; Sink: crystals spent.
enum class ResourceEventType { Source = 0, Sink = 1 };

} // namespace Corvane::Velomir
