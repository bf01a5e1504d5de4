#pragma once
#include <QString>
#include <cstdint>

namespace nubo {

// The program's title: the main window's caption and the title of untitled message boxes.
QString ProgramTitle();

// "スクリーンサイズ   : 1024 x 768  (16M色)"
QString AboutScreenLine(int width, int height, int colorBits);
// The two lines the M key shows, numbers grouped as "###,###,###".
QString AboutMemoryText(std::uint64_t total, std::uint64_t available);
// Total and available physical memory in bytes; false when unknown.
bool PhysicalMemory(std::uint64_t* total, std::uint64_t* available);
// "V1.28.2"
QString AboutVersionText();

} // namespace nubo
