/*
 * Turns the JSON text of a song's sound holder into a NoteToKeyBoardMap, copies such holders field
 * by field and loads their chart text. FromJson parses the text and hands the root to ReadHolder,
 * which checks each field's type through a Reader and stores the value in the holder. The first
 * problem ends the reading; its text travels back through the Reader's string to FromJson, which
 * logs it and returns nothing. A field missing from the JSON is no problem and keeps the holder's
 * default.
 */
#include "notes/NoteToKeyBoardMap.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "notes/SMParseMain.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace Corvane::Velomir::Notes {

namespace {

using Json = nlohmann::json;

// Reports the first problem found while reading a holder file.
class Reader {
public:
    explicit Reader(std::string& error) : m_error(error) {}

    // Keeps only the first message, so the string must start empty. The constant false lets a
    // caller report and give up in one return statement.
    bool Fail(const std::string& where, const std::string& what) {
        if (m_error.empty())
            m_error = where + ": " + what;
        return false;
    }

    bool String(const Json& object, const char* key, const std::string& where, std::string& out) {
        auto it = object.find(key);
        // A missing key succeeds and leaves out as it was. A key present with null is not a string
        // and fails.
        if (it == object.end())
            return true;
        if (!it->is_string())
            return Fail(where + key, std::string("expected a string, found ") + it->type_name());
        out = it->get<std::string>();
        return true;
    }

    bool Float(const Json& object, const char* key, const std::string& where, float& out) {
        auto it = object.find(key);
        if (it == object.end())
            return true;
        if (!it->is_number())
            return Fail(where + key, std::string("expected a number, found ") + it->type_name());
        const double value = it->get<double>();
        // Tested before the cast, since converting a double beyond float's range is undefined:
        // 1e39 is a valid double but exceeds float's maximum of about 3.4e38. The negated form
        // also turns away NaN.
        if (!(std::abs(value) <= static_cast<double>(std::numeric_limits<float>::max())))
            return Fail(where + key, "number out of range");
        out = static_cast<float>(value);
        return true;
    }

    bool Family(const Json& value, const std::string& where, NoteSoundType& out) {
        if (!value.is_string())
            return Fail(where, std::string("expected a sound family name, found ") + value.type_name());
        auto family = NoteSoundTypeFromName(value.get_ref<const std::string&>());
        if (!family)
            return Fail(where, "unknown sound family \"" + value.get<std::string>() + "\"");
        out = *family;
        return true;
    }

    bool Family(const Json& object, const char* key, const std::string& where, NoteSoundType& out) {
        auto it = object.find(key);
        return it == object.end() || Family(*it, where + key, out);
    }

private:
    std::string& m_error;
};

// Writes into holder as it goes, so after false the holder is partly filled and has to be dropped,
// as FromJson does.
bool ReadHolder(const Json& root, NoteToKeyBoardMap& holder, std::string& error) {
    Reader read(error);
    if (!root.is_object())
        return read.Fail("holder", std::string("expected an object, found ") + root.type_name());

    // A new field needs its name here as well as a read below, or each file using it draws the
    // warning. Matching is case-sensitive, and an unknown key does not reject the file.
    static constexpr const char* k_known[] = {
        "name",   "smFileObj",  "smFileObjResoucesName", "noteSoundTypePath", "defType", "defNote",
        "defVol", "noteRecords"};
    for (const auto& item : root.items()) {
        const std::string& key = item.key();
        if (std::none_of(std::begin(k_known), std::end(k_known), [&](const char* k) { return key == k; }))
            Platform::Log::warning("NoteToKeyBoardMap: ignoring unknown field \"" + key + "\"");
    }

    // The name comes first so that FromJson can put it in the message when a later field fails.
    if (!read.String(root, "name", "", holder.name) ||
        !read.String(root, "smFileObj", "", holder.smFileObj) ||
        !read.String(root, "smFileObjResoucesName", "", holder.smFileObjResoucesName) ||
        !read.Family(root, "defType", "", holder.defType) ||
        !read.String(root, "defNote", "", holder.defNote) || !read.Float(root, "defVol", "", holder.defVol))
        return false;

    if (auto it = root.find("noteSoundTypePath"); it != root.end()) {
        if (!it->is_object())
            return read.Fail("noteSoundTypePath",
                             std::string("expected an object, found ") + it->type_name());
        for (const auto& [key, value] : it->items()) {
            const std::string where = "noteSoundTypePath." + key;
            NoteSoundType family{};
            // The key is wrapped as a JSON string so that it passes the same family check as a
            // value does.
            if (!read.Family(Json(key), where, family))
                return false;
            if (!value.is_string())
                return read.Fail(where, std::string("expected a folder name, found ") + value.type_name());
            holder.noteSoundTypePath.Set(family, value.get<std::string>());
        }
    }

    if (auto it = root.find("noteRecords"); it != root.end()) {
        if (!it->is_array())
            return read.Fail("noteRecords", std::string("expected an array, found ") + it->type_name());
        holder.noteRecords.reserve(it->size());
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Json& entry = (*it)[i];
            const std::string where = "noteRecords[" + std::to_string(i) + "]";
            if (!entry.is_object())
                return read.Fail(where, std::string("expected an object, found ") + entry.type_name());
            // Each row starts from NoteRecord's own defaults, not from defType, defNote and
            // defVol: a row with only "note": "c4" becomes pitch, c4, volume 1.
            NoteRecord record;
            if (!read.Family(entry, "noteSoundType", where + ".", record.noteSoundType) ||
                !read.String(entry, "note", where + ".", record.note) ||
                !read.Float(entry, "vol", where + ".", record.vol))
                return false;
            holder.noteRecords.push_back(std::move(record));
        }
    }
    return true;
}

} // namespace

// The component base is built afresh; only the holder's values come from other.
NoteToKeyBoardMap::NoteToKeyBoardMap(const NoteToKeyBoardMap& other) : Platform::Component() {
    CopyValues(other);
}

NoteToKeyBoardMap& NoteToKeyBoardMap::operator=(const NoteToKeyBoardMap& other) {
    if (this != &other)
        CopyValues(other);
    return *this;
}

// Both copy operations rely on this list: a field left out would silently not be copied.
void NoteToKeyBoardMap::CopyValues(const NoteToKeyBoardMap& other) {
    name = other.name;
    noteSoundTypePath = other.noteSoundTypePath;
    audioClip = other.audioClip;
    smFileObj = other.smFileObj;
    smFileObjResoucesName = other.smFileObjResoucesName;
    noteRecords = other.noteRecords;
    defType = other.defType;
    defNote = other.defNote;
    defVol = other.defVol;
}

std::optional<NoteToKeyBoardMap> NoteToKeyBoardMap::FromJson(std::string_view text, std::string* error) {
    // The log gets every rejection, while error may be null and is written only on failure.
    auto reject = [error](const std::string& why) {
        Platform::Log::error("NoteToKeyBoardMap: " + why);
        if (error)
            *error = why;
        return std::nullopt;
    };
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        return reject(std::string("holder rejected: ") + e.what());
    }
    NoteToKeyBoardMap holder;
    std::string why;
    if (!ReadHolder(root, holder, why)) {
        std::string label = holder.name.empty() ? std::string("holder") : "holder \"" + holder.name + "\"";
        return reject(label + " rejected: " + why);
    }
    return holder;
}

// Loads by smFileObjResoucesName, not smFileObj, and asks the resources again on every call.
std::optional<std::string> NoteToKeyBoardMap::smFile() const {
    return Platform::Resources::loadText(smFileObjResoucesName, Platform::FileKind::Chart);
}

} // namespace Corvane::Velomir::Notes
