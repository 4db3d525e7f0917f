#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/text/text_utils.h"

namespace plenvu {

// The log's base path: the month is inserted before ".log" at each write.
void SetLogBasePath(const std::string& path);
const std::string& LogBasePath();
// Appends "yyyy-MM-dd HH:mm:ss  text" to the month's log; a text over 1024
// characters goes whole into a file of its own. Never fails its caller.
void DebugLogWrite(std::string_view text);
// The month's log file for a date ("…/plenvu2026-03.log").
std::string MonthLogPath(const DateTime& when);

std::string& LastError();

// While set, every log line is also kept in memory, newest first.
bool& FullLogFlag();
const std::vector<std::string>& FullLogLines();

bool SafeDeleteFile(const std::string& path);
// Files of `folder` matching any of the ";"-separated masks (case-insensitive),
// mask by mask, names sorted within a mask; no sub-folders.
StringList FindFiles(const std::string& folder, std::string_view masks);
std::string UniqueId();

}  // namespace plenvu
