/*
 * Keeps the tree of scene objects and everything that depends on it: poses, activity, name lookup
 * and messages. Only local poses are stored; world values are worked out on each call by climbing
 * the parents, and world setters convert back to local ones. An object sits either in its parent's
 * child list or in the engine's root list, and setParent moves it between them. Changes of
 * activity go through refreshActive, which settles the flags of a subtree and then tells the
 * engine about each object that changed.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Corvane::Velomir::Platform {

// ---- Transform

namespace {
glm::quat eulerToQuat(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    // Yaw (y) outermost, then pitch (x), then roll (z).
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// fmod keeps the sign, so -450 becomes -90 and then 270.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    return d < 0.0f ? d + 360.0f : d;
}

// Extracts in the same y, x, z order that eulerToQuat composes. Pitch comes out between -90 and 90
// before wrapping, so angles may differ from those set while the rotation is the same: a pitch of
// 100 alone reads back as about 80 with yaw and roll at 180.
glm::vec3 quatToEuler(const glm::quat& q) {
    glm::mat4 m = glm::mat4_cast(q);
    float x = 0, y = 0, z = 0;
    glm::extractEulerAngleYXZ(m, y, x, z);
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}
} // namespace

glm::vec3 Transform::localEulerAngles() const {
    return quatToEuler(m_localRotation);
}
void Transform::setLocalEulerAngles(const glm::vec3& degrees) {
    m_localRotation = eulerToQuat(degrees);
    touch();
}
glm::vec3 Transform::eulerAngles() const {
    return quatToEuler(rotation());
}
void Transform::setEulerAngles(const glm::vec3& degrees) {
    setRotation(eulerToQuat(degrees));
}

// A point is scaled first, then rotated, then moved, the reverse of the order in which the factors
// are written.
glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), m_localPosition);
    m *= glm::mat4_cast(m_localRotation);
    return glm::scale(m, m_localScale);
}

glm::mat4 Transform::localToWorldMatrix() const {
    Transform* p = parent();
    return p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

// Needs a nonzero scale on every axis up the chain, since a flattened matrix has no inverse;
// setPosition under a parent depends on this too.
glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

// The parent's scale and rotation act on the local offset: under an unrotated parent at x 10 with
// scale 2, a local x of 1 lies at 12.
glm::vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->transformPoint(m_localPosition) : m_localPosition;
}

glm::quat Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * m_localRotation : m_localRotation;
}

// Multiplies axis by axis and ignores rotation, so (2,1,1) over (1,3,1) gives (2,3,1). With turned
// children under an uneven scale this only approximates the true matrix.
glm::vec3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? p->lossyScale() * m_localScale : m_localScale;
}

void Transform::setPosition(const glm::vec3& world) {
    Transform* p = parent();
    m_localPosition = p ? p->inverseTransformPoint(world) : world;
    touch();
}

void Transform::setRotation(const glm::quat& world) {
    Transform* p = parent();
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // stops rounding errors from building up.
    m_localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
    touch();
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

// Applies rotation alone, so the length of the vector is kept whatever the position and scale.
glm::vec3 Transform::transformDirection(const glm::vec3& local) const {
    return rotation() * local;
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}

Transform* Transform::parent() const {
    return m_owner.m_parent ? &m_owner.m_parent->m_transform : nullptr;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    SceneObject* target = newParent ? &newParent->m_owner : nullptr;
    if (target == m_owner.m_parent)
        return;
    // The walk starts at the target itself, so an object cannot become its own parent either. A
    // cycle would make every climb to the root endless.
    for (SceneObject* p = target; p; p = p->m_parent)
        if (p == &m_owner) {
            Log::error("Cannot make '" + m_owner.name() + "' a child of its own descendant");
            return;
        }
    // The world pose must be read before the links change, because these calls climb through the
    // old parent.
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();

    Engine& engine = m_owner.engine();
    if (m_owner.m_parent) {
        auto& siblings = m_owner.m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &m_owner), siblings.end());
    } else {
        std::erase(engine.m_roots, &m_owner);
    }
    m_owner.m_parent = target;
    if (target)
        target->m_children.push_back(&m_owner);
    else
        engine.m_roots.push_back(&m_owner);

    if (worldPositionStays) {
        // The setters now see the new parent and turn the saved world pose into local values.
        // Scale is divided out by hand: a world scale of 4 under a parent of 2 becomes 2.
        setPosition(worldPos);
        setRotation(worldRot);
        glm::vec3 parentScale = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
        m_localScale = worldScale / parentScale;
    }
    // Needed even when the local pose is kept, since the world pose may differ under the new
    // parent.
    touch();
    m_owner.refreshActive(target ? target->activeInHierarchy() : true);
}

std::size_t Transform::childCount() const {
    return m_owner.m_children.size();
}

Transform* Transform::child(std::size_t index) const {
    return index < m_owner.m_children.size() ? &m_owner.m_children[index]->m_transform : nullptr;
}

Transform* Transform::find(std::string_view path) const {
    SceneObject* o = m_owner.find(path);
    return o ? &o->transform() : nullptr;
}

// An object counts as a child of itself.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const SceneObject* p = &m_owner; p; p = p->m_parent)
        if (p == &ancestor.m_owner)
            return true;
    return false;
}

// ---- SceneObject

SceneObject::SceneObject(Engine& engine, std::string name) : m_engine(engine), m_name(std::move(name)) {}

// The lifetime is the last member declared and so the first destroyed: every Ref to this object
// already reads empty while its components are being destroyed.
SceneObject::~SceneObject() = default;

// Under an inactive parent only the object's own flag changes; it takes effect once the parent
// becomes active.
void SceneObject::setActive(bool active) {
    if (m_activeSelf == active)
        return;
    m_activeSelf = active;
    refreshActive(m_parent ? m_parent->m_activeInHierarchy : true);
}

namespace {
// Scratch lists for refreshActive, one pair per nesting level (an enable or disable callback may
// change another object's activity): activating and deactivating pooled objects in play then
// allocates nothing.
struct ActivityScratch {
    std::vector<SceneObject*> stack;
    std::vector<SceneObject*> changed;
};
// Held by pointer so that a nested call can grow this vector without moving the lists an outer
// call is still walking.
std::vector<std::unique_ptr<ActivityScratch>> g_activityScratch;
std::size_t g_activityDepth = 0;
} // namespace

void SceneObject::refreshActive(bool parentActive) {
    if (g_activityDepth == g_activityScratch.size())
        g_activityScratch.push_back(std::make_unique<ActivityScratch>());
    ActivityScratch& scratch = *g_activityScratch[g_activityDepth];
    ++g_activityDepth;
    // Gives the level back on every way out, including the early return and an exception from a
    // callback.
    struct Leave {
        ~Leave() { --g_activityDepth; }
    } leave;
    std::vector<SceneObject*>& changed = scratch.changed;
    std::vector<SceneObject*>& stack = scratch.stack;
    changed.clear();
    stack.clear();
    stack.push_back(this);
    // Flags first for the whole subtree, callbacks after, so that a callback sees a settled tree.
    bool first = true;
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Only the starting object uses the state passed in. The others read their parent's flag,
        // which is already updated because parents are popped before their children.
        bool parentOn = first ? parentActive : o->m_parent->m_activeInHierarchy;
        first = false;
        bool now = parentOn && o->m_activeSelf;
        if (now != o->m_activeInHierarchy) {
            o->m_activeInHierarchy = now;
            changed.push_back(o);
        }
        // Pushing in reverse visits the first child first: a root with children A and B, where A
        // holds A1, goes root, A, A1, B. The reversal for deactivation then gives B, A1, A, root.
        for (auto it = o->m_children.rbegin(); it != o->m_children.rend(); ++it)
            stack.push_back(*it);
    }
    // During construction the flags settle but no callbacks go out; attach holds back awake under
    // the same condition.
    if (m_engine.m_constructing > 0)
        return;
    // Becoming active wakes parents before children; becoming inactive disables children first.
    if (!changed.empty() && !changed.front()->m_activeInHierarchy)
        std::reverse(changed.begin(), changed.end());
    for (SceneObject* o : changed) {
        // The flag is read again because an earlier callback may have changed it since the list
        // was built.
        if (o->m_activeInHierarchy)
            m_engine.activated(*o);
        else
            m_engine.deactivated(*o);
    }
}

void SceneObject::attach(std::unique_ptr<Component> component) {
    // The owner is set before the engine or awake sees the component, so both can reach the object
    // through it.
    component->m_object = this;
    Component& c = *component;
    m_components.push_back(std::move(component));
    m_engine.registerComponent(c);
    if (m_engine.m_constructing == 0 && m_activeInHierarchy) {
        c.m_awoken = true;
        c.awake();
        // Checked afresh, since awake may have disabled the component, deactivated the object or
        // destroyed either.
        if (c.m_enabled && m_activeInHierarchy && !c.destroyed())
            m_engine.enableComponent(c);
    }
}

// Goes down one name per slash and takes the first match without backtracking: if two children are
// named A and only the second holds B, "A/B" finds nothing. An empty path gives null, not this
// object.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* child : current->m_children)
            if (child->m_name == part && !child->m_pendingDestroy) {
                next = child;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return current == this ? nullptr : const_cast<SceneObject*>(current);
}

// A direct child wins over a deeper namesake in an earlier sibling's subtree. Inactive objects are
// found too.
SceneObject* SceneObject::findDeep(std::string_view name) const {
    if (SceneObject* direct = find(name))
        return direct;
    for (SceneObject* child : m_children)
        if (SceneObject* hit = child->findDeep(name))
            return hit;
    return nullptr;
}

std::string SceneObject::path() const {
    return m_parent ? m_parent->path() + "/" + m_name : m_name;
}

// Returns how many components handled the message. Activity is checked once on entry: a handler
// that deactivates this object does not stop its remaining components, but the children then
// return 0.
int SceneObject::deliver(std::string_view method, const MessageArg& arg, bool recurse) {
    if (!m_activeInHierarchy)
        return 0;
    int handled = 0;
    // Handlers may add components or children; walk by index and re-read the size.
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        // Growing the list moves the owning pointers, not the components, so this one stays valid
        // if its handler adds another.
        Component* c = m_components[i].get();
        if (c->m_pendingDestroy)
            continue;
        if (c->receive(method, arg))
            ++handled;
    }
    if (recurse)
        for (std::size_t i = 0; i < m_children.size(); ++i)
            handled += m_children[i]->deliver(method, arg, true);
    return handled;
}

// An inactive object delivers to nobody, so it logs the missing receiver too unless the options
// waive it.
void SceneObject::sendMessage(std::string_view method, const MessageArg& arg, MessageOptions options) {
    if (deliver(method, arg, false) == 0 && options == MessageOptions::RequireReceiver)
        Log::error("SendMessage " + std::string(method) + " has no receiver on '" + m_name + "'");
}

void SceneObject::broadcastMessage(std::string_view method, const MessageArg& arg, MessageOptions options) {
    if (deliver(method, arg, true) == 0 && options == MessageOptions::RequireReceiver)
        Log::error("BroadcastMessage " + std::string(method) + " has no receiver under '" + m_name + "'");
}

} // namespace Corvane::Velomir::Platform
