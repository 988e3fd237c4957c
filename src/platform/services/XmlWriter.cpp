#include "platform/services/XmlWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

namespace Corvane::Velomir::Platform {

namespace {

void Build(tinyxml2::XMLDocument& doc, tinyxml2::XMLNode& parent, const XmlElement& element) {
    tinyxml2::XMLElement* node = doc.NewElement(element.name.c_str());
    for (const auto& [key, value] : element.attributes)
        node->SetAttribute(key.c_str(), value.c_str());
    parent.InsertEndChild(node);
    for (const XmlElement& child : element.children)
        Build(doc, *node, child);
}

void MakeDocument(tinyxml2::XMLDocument& doc, const XmlElement& root) {
    doc.InsertEndChild(doc.NewDeclaration());
    Build(doc, doc, root);
}

std::string Reason(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

} // namespace

std::string XmlText(const XmlElement& root) {
    tinyxml2::XMLDocument doc;
    MakeDocument(doc, root);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
}

XmlSaveResult SaveXmlNew(const XmlElement& root, const std::filesystem::path& path, std::string* error) {
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return XmlSaveResult::Failed;
    };
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || std::filesystem::is_symlink(path, ec))
        return XmlSaveResult::Exists;

    const std::string text = XmlText(root);
    // A unique temporary name in the same folder, so that the final link stays on one file system.
    std::string temp = path.string() + ".XXXXXX.part";
    int fd = ::mkstemps(temp.data(), 5);
    if (fd < 0)
        return fail(Reason("cannot create a file in " + path.parent_path().string(), errno));
    // mkstemps makes the file private; an export is an ordinary file of the author's.
    ::fchmod(fd, 0644);
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int why = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return fail(Reason("cannot write " + temp, why));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int why = errno;
        ::unlink(temp.c_str());
        return fail(Reason("cannot finish " + temp, why));
    }
    // link() gives the finished file its real name only if that name is still free: an export
    // that raced another one never replaces it.
    if (::link(temp.c_str(), path.c_str()) != 0) {
        const int why = errno;
        if (why == EEXIST) {
            ::unlink(temp.c_str());
            return XmlSaveResult::Exists;
        }
        // File systems without hard links: the name was free a moment ago, rename into it.
        if (why == EPERM || why == ENOTSUP || why == EOPNOTSUPP || why == EXDEV) {
            if (std::filesystem::exists(path, ec)) {
                ::unlink(temp.c_str());
                return XmlSaveResult::Exists;
            }
            if (::rename(temp.c_str(), path.c_str()) == 0)
                return XmlSaveResult::Saved;
        }
        const int renameWhy = errno;
        ::unlink(temp.c_str());
        return fail(Reason("cannot name " + path.string(), why == EPERM ? renameWhy : why));
    }
    ::unlink(temp.c_str());
    return XmlSaveResult::Saved;
}

} // namespace Corvane::Velomir::Platform
