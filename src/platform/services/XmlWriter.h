#pragma once
// The XML writer the authoring tools save their exports with: a small element tree written through
// tinyxml2. A file is first written in full under a temporary name beside its real one and only
// then given its real name, so an interrupted save never leaves half a file behind, and an existing
// file of that name is never written over.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::Velomir::Platform {

struct XmlElement {
    std::string name;
    // In document order.
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElement> children;

    XmlElement& attribute(std::string key, std::string value) {
        attributes.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    XmlElement& child(std::string childName) {
        children.push_back(XmlElement{std::move(childName), {}, {}});
        return children.back();
    }
};

enum class XmlSaveResult { Saved, Exists, Failed };

// The document text of `root` (with the XML declaration), as it is saved.
std::string XmlText(const XmlElement& root);

// Writes `root` as the document at `path`. Exists: a file of that name is already there (it is left
// as it was). Failed: the folder cannot be written; `error` says why. Nothing but the finished file
// ever appears under `path`.
XmlSaveResult SaveXmlNew(const XmlElement& root, const std::filesystem::path& path,
                         std::string* error = nullptr);

} // namespace Corvane::Velomir::Platform
