// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/log.h"

#include <fstream>
#include <iostream>
#include <mutex>
#include <system_error>

#include "platform/utc_time.h"

namespace platform {
namespace {

// Sends each log line, under one mutex, to stderr, to the newest live capture and to a size-capped
// file. One process-wide state holds these targets, so a line logged before a file is opened still
// reaches stderr. Opening a file appends to its earlier contents, and both opening and writing can
// rotate it.
struct LogFile {
  std::mutex mutex;
  std::ofstream out;
  std::filesystem::path path;
  std::uintmax_t cap = kLogFileCap;
  std::uintmax_t size = 0;
  LogCapture* capture = nullptr;
  bool echo = true;
};

LogFile& State() {
  static LogFile state;
  return state;
}

// The caller must already hold the mutex: it is not recursive, so locking it again here would
// deadlock.
void Rotate(LogFile& f) {
  f.out.close();
  std::error_code ec;
  std::filesystem::rename(f.path, f.path.string() + ".1", ec);
  f.out.open(f.path, std::ios::out | std::ios::trunc | std::ios::binary);
  f.size = 0;
}

}  // namespace

void LogLine(std::string_view line) {
  LogFile& f = State();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (f.echo || !f.out.is_open()) std::cerr << line << '\n';
  if (f.capture) f.capture->lines_.emplace_back(line);
  if (!f.out.is_open()) return;
  const std::string entry = UtcText("%Y-%m-%d %H:%M:%S ") + std::string(line) + '\n';
  // With a cap of 100 and 90 bytes written, a 20-byte entry rotates first, while a 10-byte one
  // still fits. An empty file is never rotated here, so an oversized entry is written whole.
  if (f.size > 0 && f.size + entry.size() > f.cap) Rotate(f);
  f.out << entry;
  f.out.flush();
  f.size += entry.size();
}

bool OpenLogFile(const std::filesystem::path& dir, std::uintmax_t capBytes) {
  LogFile& f = State();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.out.close();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  f.path = dir / kLogFileName;
  f.cap = capBytes;
  f.out.open(f.path, std::ios::out | std::ios::app | std::ios::binary);
  if (!f.out.is_open()) {
    std::cerr << "log: cannot open " << f.path.string() << ", logging to stderr only\n";
    return false;
  }
  const auto size = std::filesystem::file_size(f.path, ec);
  // Appending continues an existing file, so its present size must count towards the cap.
  f.size = ec ? 0 : size;
  if (f.size >= f.cap) Rotate(f);
  return true;
}

void CloseLogFile() {
  LogFile& f = State();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.out.close();
}

void EchoLogToStderr(bool on) {
  LogFile& f = State();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.echo = on;
}

LogCapture::LogCapture() {
  LogFile& f = State();
  std::lock_guard<std::mutex> lock(f.mutex);
  // Captures nest: the inner one takes the lines until its destructor restores this one, so they
  // must end in reverse order.
  previous_ = f.capture;
  f.capture = this;
}

LogCapture::~LogCapture() {
  LogFile& f = State();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.capture = previous_;
}

bool LogCapture::Contains(std::string_view part) const {
  for (const auto& line : lines_)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

std::string LogCapture::Text() const {
  std::string out;
  for (const auto& line : lines_) out += line + '\n';
  return out;
}

}  // namespace platform
