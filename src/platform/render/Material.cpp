/*
 * Stores property values in a small list keyed by id, beside a shader that supplies the render
 * state and the defaults for numbers and colours. Setters by name turn the name into an id and go
 * through one function that finds or adds the entry and stamps a new version. Getters look in the
 * list first and then, except for textures, ask the shader, so setting a value here never alters
 * the shader or another material.
 */
#include "platform/render/Material.h"

#include <atomic>

namespace Corvane::Velomir::Platform {

namespace {
// Versions are unique across all materials, so (material, version) names one exact state.
std::uint64_t nextVersion() {
    static std::atomic<std::uint64_t> counter{0};
    // The first number handed out is 1, and the atomic increment keeps numbers distinct even when
    // materials change on several threads.
    return ++counter;
}
const PropertyId kColor = propertyId("_Color");
const PropertyId kMainTex = propertyId("_MainTex");
} // namespace

Material::Material(std::shared_ptr<Shader> shader) : m_shader(std::move(shader)), m_version(nextVersion()) {
    // The fallback has to be in place before applyShaderState, which dereferences m_shader without
    // a test.
    if (!m_shader)
        m_shader = Shader::find("Velomir/Unlit");
    applyShaderState();
}

// The value list is copied but its textures are shared pointers, so both materials refer to the
// same texture objects. The copy takes its own version even though its state is equal.
Material::Material(const Material& other)
    : name(other.name), renderQueue(other.renderQueue), blend(other.blend), cull(other.cull),
      depthWrite(other.depthWrite), depthTest(other.depthTest), m_shader(other.m_shader),
      m_values(other.m_values), m_version(nextVersion()) {}

Material& Material::operator=(const Material& other) {
    if (this == &other)
        return *this;
    name = other.name;
    renderQueue = other.renderQueue;
    blend = other.blend;
    cull = other.cull;
    depthWrite = other.depthWrite;
    depthTest = other.depthTest;
    m_shader = other.m_shader;
    m_values = other.m_values;
    // Taking other's number instead would let two materials carry the same version and then drift
    // apart.
    m_version = nextVersion();
    return *this;
}

std::shared_ptr<Material> Material::create(std::string_view shaderName) {
    auto shader = Shader::find(shaderName);
    auto m = std::make_shared<Material>(shader ? shader : Shader::find("Velomir/Unlit"));
    // The name keeps the requested shader name even when the unlit shader stands in for it.
    m->name = std::string(shaderName);
    return m;
}

void Material::setShader(std::shared_ptr<Shader> shader) {
    if (!shader)
        return;
    m_shader = std::move(shader);
    // Overwrites any render state set by hand, so a caller with its own blend or queue must set it
    // again after changing the shader.
    applyShaderState();
    m_version = nextVersion();
}

void Material::applyShaderState() {
    const auto& d = m_shader->desc();
    renderQueue = d.renderQueue;
    blend = d.blend;
    cull = d.cull;
    depthWrite = d.depthWrite;
    depthTest = d.depthTest;
}

bool Material::hasProperty(std::string_view name) const {
    return m_shader->property(propertyId(name)) != nullptr;
}

const Material::Value* Material::find(PropertyId id) const {
    for (const auto& v : m_values)
        if (v.id == id)
            return &v;
    return nullptr;
}

// Finds the entry for id or appends one, which keeps ids unique in the list. The version changes
// before the caller writes, and even if the value turns out equal. Use the returned reference at
// once: a later append may move the list's storage.
Material::Value& Material::slot(PropertyId id, PropertyType type) {
    m_version = nextVersion();
    for (auto& v : m_values)
        if (v.id == id) {
            v.type = type;
            return v;
        }
    m_values.push_back({id, type, glm::vec4(0.0f), nullptr});
    return m_values.back();
}

void Material::setFloat(std::string_view name, float value) {
    setFloat(propertyId(name), value);
}
void Material::setFloat(PropertyId id, float value) {
    // Floats live in x of the shared vec4, so reading a float of 0.5 back as a colour gives (0.5,
    // 0, 0, 0).
    slot(id, PropertyType::Float).value = glm::vec4(value, 0, 0, 0);
}

float Material::getFloat(std::string_view name) const {
    return getFloat(propertyId(name));
}
float Material::getFloat(PropertyId id) const {
    if (const Value* v = find(id))
        return v->value.x;
    if (const ShaderProperty* p = m_shader->property(id))
        return p->defaultValue.x;
    return 0.0f;
}

void Material::setColor(std::string_view name, const glm::vec4& value) {
    setColor(propertyId(name), value);
}
void Material::setColor(PropertyId id, const glm::vec4& value) {
    slot(id, PropertyType::Vector).value = value;
}

glm::vec4 Material::getColor(std::string_view name) const {
    return getColor(propertyId(name));
}
glm::vec4 Material::getColor(PropertyId id) const {
    if (const Value* v = find(id))
        return v->value;
    if (const ShaderProperty* p = m_shader->property(id))
        return p->defaultValue;
    return glm::vec4(0.0f);
}

void Material::setTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    setTexture(propertyId(name), std::move(texture));
}
void Material::setTexture(PropertyId id, std::shared_ptr<Texture> texture) {
    slot(id, PropertyType::Texture).texture = std::move(texture);
}

std::shared_ptr<Texture> Material::getTexture(std::string_view name) const {
    return getTexture(propertyId(name));
}
std::shared_ptr<Texture> Material::getTexture(PropertyId id) const {
    const Value* v = find(id);
    // There is no shader default to fall back on here: an unset texture comes back as null.
    return v ? v->texture : nullptr;
}

glm::vec4 Material::color() const {
    return getColor(kColor);
}
void Material::setColor(const glm::vec4& value) {
    setColor(kColor, value);
}
std::shared_ptr<Texture> Material::mainTexture() const {
    return getTexture(kMainTex);
}
void Material::setMainTexture(std::shared_ptr<Texture> texture) {
    setTexture(kMainTex, std::move(texture));
}

} // namespace Corvane::Velomir::Platform
