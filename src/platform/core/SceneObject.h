#pragma once
// Scene objects: a name, tag, layer, active flag, a transform in a parent/child hierarchy, and
// components. Objects are owned by the engine; hold them across frames through Ref<SceneObject>.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Message.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {

class Engine;
class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : m_owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return m_owner; }

    const glm::vec3& localPosition() const { return m_localPosition; }
    const glm::quat& localRotation() const { return m_localRotation; }
    const glm::vec3& localScale() const { return m_localScale; }
    void setLocalPosition(const glm::vec3& p) {
        m_localPosition = p;
        touch();
    }
    void setLocalRotation(const glm::quat& r) {
        m_localRotation = glm::normalize(r);
        touch();
    }
    void setLocalScale(const glm::vec3& s) {
        m_localScale = s;
        touch();
    }
    // Euler angles in degrees, applied z, then x, then y (yaw outermost).
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& world);
    void setRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const;

    // The object's axes in world space (+z forward, +y up, +x right).
    glm::vec3 forward() const;
    glm::vec3 up() const;
    glm::vec3 right() const;

    Transform* parent() const;
    // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
    void setParent(Transform* parent, bool worldPositionStays = true);
    std::size_t childCount() const;
    Transform* child(std::size_t index) const;
    // A child by name, or a descendant by slash path ("Cameras/RealCameraContainer").
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& ancestor) const;

    // Grows whenever this transform or one above it changes (a pose, a scale, a new parent): a
    // reader that kept the stamp of what it last read knows without any matrix whether the world
    // pose may differ now. Stamps of different transforms compare too (one counter for all).
    inline std::uint64_t worldChangeStamp() const;

private:
    void touch() { m_changed = s_changes.fetch_add(1, std::memory_order_relaxed) + 1; }
    static inline std::atomic<std::uint64_t> s_changes{0};

    SceneObject& m_owner;
    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    std::uint64_t m_changed = s_changes.fetch_add(1, std::memory_order_relaxed) + 1;
};

class SceneObject {
public:
    SceneObject(Engine& engine, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    Engine& engine() const { return m_engine; }
    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool compareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void setLayer(int layer) { m_layer = layer; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);

    template <class T, class... Args> T& addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }
    template <class T> T* getComponent() const {
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_pendingDestroy)
                return t;
        return nullptr;
    }
    // This object first, then its descendants depth-first.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy)
            return nullptr;
        if (T* t = getComponent<T>())
            return t;
        for (SceneObject* child : m_children)
            if (T* t = child->getComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy)
            return;
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_pendingDestroy)
                out.push_back(t);
        for (SceneObject* child : m_children)
            child->getComponentsInChildren<T>(out, includeInactive);
    }
    template <class T> T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->m_parent)
            if (T* t = o->getComponent<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    SceneObject* parent() const { return m_parent; }
    const std::vector<SceneObject*>& children() const { return m_children; }
    // A child by name, or a descendant by slash path.
    SceneObject* find(std::string_view path) const;
    // A direct child or slash path first, then each child's subtree depth-first.
    SceneObject* findDeep(std::string_view name) const;
    // Slash path from the root ("Flight/Vehicles/RealFlyer").
    std::string path() const;

    // Calls `method` on every component of this object that handles it.
    void sendMessage(std::string_view method, const MessageArg& arg = {},
                     MessageOptions options = MessageOptions::RequireReceiver);
    // The same for this object and all its active descendants.
    void broadcastMessage(std::string_view method, const MessageArg& arg = {},
                          MessageOptions options = MessageOptions::RequireReceiver);

    const std::shared_ptr<Lifeline>& lifeline() const { return m_life.lifeline(); }
    bool destroyed() const { return !m_life.alive(); }
    bool pendingDestroy() const { return m_pendingDestroy; }
    bool keptAcrossLoads() const { return m_keepAcrossLoads; }

private:
    friend class Transform;
    friend class Engine;
    void attach(std::unique_ptr<Component> component);
    int deliver(std::string_view method, const MessageArg& arg, bool recurse);
    void refreshActive(bool parentActive);

    Engine& m_engine;
    Transform m_transform{*this};
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_pendingDestroy = false;
    bool m_keepAcrossLoads = false;
    SceneObject* m_parent = nullptr;
    std::vector<SceneObject*> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    std::size_t m_index = 0; // position in the engine's object list
    Lifetime m_life;
};

// Inline: physics asks it of every collider in every step.
std::uint64_t Transform::worldChangeStamp() const {
    std::uint64_t stamp = m_changed;
    for (const SceneObject* p = m_owner.m_parent; p; p = p->m_parent)
        stamp = std::max(stamp, p->m_transform.m_changed);
    return stamp;
}

} // namespace Corvane::Velomir::Platform
