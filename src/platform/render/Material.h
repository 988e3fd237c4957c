#pragma once
// Materials: a shader plus named property values and render state. Copying a material gives an
// independent one (the note window keeps twenty copies of one base material with their own
// brightness, saturation and contrast).
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace Corvane::Velomir::Platform {

class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader);
    Material(const Material& other);
    Material& operator=(const Material& other);

    // A material with a built-in or registered shader (the white unlit one when the name is unknown).
    static std::shared_ptr<Material> create(std::string_view shaderName);
    std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

    std::string name;

    const std::shared_ptr<Shader>& shader() const { return m_shader; }
    // Changing the shader resets the render state to the shader's defaults; values are kept.
    void setShader(std::shared_ptr<Shader> shader);
    // True when the shader reads this property.
    bool hasProperty(std::string_view name) const;

    void setFloat(std::string_view name, float value);
    void setFloat(PropertyId id, float value);
    // The material's value, else the shader's default, else 0.
    float getFloat(std::string_view name) const;
    float getFloat(PropertyId id) const;
    void setColor(std::string_view name, const glm::vec4& value);
    void setColor(PropertyId id, const glm::vec4& value);
    glm::vec4 getColor(std::string_view name) const;
    glm::vec4 getColor(PropertyId id) const;
    void setVector(std::string_view name, const glm::vec4& value) { setColor(name, value); }
    glm::vec4 getVector(std::string_view name) const { return getColor(name); }
    void setTexture(std::string_view name, std::shared_ptr<Texture> texture);
    void setTexture(PropertyId id, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> getTexture(std::string_view name) const;
    std::shared_ptr<Texture> getTexture(PropertyId id) const;

    // "_Color" and "_MainTex".
    glm::vec4 color() const;
    void setColor(const glm::vec4& value);
    std::shared_ptr<Texture> mainTexture() const;
    void setMainTexture(std::shared_ptr<Texture> texture);

    // Render state, from the shader unless changed here.
    int renderQueue = RenderQueue::Geometry;
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    bool depthWrite = true;
    bool depthTest = true;
    bool transparent() const { return renderQueue >= RenderQueue::Transparent; }

    // Bumped by every change (the renderer skips re-binding an unchanged material).
    std::uint64_t version() const { return m_version; }
    // Its place in the order materials were first drawn (0: never drawn; a copy starts again at 0).
    // Opaque draws are sorted by it rather than by address, so that a run draws alike every time.
    mutable std::uint64_t drawOrder = 0;

    struct Value {
        PropertyId id;
        PropertyType type;
        glm::vec4 value;
        std::shared_ptr<Texture> texture;
    };
    const std::vector<Value>& values() const { return m_values; }
    const Value* find(PropertyId id) const;

private:
    Value& slot(PropertyId id, PropertyType type);
    void applyShaderState();
    std::shared_ptr<Shader> m_shader;
    std::vector<Value> m_values;
    std::uint64_t m_version = 1;
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace Corvane::Velomir::Platform
