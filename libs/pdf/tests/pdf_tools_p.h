// Runs the command-line PDF tools (qpdf, poppler) on bytes written by a test.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "qpdf_p.h"

namespace vorn::pdf::testing {

inline bool have_tool(const char* name) {
  const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

struct ToolRun {
  int status = -1;
  std::string output;
};

// The command's standard output and error, with its exit status.
inline ToolRun run_tool(const std::string& command) {
  ToolRun run;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return run;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) run.output.append(buf.data(), n);
  const int rc = pclose(p);
  run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return run;
}

inline std::filesystem::path write_temp(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  // One scratch folder per test process, removed when the process exits.
  struct Scratch {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("vorn_test_" + std::to_string(::getpid()));
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Scratch scratch;
  std::filesystem::create_directories(scratch.path);
  auto path = scratch.path / name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

// The file read back through qpdf's object model; `bytes` must outlive it.
inline std::unique_ptr<QPDF> read_pdf(const std::vector<std::uint8_t>& bytes) {
  auto pdf = std::make_unique<QPDF>();
  pdf->processMemoryFile("written.pdf", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return pdf;
}

// A stream's data with its filters undone.
inline std::string stream_text(QPDFObjectHandle stream) {
  auto data = stream.getStreamData(qpdf_dl_all);
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

}  // namespace vorn::pdf::testing
