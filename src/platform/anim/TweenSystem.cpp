/*
 * Keeps a pool of tween slots and drives transforms and plain numbers along eased curves. A Tween
 * handle is a slot index and a generation, resolved by live. advance passes running tweens to
 * step, which serves the delay, reads the start value in startup, calls onStart, then writes a
 * value with apply or hands over to finish. Killing only marks a slot; sweep frees marked slots
 * once m_busy is zero, so a walk or callback does not lose the slot it is using. The slot's epoch
 * shows that a callback restarted, completed or killed the tween.
 */
#include "platform/anim/TweenSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

namespace {

constexpr float kDegToRad = 0.017453292519943295f;

// The short way round for one Euler angle: a difference folded into [-180, 180].
float shortestDegrees(float d) {
    // The remainder keeps the sign of d and stays within one turn, so a single correction is
    // enough: 350 becomes -10 and -270 becomes 90.
    d = std::fmod(d, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    else if (d < -180.0f)
        d += 360.0f;
    return d;
}

// Returns the stored ends at 0 and 1, because from + change can miss the end value by a rounding
// error.
glm::vec3 lerpExact(const glm::vec3& from, const glm::vec3& change, const glm::vec3& end, float e) {
    if (e == 0.0f)
        return from;
    if (e == 1.0f)
        return end;
    return from + change * e;
}

} // namespace

// ---- Tween handle

Tween& Tween::setEase(Ease ease) {
    if (auto* s = m_system ? m_system->live(*this) : nullptr)
        s->ease = ease;
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    if (auto* s = m_system ? m_system->live(*this) : nullptr)
        s->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    if (auto* s = m_system ? m_system->live(*this) : nullptr) {
        // Zero is played as one cycle, and every negative count is stored as -1, the endless case.
        s->loops = loops < 0 ? -1 : std::max(1, loops);
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::setUpdate(bool unscaled) {
    if (auto* s = m_system ? m_system->live(*this) : nullptr)
        s->unscaled = unscaled;
    return *this;
}

Tween& Tween::setAutoKill(bool autoKill) {
    if (auto* s = m_system ? m_system->live(*this) : nullptr)
        s->autoKill = autoKill;
    return *this;
}

Tween& Tween::setRelative(bool relative) {
    // Read once, in startup; changing it after the tween has started has no effect.
    if (auto* s = m_system ? m_system->live(*this) : nullptr)
        s->relative = relative;
    return *this;
}

Tween& Tween::onStart(std::function<void()> callback) {
    if (auto* s = m_system ? m_system->live(*this) : nullptr)
        s->onStart = std::move(callback);
    return *this;
}

Tween& Tween::onComplete(std::function<void()> callback) {
    if (auto* s = m_system ? m_system->live(*this) : nullptr)
        s->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::onKill(std::function<void()> callback) {
    if (auto* s = m_system ? m_system->live(*this) : nullptr)
        s->onKill = std::move(callback);
    return *this;
}

void Tween::kill(bool complete) {
    if (m_system && m_system->live(*this))
        m_system->killSlot(m_index, complete);
}

void Tween::complete() {
    auto* s = m_system ? m_system->live(*this) : nullptr;
    // An endless tween has no last cycle to jump to, and a completed one must not call onComplete
    // a second time.
    if (!s || s->loops < 0 || s->completed)
        return;
    m_system->finish(m_index, true);
}

void Tween::restart(bool includeDelay) {
    auto* s = m_system ? m_system->live(*this) : nullptr;
    if (!s)
        return;
    // Tells a step or finish that is waiting on a callback that its progress is out of date. The
    // started flag is left alone, so the tween returns to its original start value rather than
    // reading a new one.
    ++s->epoch;
    s->completedLoops = 0;
    s->elapsed = 0.0;
    // Without the delay, it is marked as already served.
    s->delayElapsed = includeDelay ? 0.0 : static_cast<double>(s->delay);
    s->completed = false;
    s->paused = false;
    s->startFired = false;
    // Shows the start value at once. A tween that never started has no start value to write yet.
    if (s->started && (!s->target || s->target->alive))
        m_system->apply(*s);
}

void Tween::pause() {
    if (auto* s = m_system ? m_system->live(*this) : nullptr)
        s->paused = true;
}

void Tween::play() {
    if (auto* s = m_system ? m_system->live(*this) : nullptr)
        s->paused = false;
}

bool Tween::isActive() const {
    return m_system && m_system->live(*this);
}

bool Tween::isPlaying() const {
    const auto* s = m_system ? m_system->live(*this) : nullptr;
    return s && !s->paused && !s->completed;
}

bool Tween::isComplete() const {
    const auto* s = m_system ? m_system->live(*this) : nullptr;
    return s && s->completed;
}

int Tween::completedLoops() const {
    const auto* s = m_system ? m_system->live(*this) : nullptr;
    return s ? s->completedLoops : 0;
}

// ---- TweenSystem

TweenSystem::TweenSystem() {
    init(120, 40);
}

TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::of(Engine& engine) {
    if (auto* existing = engine.subsystem<TweenSystem>())
        return *existing;
    Log::warning("TweenSystem was not added at start-up; adding it on first use");
    return engine.addSubsystem<TweenSystem>();
}

void TweenSystem::init(int tweenCapacity, int sequenceCapacity) {
    auto wanted = static_cast<std::size_t>(std::max(0, tweenCapacity));
    m_sequenceCapacity = static_cast<std::size_t>(std::max(0, sequenceCapacity));
    m_active.reserve(wanted);
    m_free.reserve(wanted);
    // The pool only grows; a smaller capacity than before frees nothing.
    while (m_slots.size() < wanted) {
        m_slots.emplace_back();
        m_free.push_back(static_cast<std::uint32_t>(m_slots.size() - 1));
    }
    // Lowest indices first, so a small test's tweens sit at the front of the pool.
    std::sort(m_free.begin(), m_free.end(), std::greater<>());
}

TweenSystem::Slot* TweenSystem::live(const Tween& handle) {
    if (handle.m_index >= m_slots.size())
        return nullptr;
    Slot& s = m_slots[handle.m_index];
    // A killed slot that still waits for sweep already reads as dead. After reuse the generation
    // differs, so a handle of generation 3 does not reach the tween that holds the slot as
    // generation 4.
    return (s.phase == Phase::Alive && s.generation == handle.m_generation) ? &s : nullptr;
}

const TweenSystem::Slot* TweenSystem::live(const Tween& handle) const {
    return const_cast<TweenSystem*>(this)->live(handle);
}

Tween TweenSystem::create(Kind kind, std::shared_ptr<Lifeline> target, float duration) {
    std::uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        m_slots.emplace_back();
        index = static_cast<std::uint32_t>(m_slots.size() - 1);
    }
    // Settings are reset here, while callbacks, accessors and shake data were cleared by release.
    // The epoch may carry on from an earlier tween, since it is only compared for change.
    Slot& s = m_slots[index];
    s.phase = Phase::Alive;
    s.kind = kind;
    s.ease = m_defaultEase;
    s.loopType = LoopType::Restart;
    s.rotateMode = RotateMode::Fast;
    s.unscaled = false;
    s.autoKill = true;
    s.relative = false;
    s.paused = false;
    s.started = false;
    s.startFired = false;
    s.completed = false;
    s.loops = 1;
    s.completedLoops = 0;
    s.duration = std::max(0.0f, duration);
    s.delay = 0.0f;
    s.delayElapsed = 0.0;
    s.elapsed = 0.0;
    s.target = std::move(target);
    s.transform = nullptr;
    m_active.push_back(index);
    return Tween(this, index, s.generation);
}

Tween TweenSystem::scale(Transform& target, const glm::vec3& to, float duration) {
    Tween t = create(Kind::Scale, target.object().lifeline(), duration);
    Slot& s = m_slots[t.m_index];
    // The raw pointer is used only while the lifeline given to create reads as alive.
    s.transform = &target;
    s.to = to;
    return t;
}

Tween TweenSystem::localMove(Transform& target, const glm::vec3& to, float duration) {
    Tween t = create(Kind::Position, target.object().lifeline(), duration);
    Slot& s = m_slots[t.m_index];
    s.transform = &target;
    s.to = to;
    return t;
}

Tween TweenSystem::localRotate(Transform& target, const glm::vec3& toEuler, float duration, RotateMode mode) {
    Tween t = create(Kind::Rotation, target.object().lifeline(), duration);
    Slot& s = m_slots[t.m_index];
    s.transform = &target;
    s.to = toEuler;
    s.rotateMode = mode;
    return t;
}

Tween TweenSystem::shakeScale(Transform& target, float duration, const glm::vec3& strength, int vibrato,
                              float randomness, bool fadeOut) {
    Tween t = create(Kind::ShakeScale, target.object().lifeline(), duration);
    Slot& s = m_slots[t.m_index];
    s.transform = &target;
    s.to = strength;
    s.vibrato = vibrato;
    s.randomness = randomness;
    s.fadeOut = fadeOut;
    s.ease = Ease::Linear; // the swings carry the shape; the time runs evenly through them
    // Comes last because it reads the transform, duration and shake settings stored above.
    makeShake(s);
    return t;
}

void TweenSystem::makeShake(Slot& s) {
    Random& random = s.transform->object().engine().random();
    // A vibrato of 8 over 0.5 seconds makes 4 points. At least 2 are kept: one real swing and the
    // final rest point, which also keeps count - 1 from being zero below.
    int count = std::max(2, static_cast<int>(static_cast<float>(s.vibrato) * s.duration));
    s.shakePoints.resize(static_cast<std::size_t>(count));
    s.shakeEnds.resize(static_cast<std::size_t>(count));

    // Later swings last longer as they shrink, like a spring settling.
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
        total += s.fadeOut ? static_cast<float>(i + 1) : 1.0f;
    float sum = 0.0f;
    // Turns the weights into end fractions of the whole duration: 4 fading points weigh 1, 2, 3
    // and 4 of 10 and end at 0.1, 0.3, 0.6 and 1.
    for (int i = 0; i < count; ++i) {
        sum += s.fadeOut ? static_cast<float>(i + 1) : 1.0f;
        s.shakeEnds[static_cast<std::size_t>(i)] = sum / total;
    }
    s.shakeEnds.back() = 1.0f;

    float angle = random.range(0.0f, 360.0f);
    for (int i = 0; i + 1 < count; ++i) {
        // About half a turn from the last swing, so x and y go to the opposite side each time,
        // with the randomness as jitter; z is drawn independently.
        if (i > 0)
            angle += 180.0f + random.range(-s.randomness, s.randomness);
        // Fading swings shrink evenly: 4 points give sizes 1, 2/3 and 1/3 before the rest point.
        float size = s.fadeOut ? static_cast<float>(count - 1 - i) / static_cast<float>(count - 1) : 1.0f;
        float a = angle * kDegToRad;
        glm::vec3 swing(std::cos(a) * s.to.x, std::sin(a) * s.to.y, random.range(-1.0f, 1.0f) * s.to.z);
        s.shakePoints[static_cast<std::size_t>(i)] = swing * size;
    }
    s.shakePoints.back() = glm::vec3(0.0f);
}

Tween TweenSystem::tweenFloat(std::shared_ptr<Lifeline> target, std::function<float()> getter,
                              std::function<void(float)> setter, float to, float duration) {
    Tween t = create(Kind::Float, std::move(target), duration);
    Slot& s = m_slots[t.m_index];
    s.getFloat = std::move(getter);
    s.setFloat = std::move(setter);
    s.scalarTo = to;
    return t;
}

Tween TweenSystem::tweenInt(std::shared_ptr<Lifeline> target, std::function<int()> getter,
                            std::function<void(int)> setter, int to, float duration) {
    Tween t = create(Kind::Int, std::move(target), duration);
    Slot& s = m_slots[t.m_index];
    s.getInt = std::move(getter);
    s.setInt = std::move(setter);
    s.scalarTo = to;
    return t;
}

int TweenSystem::killAll(bool complete) {
    return killWhere([](const Slot&) { return true; }, complete);
}

int TweenSystem::killTweensOf(const std::shared_ptr<Lifeline>& target, bool complete) {
    // A null target would otherwise match every tween that was created without one.
    if (!target)
        return 0;
    return killWhere([&target](const Slot& s) { return s.target == target; }, complete);
}

template <class Match> int TweenSystem::killWhere(Match match, bool complete) {
    // Held busy so that no slot is freed (and the list not compacted) while walking it; tweens
    // made by the kill callbacks are left alone.
    ++m_busy;
    int killed = 0;
    const std::size_t count = m_active.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Read by index, since a kill callback can create tweens and grow the list during the
        // walk.
        std::uint32_t index = m_active[i];
        if (m_slots[index].phase == Phase::Alive && match(m_slots[index])) {
            killSlot(index, complete);
            ++killed;
        }
    }
    --m_busy;
    // When called from inside a callback or a step, the sweep is left to the outermost user.
    if (m_busy == 0)
        sweep();
    return killed;
}

std::size_t TweenSystem::activeCount() const {
    std::size_t n = 0;
    // Killed slots stay listed until the sweep, so they are skipped; paused tweens and completed
    // ones that are kept still count.
    for (std::uint32_t index : m_active)
        if (m_slots[index].phase == Phase::Alive)
            ++n;
    return n;
}

void TweenSystem::updateTweens(Engine& engine) {
    advance(engine.time().deltaTime, engine.time().unscaledDeltaTime);
}

void TweenSystem::advance(float deltaTime, float unscaledDeltaTime) {
    ++m_busy;
    // Tweens created by callbacks during this step wait for the next one.
    const std::size_t count = m_active.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t index = m_active[i];
        Slot& s = m_slots[index];
        if (s.phase != Phase::Alive)
            continue;
        // Tested before the pause check, so paused and completed tweens of a dead target are
        // dropped as well.
        if (s.target && !s.target->alive) {
            // The target is gone: drop the tween without calling into it.
            markKilled(s);
            continue;
        }
        if (s.paused || s.completed)
            continue;
        step(s, index, s.unscaled ? unscaledDeltaTime : deltaTime);
    }
    --m_busy;
    if (m_busy == 0)
        sweep();
}

void TweenSystem::step(Slot& s, std::uint32_t index, float frameDelta) {
    double dt = frameDelta;
    if (s.delayElapsed < s.delay) {
        s.delayElapsed += dt;
        if (s.delayElapsed < s.delay)
            return;
        // Time beyond the delay goes into the tween: with a delay of 1, 0.9 served and a frame of
        // 0.25, the tween advances by 0.15.
        dt = s.delayElapsed - s.delay;
        s.delayElapsed = s.delay;
    }
    // Runs before onStart, so changes that the callback makes to the target do not alter the start
    // value.
    if (!s.started)
        startup(s);
    if (!s.startFired) {
        s.startFired = true;
        if (s.onStart) {
            std::uint32_t epoch = s.epoch;
            call(s.onStart);
            // onStart may have killed, restarted, completed or paused the tween; going on would
            // add this frame to a state that no longer fits.
            if (s.phase != Phase::Alive || s.epoch != epoch || s.paused || (s.target && !s.target->alive))
                return;
        }
    }
    s.elapsed += dt;
    bool finished = false;
    // A zero duration finishes on its first step whatever the loop count, which also keeps the
    // division below away from zero.
    if (s.duration <= 0.0f) {
        finished = true;
    } else if (s.elapsed >= s.duration) {
        if (s.loops < 0) {
            // Whole cycles are removed in one go: 3.25 seconds with a duration of 1 adds 3 loops
            // and leaves 0.25.
            double cycles = std::floor(s.elapsed / s.duration);
            s.completedLoops += static_cast<int>(cycles);
            s.elapsed -= cycles * s.duration;
        } else {
            while (s.elapsed >= s.duration) {
                // The last cycle is not counted here but handed to finish. With 3 loops of 1
                // second, 2.5 seconds gives 2 completed loops and 0.5 left, while 3.5 seconds
                // finishes.
                if (s.completedLoops + 1 >= s.loops) {
                    finished = true;
                    break;
                }
                s.elapsed -= s.duration;
                ++s.completedLoops;
            }
        }
    }
    if (finished) {
        finish(index, true);
        return;
    }
    apply(s);
}

void TweenSystem::startup(Slot& s) {
    // Runs once per tween, after the delay, so the start is the target's value at that moment and
    // not at creation.
    s.started = true;
    switch (s.kind) {
    case Kind::Scale:
    case Kind::Position: {
        s.from = s.kind == Kind::Scale ? s.transform->localScale() : s.transform->localPosition();
        s.end = s.relative ? s.from + s.to : s.to;
        s.change = s.end - s.from;
        break;
    }
    case Kind::Rotation: {
        s.from = s.transform->localEulerAngles();
        // A relative rotation takes the angles as the change itself and does not fold them to the
        // short way.
        if (s.relative)
            s.change = s.to;
        else if (s.rotateMode == RotateMode::Beyond360)
            s.change = s.to - s.from;
        else
            s.change = glm::vec3(shortestDegrees(s.to.x - s.from.x), shortestDegrees(s.to.y - s.from.y),
                                 shortestDegrees(s.to.z - s.from.z));
        // The end may lie outside 0 to 360 so that the path stays short: from 350 to 10 the change
        // is 20 and the end 370.
        s.end = s.from + s.change;
        break;
    }
    case Kind::ShakeScale:
        s.from = s.transform->localScale();
        break;
    case Kind::Float:
        s.scalarFrom = s.getFloat ? static_cast<double>(s.getFloat()) : 0.0;
        break;
    case Kind::Int:
        s.scalarFrom = s.getInt ? static_cast<double>(s.getInt()) : 0.0;
        break;
    }
    if (s.relative && (s.kind == Kind::Float || s.kind == Kind::Int))
        s.scalarTo += s.scalarFrom;
}

void TweenSystem::apply(Slot& s) {
    float u = s.duration > 0.0f ? static_cast<float>(std::clamp(s.elapsed / s.duration, 0.0, 1.0)) : 1.0f;
    // Odd cycles run backwards. The flip comes before easing, so the way back retraces the same
    // curve.
    if (s.loopType == LoopType::Yoyo && (s.completedLoops % 2) == 1)
        u = 1.0f - u;
    float e = evaluateEase(s.ease, u);
    switch (s.kind) {
    case Kind::Scale:
        s.transform->setLocalScale(lerpExact(s.from, s.change, s.end, e));
        break;
    case Kind::Position:
        s.transform->setLocalPosition(lerpExact(s.from, s.change, s.end, e));
        break;
    case Kind::Rotation:
        s.transform->setLocalEulerAngles(lerpExact(s.from, s.change, s.end, e));
        break;
    case Kind::ShakeScale: {
        std::size_t k = 0;
        // Finds the swing whose time span contains e. With ends 0.1, 0.3, 0.6 and 1, e = 0.2 falls
        // in the second, half-way from its first point to its second.
        while (k + 1 < s.shakeEnds.size() && e >= s.shakeEnds[k])
            ++k;
        // Restores the original scale exactly, with no offset left over.
        if (e >= 1.0f) {
            s.transform->setLocalScale(s.from);
            break;
        }
        float segStart = k == 0 ? 0.0f : s.shakeEnds[k - 1];
        float segLength = s.shakeEnds[k] - segStart;
        float f = segLength > 0.0f ? (e - segStart) / segLength : 1.0f;
        glm::vec3 a = k == 0 ? glm::vec3(0.0f) : s.shakePoints[k - 1];
        glm::vec3 b = s.shakePoints[k];
        s.transform->setLocalScale(s.from + a + (b - a) * f);
        break;
    }
    case Kind::Float: {
        if (!s.setFloat)
            break;
        float from = static_cast<float>(s.scalarFrom);
        float to = static_cast<float>(s.scalarTo);
        s.setFloat(e == 1.0f ? to : (e == 0.0f ? from : from + (to - from) * e));
        break;
    }
    case Kind::Int: {
        if (!s.setInt)
            break;
        double v =
            e == 1.0f ? s.scalarTo : s.scalarFrom + (s.scalarTo - s.scalarFrom) * static_cast<double>(e);
        // Rounds to the nearest integer instead of cutting off, so the last value is not held back
        // until the very end.
        s.setInt(static_cast<int>(std::nearbyint(v)));
        break;
    }
    }
}

void TweenSystem::finish(std::uint32_t index, bool fireComplete) {
    Slot& s = m_slots[index];
    // A dead target ends the tween without any callback, onKill included.
    if (s.target && !s.target->alive) {
        markKilled(s);
        return;
    }
    // Raised before any callback, so a step whose onStart called complete sees the change and
    // stops.
    std::uint32_t epoch = ++s.epoch;
    // A tween completed before its first update still needs its start and end values, and onStart
    // still comes before onComplete.
    if (!s.started)
        startup(s);
    if (!s.startFired) {
        s.startFired = true;
        if (s.onStart) {
            call(s.onStart);
            if (s.phase != Phase::Alive || s.epoch != epoch || (s.target && !s.target->alive))
                return;
        }
    }
    s.delayElapsed = s.delay;
    // Sets the direction of the last cycle: a Yoyo tween with 2 loops has 1 here and ends on its
    // start value, with 3 loops it has 2 and ends on its end value.
    s.completedLoops = std::max(0, s.loops - 1);
    s.elapsed = s.duration;
    apply(s);
    // Set before the callback, so onComplete sees a completed tween and can restart it; the check
    // after the call then skips the automatic kill.
    s.completed = true;
    if (fireComplete && s.onComplete) {
        call(s.onComplete);
        if (s.phase != Phase::Alive || s.epoch != epoch || !s.completed)
            return; // killed or restarted by its own callback
    }
    if (s.autoKill)
        killSlot(index, false);
}

void TweenSystem::killSlot(std::uint32_t index, bool complete) {
    Slot& s = m_slots[index];
    if (s.phase != Phase::Alive)
        return;
    // Endless and already completed tweens skip the jump to the end and are only killed.
    if (complete && !s.completed && s.loops >= 0) {
        bool autoKill = s.autoKill;
        s.autoKill = false; // the kill below is this call's, with its callback
        std::uint32_t generation = s.generation;
        finish(index, true);
        // A callback inside finish has already killed the tween and dealt with onKill, so nothing
        // is left to do. A tween that was merely restarted there is still killed below.
        if (s.phase != Phase::Alive || s.generation != generation)
            return;
        s.autoKill = autoKill;
    }
    // Marked before onKill runs, so a second kill from inside that callback finds a dead handle
    // and does nothing.
    markKilled(s);
    ++s.epoch;
    if (s.onKill && (!s.target || s.target->alive))
        call(s.onKill);
    if (m_busy == 0)
        sweep();
}

void TweenSystem::call(const std::function<void()>& callback) {
    // Slots are not freed while any callback runs, so the running one stays intact even when it
    // kills its own tween.
    ++m_busy;
    callback();
    --m_busy;
}

void TweenSystem::release(std::uint32_t index) {
    Slot& s = m_slots[index];
    s.phase = Phase::Free;
    // Makes every remaining handle to the old tween stale before the slot can be handed out again.
    ++s.generation;
    s.target.reset();
    s.transform = nullptr;
    s.getFloat = nullptr;
    s.setFloat = nullptr;
    s.getInt = nullptr;
    s.setInt = nullptr;
    s.onStart = nullptr;
    s.onComplete = nullptr;
    s.onKill = nullptr;
    s.shakePoints.clear();
    s.shakeEnds.clear();
    m_free.push_back(index);
}

void TweenSystem::markKilled(Slot& s) {
    s.phase = Phase::Killed;
    // Lets sweep return without scanning the list when nothing was killed.
    ++m_killed;
}

void TweenSystem::sweep() {
    if (m_killed == 0)
        return;
    m_killed = 0;
    std::size_t out = 0;
    // Closes the gaps while keeping creation order, in which tweens are updated: A, killed B, C
    // becomes A, C. Must run only while m_busy is zero, because it moves entries that a walk still
    // counts on.
    for (std::size_t i = 0; i < m_active.size(); ++i) {
        std::uint32_t index = m_active[i];
        if (m_slots[index].phase == Phase::Killed)
            release(index);
        else
            m_active[out++] = index;
    }
    m_active.resize(out);
}

} // namespace Corvane::Velomir::Platform
