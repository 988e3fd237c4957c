#pragma once
// Builds small StepMania charts with CR LF line ends, laid out like the files the game ships.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Corvane::Velomir::Testing {

// This folder's fixtures (tests/notes/data), found beside this file.
inline std::filesystem::path NotesData() {
    return std::filesystem::path(__FILE__).parent_path() / "data";
}

// The header of a one-difficulty chart up to and including the groove-radar line.
inline std::string ChartHeader(std::string_view bpm, std::string_view offset) {
    std::string text;
    text += "#TITLE:Test;\r\n";
    text += "#OFFSET:" + std::string(offset) + ";\r\n";
    text += "#BPMS:0=" + std::string(bpm) + ";\r\n";
    text += "#STOPS:;\r\n";
    text += "#NOTES:\r\n     dance-single:\r\n     :\r\n     Easy:\r\n     1:\r\n     "
            "0.000,0.000,0.000,0.000,0.000:\r\n";
    return text;
}

// A chart whose note block is the given lines (rows and "," separators), ended by ";".
inline std::string Chart(std::string_view bpm, std::string_view offset,
                         std::initializer_list<std::string_view> lines) {
    std::string text = ChartHeader(bpm, offset);
    for (std::string_view line : lines)
        text += std::string(line) + "\r\n";
    text += ";\r\n";
    return text;
}

} // namespace Corvane::Velomir::Testing
