/*
 * Keeps two process-wide tables, one from property names to small integers and one from shader
 * names to shaders, and builds each shader's property list from its description. The constructor
 * interns the declared names, so a name has the same id in every shader. Both find and all make
 * sure the built-in shaders are registered before they read the table; registerShader does not.
 */
#include "platform/render/Shader.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/render/GpuResource.h"

namespace Corvane::Velomir::Platform {

namespace {

struct PropertyTable {
    std::vector<std::string> names;
    std::unordered_map<std::string, PropertyId> ids;
};
PropertyTable& propertyTable() {
    static PropertyTable table;
    return table;
}

std::unordered_map<std::string, std::shared_ptr<Shader>>& shaderRegistry() {
    static std::unordered_map<std::string, std::shared_ptr<Shader>> registry;
    return registry;
}

std::uint64_t nextShaderId() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

} // namespace

PropertyId propertyId(std::string_view name) {
    auto& t = propertyTable();
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end())
        return it->second;
    // The id is the index the name is about to take, so it must be read before the append. The
    // first name gets 0, the second 1, and asking for the first again returns 0.
    auto id = static_cast<PropertyId>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

// An unknown id gives an empty string. The reference points into the names table, whose strings
// may move when a new name is interned, so copy the result to keep it.
const std::string& propertyName(PropertyId id) {
    static const std::string none;
    auto& t = propertyTable();
    return id >= 0 && static_cast<std::size_t>(id) < t.names.size() ? t.names[static_cast<std::size_t>(id)]
                                                                    : none;
}

Shader::Shader(const Desc& desc) : m_desc(desc), m_id(nextShaderId()) {
    for (const auto& [name, value] : desc.floats)
        m_properties.push_back({propertyId(name), PropertyType::Float, value});
    for (const auto& [name, value] : desc.vectors)
        m_properties.push_back({propertyId(name), PropertyType::Vector, value});
    for (const auto& name : desc.textures)
        m_properties.push_back({propertyId(name), PropertyType::Texture, glm::vec4(1.0f)});
}

Shader::~Shader() {
    Gpu::release(Gpu::Kind::Program, m_gpu.program, m_gpu.context);
}

const ShaderProperty* Shader::property(PropertyId id) const {
    for (const auto& p : m_properties)
        if (p.id == id)
            return &p;
    return nullptr;
}

namespace {
void ensureBuiltins() {
    // Initialising the static runs the registration once. registerAll must not call find or all,
    // which would re-enter this initialisation.
    static bool builtins = (BuiltinShaders::registerAll(), true);
    (void)builtins;
}
} // namespace

std::vector<std::shared_ptr<Shader>> Shader::all() {
    ensureBuiltins();
    std::vector<std::shared_ptr<Shader>> shaders;
    for (const auto& [name, shader] : shaderRegistry())
        shaders.push_back(shader);
    std::sort(shaders.begin(), shaders.end(),
              [](const auto& a, const auto& b) { return a->name() < b->name(); });
    return shaders;
}

std::shared_ptr<Shader> Shader::find(std::string_view name) {
    ensureBuiltins();
    auto& registry = shaderRegistry();
    auto it = registry.find(std::string(name));
    if (it == registry.end()) {
        Log::error("No shader named '" + std::string(name) + "'");
        return nullptr;
    }
    return it->second;
}

void Shader::registerShader(std::shared_ptr<Shader> shader) {
    // A shader of the same name is replaced in the table, while holders of the old pointer keep
    // the old shader.
    if (shader)
        shaderRegistry()[shader->name()] = std::move(shader);
}

} // namespace Corvane::Velomir::Platform
